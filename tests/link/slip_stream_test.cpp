/*
 * Tests SLIP framing in both directions, with a memory stream or a fake port standing in for the
 * line. The encoder turns each Write into one frame: special bytes become two-byte escapes and an
 * END byte closes it. The decoder collects bytes over as many reads as it takes and delivers a
 * frame only when its END arrives. Stream state tells the cases apart: wxSTREAM_EOF means a frame
 * is complete, even an empty one, while wxSTREAM_NO_ERROR with nothing delivered means that it is
 * still under way.
 */
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/mstream.h>

#include "link/fake_port.h"
#include "link/serial_port_stream.h"
#include "link/slip_stream.h"

namespace {

// LastWrite counts the caller's bytes, not the longer encoded form: a lone C0 counts as 1 although
// three bytes, DB DC C0, reach the memory stream.
std::string encode(const std::string& data)
{
    wxMemoryOutputStream memory;
    SLIPOutputStream slip(memory);
    slip.Write(data.data(), data.size());
    EXPECT_EQ(slip.LastWrite(), data.size());
    EXPECT_EQ(slip.GetLastError(), wxSTREAM_NO_ERROR);
    std::string out(memory.GetLength(), '\0');
    memory.CopyTo(out.data(), out.size());
    return out;
}

// The decoder over a port that never reports end of stream, as on the line.
struct Decoder {
    // The order of these members matters: each stream is built on the one declared before it, and
    // members are initialised in declaration order.
    FakePort port;
    PortInputStream portStream{&port};
    SLIPInputStream slip{portStream};

    // One toolkit Read with the given room; returns what it delivered.
    std::string read(std::size_t room = 517)
    {
        // The buffer is new for each call, so a partial frame that survives from one read to the
        // next must be held by the decoder itself. An empty result is ambiguous; callers check
        // GetLastError to tell an empty frame from a wait or a failure.
        std::vector<char> buffer(room);
        slip.Read(buffer.data(), room);
        return std::string(buffer.data(), slip.LastRead());
    }
};

// Only C0 and DB are escaped, as DB DC and DB DD. The bytes DC and DD pass unchanged, because they
// have a special meaning only after DB. There is no END in front of a frame.
TEST(SlipEncode, Vectors)
{
    const struct {
        std::string data;
        std::string frame;
    } cases[] = {
        {bytes({0x01, 0xC0, 0xDB, 0x02}), bytes({0x01, 0xDB, 0xDC, 0xDB, 0xDD, 0x02, 0xC0})},
        {"", bytes({0xC0})},
        {bytes({0xC0}), bytes({0xDB, 0xDC, 0xC0})},
        {bytes({0xDB}), bytes({0xDB, 0xDD, 0xC0})},
        {bytes({0xDC, 0xDD}), bytes({0xDC, 0xDD, 0xC0})},
        {bytes({0xC0, 0xC0}), bytes({0xDB, 0xDC, 0xDB, 0xDC, 0xC0})},
        {bytes({0x00, 0xBB, 0x12, 0x56, 0xFF}), bytes({0x00, 0xBB, 0x12, 0x56, 0xFF, 0xC0})},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::PrintToString(row.data));
        EXPECT_EQ(encode(row.data), row.frame);
    }
}

TEST(SlipEncode, EachPieceIsOneWriteToTheLine)
{
    FakePort port;
    PortOutputStream portStream(&port);
    SLIPOutputStream slip(portStream);
    slip.Write(bytes({0x01, 0xC0, 0x02}).data(), 3);
    EXPECT_EQ(port.written, bytes({0x01, 0xDB, 0xDC, 0x02, 0xC0}));
    EXPECT_EQ(port.writeCalls, 4); // 01, DB DC, 02, END
}

// Two data bytes got through, 01 and the escaped C0, so LastWrite is 2 although three bytes are on
// the line. Sending END after the failure would pass the shortened data off as a complete frame.
TEST(SlipEncode, AFailedPieceCutsTheFrameWithoutEnd)
{
    FakePort port;
    port.writeLimit = 3; // 01, then DB DC fit; 02 does not
    PortOutputStream portStream(&port);
    SLIPOutputStream slip(portStream);
    slip.Write(bytes({0x01, 0xC0, 0x02, 0x03}).data(), 4);
    EXPECT_EQ(slip.LastWrite(), 2u);
    EXPECT_EQ(slip.GetLastError(), wxSTREAM_WRITE_ERROR);
    EXPECT_EQ(port.written, bytes({0x01, 0xDB, 0xDC}));
}

// DB has reached the line, but without its DC the data byte C0 is not complete, so only 01 is
// counted.
TEST(SlipEncode, AHalfWrittenEscapeCountsAsNotWritten)
{
    FakePort port;
    port.writeLimit = 2; // 01, then only DB of DB DC
    PortOutputStream portStream(&port);
    SLIPOutputStream slip(portStream);
    slip.Write(bytes({0x01, 0xC0}).data(), 2);
    EXPECT_EQ(slip.LastWrite(), 1u);
    EXPECT_EQ(slip.GetLastError(), wxSTREAM_WRITE_ERROR);
}

TEST(SlipDecode, EndAloneIsAnEmptyFrame)
{
    Decoder decoder;
    decoder.port.incoming = bytes({0xC0});
    EXPECT_EQ(decoder.read(), "");
    EXPECT_EQ(decoder.slip.GetLastError(), wxSTREAM_EOF);
}

// The first read empties the port, so the A and B delivered by the second one come from what the
// decoder kept.
TEST(SlipDecode, APartialFrameWaitsForItsEnd)
{
    Decoder decoder;
    decoder.port.incoming = bytes({0x41, 0x42});
    EXPECT_EQ(decoder.read(), "");
    EXPECT_EQ(decoder.slip.GetLastError(), wxSTREAM_NO_ERROR);
    decoder.port.incoming = bytes({0xC0});
    EXPECT_EQ(decoder.read(), "AB");
    EXPECT_EQ(decoder.slip.GetLastError(), wxSTREAM_EOF);
}

// In the second row DB and the 41 after it both vanish, leaving B. In the third the END is
// swallowed with the escape, so the frame runs on to the next END and the two parts join as AB.
TEST(SlipDecode, Escapes)
{
    const struct {
        std::string line;
        std::string frame;
    } cases[] = {
        {bytes({0x01, 0xDB, 0xDC, 0xDB, 0xDD, 0x02, 0xC0}), bytes({0x01, 0xC0, 0xDB, 0x02})},
        {bytes({0xDB, 0x41, 0x42, 0xC0}), "B"},           // an unknown escape is dropped
        {bytes({0x41, 0xDB, 0xC0, 0x42, 0xC0}), "AB"},    // so is END right after ESC
        {bytes({0xDC, 0xDD, 0xC0}), bytes({0xDC, 0xDD})}, // escape codes alone are data
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::PrintToString(row.line));
        Decoder decoder;
        decoder.port.incoming = row.line;
        EXPECT_EQ(decoder.read(), row.frame);
        EXPECT_EQ(decoder.slip.GetLastError(), wxSTREAM_EOF);
    }
}

// The decoder stops at END and does not read ahead, which leaves the second frame in the port for
// the next read.
TEST(SlipDecode, TwoFramesThatArriveTogetherComeOutOneARead)
{
    Decoder decoder;
    decoder.port.incoming = bytes({0x41, 0xC0, 0x42, 0x43, 0xC0});
    EXPECT_EQ(decoder.read(), "A");
    EXPECT_EQ(decoder.port.incoming, bytes({0x42, 0x43, 0xC0})); // still queued on the line
    EXPECT_EQ(decoder.read(), "BC");
    EXPECT_EQ(decoder.read(), "");
    // Nothing new: the end-of-frame state stays, with nothing delivered.
    EXPECT_EQ(decoder.slip.GetLastError(), wxSTREAM_EOF);
    EXPECT_EQ(decoder.slip.LastRead(), 0u);
}

// END takes no room: 517 data bytes fill the buffer and the same read still goes on to find the
// END.
TEST(SlipDecode, AFrameThatFillsTheRoomIsDelivered)
{
    Decoder decoder;
    const std::string data(517, 'x');
    decoder.port.incoming = data + bytes({0xC0});
    EXPECT_EQ(decoder.read(517), data);
}

TEST(SlipDecode, AByteBeyondTheRoomThrowsTheFrameAway)
{
    Decoder decoder;
    decoder.port.incoming = std::string(517, 'x') + "y" + bytes({0xC0});
    EXPECT_EQ(decoder.read(517), "");
    // The byte that did not fit went back to the line and starts the next frame.
    EXPECT_EQ(decoder.read(517), "y");
}

// A full buffer alone is no overflow. The frame is thrown away only when another data byte turns
// up, so here it waits for the END.
TEST(SlipDecode, AFullFrameWhoseEndIsLateIsKept)
{
    Decoder decoder;
    const std::string data(517, 'x');
    decoder.port.incoming = data;
    EXPECT_EQ(decoder.read(517), "");
    decoder.port.incoming = bytes({0xC0});
    EXPECT_EQ(decoder.read(517), data);
}

// Unlike a plain byte, an escape that does not fit is not put back: DB and DC are both consumed,
// and just the END is left for the next read.
TEST(SlipDecode, AnEscapeBeyondTheRoomIsDropped)
{
    Decoder decoder;
    decoder.port.incoming = std::string(517, 'x') + bytes({0xDB, 0xDC, 0xC0});
    EXPECT_EQ(decoder.read(517), "");
    EXPECT_EQ(decoder.read(517), ""); // the END that followed: an empty frame
    EXPECT_EQ(decoder.slip.GetLastError(), wxSTREAM_EOF);
}

// With room for 4, the fifth byte E overflows: ABCD is discarded, E goes back and is then
// delivered as a frame of its own.
TEST(SlipDecode, TheRoomOfTheReadBoundsTheFrame)
{
    Decoder decoder;
    decoder.port.incoming = bytes({0x41, 0x42, 0x43, 0x44, 0x45, 0xC0});
    EXPECT_EQ(decoder.read(4), "");
    EXPECT_EQ(decoder.read(4), "E");
}

// The failure leaves the decoder usable: the next read clears the state and decodes normally.
TEST(SlipDecode, APortErrorDeliversNothingAndIsPassedOn)
{
    Decoder decoder;
    decoder.port.readError = IoResult::ioError;
    EXPECT_EQ(decoder.read(), "");
    EXPECT_EQ(decoder.slip.GetLastError(), wxSTREAM_READ_ERROR);
    decoder.port.readError = IoResult::ok;
    decoder.port.incoming = bytes({0x41, 0xC0});
    EXPECT_EQ(decoder.read(), "A");
}

TEST(SlipRoundTrip, EveryByteValueSurvives)
{
    // The fixed seed makes every run use the same data. Lengths run from 0 to 516, so a frame
    // always fits the default room of 517, and about a quarter of the bytes are forced to C0 or DB
    // to make escapes frequent.
    std::mt19937 random(1055);
    for (int round = 0; round < 50; ++round) {
        std::string data(random() % 517, '\0');
        for (char& c : data)
            c = static_cast<char>(random() % 4 == 0 ? (random() % 2 ? 0xC0 : 0xDB) : random() % 256);
        Decoder decoder;
        decoder.port.incoming = encode(data);
        EXPECT_EQ(decoder.read(), data);
    }
}

} // namespace
