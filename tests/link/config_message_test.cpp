/*
 * Checks ConfigMessage byte by byte in both directions. Requests are built with the setters and
 * append calls, then written to memory and compared with literal bytes. Answers take the opposite
 * path: lineFrame adds check byte and escapes, a FakePort holds the line, and PortInputStream and
 * SLIPInputStream feed it to readFromStream. Because lineFrame does its own framing instead of
 * using SLIPOutputStream, a mistake shared by reader and writer cannot cancel out. A message keeps
 * state between reads, so some tests read two frames into one object.
 */
#include <string>

#include <gtest/gtest.h>
#include <wx/mstream.h>

#include "link/config_message.h"
#include "link/fake_port.h"
#include "link/serial_port_stream.h"
#include "link/slip_stream.h"
#include "support/wx_print.h"

namespace {

// No SLIP stream lies in between, so the result is the plain message with its check byte, without
// escapes or END. Taking the message by value lets callers pass a temporary.
std::string wireBytes(ConfigMessage message)
{
    wxMemoryOutputStream memory;
    message.writeToStream(memory);
    std::string out(memory.GetLength(), '\0');
    memory.CopyTo(out.data(), out.size());
    return out;
}

std::string payloadOf(const ConfigMessage& message)
{
    std::string payload;
    for (int i = 0; i < message.getPayloadLength(); ++i)
        payload += static_cast<char>(message.getPayloadByte(i));
    return payload;
}

// A frame on the line: the bytes, with a correct check byte unless told otherwise, then END.
std::string lineFrame(std::string message, bool goodCheck = true)
{
    // The check is the XOR of the unescaped bytes. It starts at 0, so an empty message still
    // yields one byte, 0x00, before END.
    char check = 0;
    for (char c : message)
        check ^= c;
    message += goodCheck ? check : static_cast<char>(check ^ 1);
    std::string line;
    // Escaping comes after the check byte is appended, because the check itself can turn out as
    // 0xC0 or 0xDB and would otherwise end the frame early or start a false escape.
    for (char c : message) {
        if (c == '\xC0')
            line += "\xDB\xDC";
        else if (c == '\xDB')
            line += "\xDB\xDD";
        else
            line += c;
    }
    return line + '\xC0';
}

// Member order matters: each stream is built on the member above it. Keeping one Receiver across
// two reads lets the second go on with the bytes still queued.
struct Receiver {
    FakePort port;
    PortInputStream portStream{&port};
    SLIPInputStream slip{portStream};
};

ConfigMessage request(char code, int sequence)
{
    ConfigMessage message;
    message.setCommand(code);
    message.setSequence(sequence);
    return message;
}

ConfigMessage received(const std::string& messageBytes)
{
    Receiver receiver;
    receiver.port.incoming = lineFrame(messageBytes);
    ConfigMessage message;
    EXPECT_TRUE(message.readFromStream(receiver.slip));
    return message;
}

TEST(ConfigMessage, ANewMessageIsEmpty)
{
    ConfigMessage message;
    EXPECT_EQ(message.getPayloadLength(), 0);
    EXPECT_FALSE(message.isValid());
    EXPECT_EQ(message.getCommand(), 0);
    EXPECT_EQ(wireBytes(message), bytes({0x00, 0xBB, 0x00, 0x00, 0xBB}));
}

TEST(ConfigMessage, VersionRequestBytes)
{
    // Check byte: 0x00 ^ 0xBB ^ 0x12 = 0xA9, and 0xA9 ^ 0x56 ('V') = 0xFF.
    EXPECT_EQ(wireBytes(request('V', 0x12)), bytes({0x00, 0xBB, 0x12, 0x56, 0xFF}));

    wxMemoryOutputStream memory;
    SLIPOutputStream slip(memory);
    request('V', 0x12).writeToStream(slip);
    // The SLIP stream is still alive when the length is taken, so the closing 0xC0 has to come
    // from writeToStream and not from the stream's destructor.
    std::string line(memory.GetLength(), '\0');
    memory.CopyTo(line.data(), line.size());
    EXPECT_EQ(line, bytes({0x00, 0xBB, 0x12, 0x56, 0xFF, 0xC0}));
}

TEST(ConfigMessage, SequenceKeepsItsLowEightBits)
{
    EXPECT_EQ(request('V', 0x1234).getSequence(), 0x34);
}

TEST(ConfigMessage, Flags)
{
    ConfigMessage message = request('P', 1);
    // Two bits are kept: 0x07 becomes 0x03. On an empty payload setFlags also creates byte 0, so
    // the length goes to 1.
    message.setFlags(0x07);
    EXPECT_EQ(message.getPayloadLength(), 1);
    EXPECT_EQ(message.getPayloadByte(0), 0x03);
    message.appendString("ab");
    message.setFlags(0x01); // replaces byte 0, keeps the rest
    EXPECT_EQ(payloadOf(message), bytes({0x01, 'a', 'b'}));
    message.setNoFlags();
    EXPECT_EQ(payloadOf(message), bytes({0x00, 'a', 'b'}));

    ConfigMessage flagsLast = request('G', 1);
    flagsLast.appendFlags(0xFE);
    EXPECT_EQ(payloadOf(flagsLast), bytes({0x02}));
}

TEST(ConfigMessage, RequestPayloads)
{
    ConfigMessage get = request('G', 1);
    get.appendFlags(ConfigMessage::kFirstPiece);
    get.appendString("\\mconfig.mtb");
    EXPECT_EQ(payloadOf(get), "\x01\\mconfig.mtb");

    ConfigMessage move = request('M', 2);
    move.setNoFlags();
    move.appendTerminatedString("\\tmpWrite.1");
    move.appendTerminatedString("\\mconfig.mtb");
    // The length is given because the text holds zeros: 1 flag byte, 11 + 1 for the first name and
    // 12 + 1 for the second make 26.
    EXPECT_EQ(payloadOf(move), std::string("\0\\tmpWrite.1\0\\mconfig.mtb\0", 26));
}

TEST(ConfigMessage, AppendFromStreamTakesAtMostTheRoomLeft)
{
    const std::string file(1000, 'z');
    wxMemoryInputStream input(file.data(), file.size());
    ConfigMessage message = request('P', 1);
    message.setFlags(0);
    // -1 asks for as much as fits: 512 less the flag byte. A full message then takes 0 and must
    // not consume input, or the last count of 479 would fall short.
    EXPECT_EQ(message.appendFromStream(input, -1), 511);
    EXPECT_EQ(message.getPayloadLength(), 512);
    EXPECT_EQ(message.appendFromStream(input, 10), 0);

    ConfigMessage counted = request('P', 2);
    counted.setFlags(0x02);
    EXPECT_EQ(counted.appendFromStream(input, 10), 10);
    EXPECT_EQ(counted.getPayloadLength(), 11);
    EXPECT_EQ(counted.appendFromStream(input, -1), 1000 - 511 - 10); // what is left of the file
}

TEST(ConfigMessage, AppendsNeverPassTheLastPayloadByte)
{
    ConfigMessage message = request('C', 1);
    message.setNoFlags();
    // A failed append still fills the room there was: 511 of the 600 characters go in behind the
    // flag byte. False means cut short, not unchanged.
    EXPECT_FALSE(message.appendString(wxString('a', 600)));
    EXPECT_EQ(message.getPayloadLength(), 512);
    EXPECT_FALSE(message.appendFlags(1));
    EXPECT_FALSE(message.appendTerminatedString("x"));
    EXPECT_EQ(message.getPayloadLength(), 512);
    EXPECT_EQ(wireBytes(message).size(), 517u);

    ConfigMessage almost = request('M', 1);
    EXPECT_TRUE(almost.appendString(wxString('a', 511)));
    // An empty string still needs one byte for its closing zero, and filling the payload exactly
    // counts as success.
    EXPECT_TRUE(almost.appendTerminatedString(""));
    EXPECT_EQ(almost.getPayloadLength(), 512);
}

TEST(ConfigMessage, FramesAcceptedAndRejected)
{
    // Apart from the bad check row, the rejected lines carry a correct check, so length or marker
    // must be the reason. Lengths in the names include the check byte. In the largest row each
    // 0xC0 is escaped, so 512 payload bytes travel as 1024; the limit applies after unescaping.
    const struct {
        const char* what;
        std::string line;
        bool valid;
        int payload;
    } cases[] = {
        {"5 bytes, empty payload", lineFrame(bytes({0x00, 0xBB, 0x12, 0x76})), true, 0},
        {"4 bytes", lineFrame(bytes({0x00, 0xBB, 0x12})), false, 0},
        {"1 byte", lineFrame(""), false, 0},
        {"bad check byte", lineFrame(bytes({0x00, 0xBB, 0x12, 0x76, 0x41}), false), false, 0},
        {"no marker", lineFrame(bytes({0x00, 0xBA, 0x12, 0x76})), false, 0},
        {"reserved byte is not examined", lineFrame(bytes({0x7F, 0xBB, 0x12, 0x76, 'x'})), true, 1},
        {"largest", lineFrame(bytes({0x00, 0xBB, 0x12, 0x67}) + std::string(512, '\xC0')), true, 512},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        Receiver receiver;
        receiver.port.incoming = row.line;
        ConfigMessage message;
        EXPECT_EQ(message.readFromStream(receiver.slip), row.valid);
        EXPECT_EQ(message.isValid(), row.valid);
        EXPECT_EQ(message.getPayloadLength(), row.payload);
    }
}

TEST(ConfigMessage, NoFrameLeavesTheMessageAsItWas)
{
    Receiver receiver;
    receiver.port.incoming = lineFrame(bytes({0x00, 0xBB, 0x12, 0x76, 'h', 'i'})) + bytes({0x00, 0xBB});
    ConfigMessage message;
    EXPECT_TRUE(message.readFromStream(receiver.slip));
    // False has two meanings: here no END has arrived and the old message stays valid, while a
    // complete but bad frame clears validity. isValid tells them apart.
    EXPECT_FALSE(message.readFromStream(receiver.slip)); // only part of the next frame is here
    EXPECT_TRUE(message.isValid());
    EXPECT_EQ(message.getPayloadLength(), 2);
}

TEST(ConfigMessage, ARejectedFrameKeepsThePayloadLength)
{
    Receiver receiver;
    // The second frame is complete and its check is right, but three bytes are too short. The old
    // length of 2 stays, so a caller must look at validity before using the payload.
    receiver.port.incoming =
        lineFrame(bytes({0x00, 0xBB, 0x12, 0x76, 'h', 'i'})) + lineFrame(bytes({0x00, 0xBB}));
    ConfigMessage message;
    EXPECT_TRUE(message.readFromStream(receiver.slip));
    EXPECT_FALSE(message.readFromStream(receiver.slip));
    EXPECT_FALSE(message.isValid());
    EXPECT_EQ(message.getPayloadLength(), 2);
}

TEST(ConfigMessage, TheByteAfterAReceivedPayloadIsZero)
{
    // The check byte of this frame is 0xAB, so a zero at index 2, one past the payload, shows that
    // the check is not left readable there.
    const ConfigMessage message = received(bytes({0x00, 0xBB, 0x01, 'v', 'V', '1'}));
    EXPECT_EQ(message.getPayloadLength(), 2);
    EXPECT_EQ(message.getPayloadByte(2), 0);
}

TEST(ConfigMessage, ResponsePairs)
{
    const char* requests = "VSTGPMCDI";
    for (const char* code = requests; *code; ++code) {
        SCOPED_TRACE(*code);
        // An answer carries the lower-case letter, 32 above the request's: 'V' is 0x56, 'v' is
        // 0x76. The last check needs a different command, hence 'S' when the code is 'V' itself.
        const ConfigMessage answer = received(bytes({0x00, 0xBB, 0x12, *code + 32}));
        EXPECT_TRUE(answer.isResponseTo(request(*code, 0x12)));
        EXPECT_FALSE(answer.isResponseTo(request(*code, 0x13)));
        EXPECT_FALSE(answer.isResponseTo(request(*code == 'V' ? 'S' : 'V', 0x12)));
    }
    const ConfigMessage b = received(bytes({0x00, 0xBB, 0x12, 'b'}));
    EXPECT_FALSE(b.isResponseTo(request('B', 0x12)));
    const ConfigMessage upper = received(bytes({0x00, 0xBB, 0x12, 'V'}));
    EXPECT_FALSE(upper.isResponseTo(request('V', 0x12)));

    // The edge cases by the book: v/0x12 answers V/0x12; v/0x13 and s/0x12 do not.
    const ConfigMessage v12 = received(bytes({0x00, 0xBB, 0x12, 'v'}));
    EXPECT_TRUE(v12.isResponseTo(request('V', 0x12)));
    EXPECT_FALSE(received(bytes({0x00, 0xBB, 0x13, 'v'})).isResponseTo(request('V', 0x12)));
    EXPECT_FALSE(received(bytes({0x00, 0xBB, 0x12, 's'})).isResponseTo(request('V', 0x12)));

    // A message that was never received (or was rejected) answers nothing.
    ConfigMessage built = request('v', 0x12);
    EXPECT_FALSE(built.isResponseTo(request('V', 0x12)));
}

TEST(ConfigMessage, KnownCodes)
{
    for (char code : std::string("BCDGIMPSTVcdgimpstv"))
        EXPECT_EQ(request(code, 0).getCommand(), code) << code;
    for (char code : std::string("bAXaxz\x01"))
        EXPECT_EQ(request(code, 0).getCommand(), 0) << code;
}

TEST(ConfigMessage, PayloadStringBounds)
{
    wxString out = "old";
    const ConfigMessage one = received(bytes({0x00, 0xBB, 0x01, 's', 0x00}));
    one.getPayloadString(out, 1, -1);
    EXPECT_EQ(out, "");
    const ConfigMessage none = received(bytes({0x00, 0xBB, 0x01, 's'}));
    out = "old";
    none.getPayloadString(out, 1, -1);
    EXPECT_EQ(out, "");
    none.getPayloadString(out, 0, -1);
    EXPECT_EQ(out, "");

    const ConfigMessage text = received(bytes({0x00, 0xBB, 0x01, 's', 0x00, 'A', '1', ';', '6'}));
    text.getPayloadString(out, 1, -1);
    EXPECT_EQ(out, "A1;6");
    text.getPayloadString(out, 1, 2);
    EXPECT_EQ(out, "A1");
    // Start 3 of 5 payload bytes leaves two, so the count of 100 is cut back. A negative start
    // gives an empty string instead of being counted from the end.
    text.getPayloadString(out, 3, 100);
    EXPECT_EQ(out, ";6");
    text.getPayloadString(out, -1, 2);
    EXPECT_EQ(out, "");

    // Bytes above 0x7F come through one character each.
    const ConfigMessage high = received(bytes({0x00, 0xBB, 0x01, 'v', 0xE9, 0xFF}));
    high.getPayloadString(out, 0);
    EXPECT_EQ(out.length(), 2u);
    EXPECT_EQ(static_cast<int>(out[0].GetValue()), 0xE9);
}

TEST(ConfigMessage, WritePayloadToStream)
{
    const ConfigMessage piece = received(bytes({0x00, 0xBB, 0x01, 'g', 0x01, 'a', 'b', 'c'}));
    wxMemoryOutputStream memory;
    piece.writePayloadToStream(memory, 1);
    piece.writePayloadToStream(memory, 2, 1);
    piece.writePayloadToStream(memory, 4);
    std::string out(memory.GetLength(), '\0');
    memory.CopyTo(out.data(), out.size());
    EXPECT_EQ(out, "abcb");
}

TEST(ConfigMessage, AttributesAnswer)
{
    // Layout of the answer: flags in byte 0, CRC in bytes 1 and 2, length in 3 to 6, both low byte
    // first, time text from byte 7. So 0x34 0x12 is 0x1234 and 0xB0 0x04 0x00 0x00 is 0x04B0 =
    // 1200.
    const std::string payload = bytes({0x00, 0x34, 0x12, 0xB0, 0x04, 0x00, 0x00}) + "15-12-2024 03:05:09";
    const ConfigMessage answer = received(bytes({0x00, 0xBB, 0x05, 'i'}) + payload);
    EXPECT_EQ(answer.getFlags(), 0);
    EXPECT_EQ(answer.getCrc(), 0x1234);
    EXPECT_EQ(answer.getFileLength(), 1200);
    wxDateTime written;
    ASSERT_TRUE(answer.getTimestamp(written));
    EXPECT_EQ(written, wxDateTime(15, wxDateTime::Dec, 2024, 3, 5, 9));

    const ConfigMessage negative = received(bytes({0x00, 0xBB, 0x05, 'i', 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(negative.getFileLength(), -1);
}

TEST(ConfigMessage, TimestampMissing)
{
    wxDateTime written;
    const std::string attributes = bytes({0x34, 0x12, 0xB0, 0x04, 0x00, 0x00}) + "15-12-2024 03:05:09";
    // With the same attributes, flags 0x01 means no time, while 0x02 does not matter. The later
    // payloads stop after the CRC, stop just where the time would begin, or hold text that is no
    // date.
    EXPECT_FALSE(received(bytes({0x00, 0xBB, 0x05, 'i', 0x01}) + attributes).getTimestamp(written));
    EXPECT_TRUE(received(bytes({0x00, 0xBB, 0x05, 'i', 0x02}) + attributes).getTimestamp(written));
    EXPECT_FALSE(received(bytes({0x00, 0xBB, 0x05, 'i', 0x00, 0x34, 0x12})).getTimestamp(written));
    EXPECT_FALSE(
        received(bytes({0x00, 0xBB, 0x05, 'i', 0x00, 0x34, 0x12, 0xB0, 0x04, 0, 0})).getTimestamp(written));
    EXPECT_FALSE(received(bytes({0x00, 0xBB, 0x05, 'i', 0x00, 0x34, 0x12, 0xB0, 0x04, 0, 0}) + "yesterday")
                     .getTimestamp(written));
}

TEST(ConfigMessage, TimestampIgnoresBytesOfAnOlderFrame)
{
    Receiver receiver;
    const std::string full = bytes({0x00, 0x34, 0x12, 0xB0, 0x04, 0x00, 0x00}) + "15-12-2024 03:05:09";
    // The first payload has 26 bytes, the second 7. If old bytes stay in the buffer, the earlier
    // time text follows directly after the new ones, so getTimestamp has to go by the payload
    // length.
    receiver.port.incoming = lineFrame(bytes({0x00, 0xBB, 0x05, 'i'}) + full) +
                             lineFrame(bytes({0x00, 0xBB, 0x06, 'i', 0x00, 0x34, 0x12, 0xB0, 0x04, 0, 0}));
    ConfigMessage message;
    wxDateTime written;
    ASSERT_TRUE(message.readFromStream(receiver.slip));
    ASSERT_TRUE(message.readFromStream(receiver.slip));
    EXPECT_FALSE(message.getTimestamp(written));
}

TEST(ConfigMessage, Descriptions)
{
    // The text depends on the command: strings for G and M, split at the zeros for M, a status for
    // s, decoded fields for i, and a byte count for g, where 512 payload bytes less the flags
    // leave 511.
    ConfigMessage get = request('G', 0x4c);
    get.appendFlags(ConfigMessage::kFirstPiece);
    get.appendString("\\mconfig.mtb");
    EXPECT_EQ(describeMessage(get), "G seq=0x4c flags=01 \"\\mconfig.mtb\"");

    ConfigMessage move = request('M', 1);
    move.setNoFlags();
    move.appendTerminatedString("\\a");
    move.appendTerminatedString("\\b");
    EXPECT_EQ(describeMessage(move), "M seq=0x01 flags=00 \"\\a\" \"\\b\"");

    EXPECT_EQ(describeMessage(request('V', 0x12)), "V seq=0x12");
    const ConfigMessage info = received(bytes({0x00, 0xBB, 0x02, 's', 0x00}) + "A1;6;2");
    EXPECT_EQ(describeMessage(info), "s seq=0x02 status=0 \"A1;6;2\"");
    const ConfigMessage attributes =
        received(bytes({0x00, 0xBB, 0x05, 'i', 0x00, 0x34, 0x12, 0xB0, 0x04, 0, 0}) + "15-12-2024 03:05:09");
    EXPECT_EQ(describeMessage(attributes),
              "i seq=0x05 flags=00 crc=0x1234 length=1200 time=\"15-12-2024 03:05:09\"");
    const ConfigMessage piece = received(bytes({0x00, 0xBB, 0x06, 'g', 0x01}) + std::string(511, 'x'));
    EXPECT_EQ(describeMessage(piece), "g seq=0x06 flags=01 +511 bytes");
}

} // namespace
