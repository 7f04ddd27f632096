/*
 * Builds each request through RouterRequest and compares its raw bytes with a string put together
 * by hand. header() gives the four bytes every frame starts with and wire() takes out the finished
 * frame without its check byte, so a row spells out only its payload. Nothing is sent, and framing
 * plays no part.
 */
#include <string>

#include <gtest/gtest.h>

#include "link/fake_port.h"
#include "link/router_requests.h"
#include "support/wx_print.h"

// Every request the procedures send, byte for byte as it goes on the wire before framing:
// reserved 0, marker, sequence, command letter, payload, check byte.

namespace {

// The message is taken by value, so asking for its frame cannot change the request in the table.
// The length is passed explicitly because the frame starts with a zero byte, which would end a C
// string at once.
std::string wire(ConfigMessage message)
{
    const std::uint8_t* frame = message.getFrame();
    return std::string(reinterpret_cast<const char*>(frame), message.getFrameLength() - 1); // check byte left out
}

std::string header(int sequence, char code)
{
    return bytes({0x00, 0xBB, sequence}) + code;
}

TEST(RouterRequests, EachCarriesItsLetterSequenceAndPayload)
{
    // Holds the two bytes that framing would escape; at this level they must appear unchanged.
    const std::string piece = "data\xC0\xDB";
    // Sequence 0x112 is cut to its low byte, 0x12. Zero bytes are written with bytes({0}), since a
    // literal "\0" would add nothing to a std::string.
    const struct {
        const char* what;
        ConfigMessage request;
        std::string expected;
    } cases[] = {
        {"version", RouterRequest::version(0x112), header(0x12, 'V')},
        {"device information", RouterRequest::deviceInfo(7), header(7, 'S')},
        {"attributes", RouterRequest::attributes(8, "\\mconfig.mtb"), header(8, 'I') + "\\mconfig.mtb"},
        {"first piece", RouterRequest::firstPiece(9, "\\mconfig.mtb"), header(9, 'G') + '\x01' + "\\mconfig.mtb"},
        {"next piece", RouterRequest::nextPiece(10), header(10, 'G') + '\x02'},
        {"open file", RouterRequest::openFile(11, "\\tmpWrite.1"), header(11, 'P') + '\x01' + "\\tmpWrite.1"},
        {"piece, more follows", RouterRequest::filePiece(12, piece.data(), piece.size(), true),
         header(12, 'P') + '\x02' + piece},
        {"last piece", RouterRequest::filePiece(13, piece.data(), piece.size(), false),
         header(13, 'P') + bytes({0}) + piece},
        {"empty last piece", RouterRequest::filePiece(14, nullptr, 0, false), header(14, 'P') + bytes({0})},
        {"move", RouterRequest::move(15, "\\tmpWrite.2", "\\vqn4.cfg"),
         header(15, 'M') + bytes({0}) + "\\tmpWrite.2" + bytes({0}) + "\\vqn4.cfg" + bytes({0})},
        {"make directory", RouterRequest::makeDirectory(16, "bin"), header(16, 'C') + bytes({0}) + "bin"},
        {"delete", RouterRequest::remove(17, "x/y"), header(17, 'D') + bytes({0}) + "x/y"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(wire(row.request), row.expected);
        // A request that has just been built does not count as valid, whereas an answer taken by
        // the driver does.
        EXPECT_FALSE(row.request.isValid());
    }
}

TEST(RouterRequests, AFullPieceFillsThePayload)
{
    const std::string full(RouterRequest::kPieceBytes, 'x');
    const ConfigMessage request = RouterRequest::filePiece(1, full.data(), full.size(), true);
    // 511 data bytes and one flags byte make up the largest payload, 512.
    EXPECT_EQ(request.getPayloadLength(), static_cast<int>(ConfigMessage::kMaxPayload));
    EXPECT_EQ(RouterRequest::kPieceBytes, 511u);
}

} // namespace
