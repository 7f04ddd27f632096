/*
 * Hands ConfigMessage requests straight to a SimulatedRouter and checks the SimAnswer that comes
 * back. Each test has a new fixture: a temporary directory holding the router's files, an
 * identity, and a sequence counter that the request builders advance. ask() passes a message on
 * and checks that the answer echoes its sequence number; the tests then look at the command,
 * flags, payload or files on disk. The router remembers the open transfer, the request counts and
 * the faults from one request to the next, so the order of the asks within a test matters.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <wx/mstream.h>

#include "common/crc16.h"
#include "sim/simulated_router.h"
#include "support/temp_dir.h"
#include "support/wx_print.h"

// The simulated router's answers, asked directly (no line).

namespace fs = std::filesystem;

namespace {

// Built by length, so a payload with zero bytes in it, such as a flags byte of 0, comes back
// whole.
std::string payloadOf(const ConfigMessage& message)
{
    std::string payload;
    for (int i = 0; i < message.getPayloadLength(); ++i)
        payload += static_cast<char>(message.getPayloadByte(i));
    return payload;
}

class SimulatedRouterTest : public testing::Test {
protected:
    ConfigMessage request(char code)
    {
        ConfigMessage message;
        message.setCommand(code);
        message.setSequence(sequence++);
        return message;
    }

    // A negative flags value means that setFlags is not called; 0 is a real value and is set.
    ConfigMessage named(char code, const std::string& name, int flags = -1)
    {
        ConfigMessage message = request(code);
        if (flags >= 0)
            message.setFlags(flags);
        message.appendString(name);
        return message;
    }

    // The sequence is checked only when an answer is sent. A test that expects a wrong sequence
    // number has to call router.answer itself.
    SimAnswer ask(const ConfigMessage& message)
    {
        SimAnswer answer = router.answer(message);
        if (answer.send) {
            EXPECT_EQ(answer.message.getSequence(), message.getSequence());
        }
        return answer;
    }

    // Sends a whole file with P requests as the write procedure does.
    void put(const std::string& name, const std::string& data)
    {
        // The first piece carries the name and no data, so for empty data this request alone
        // creates the file. A failed ASSERT leaves put() only; the calling test goes on.
        ASSERT_EQ(payloadOf(ask(named('P', name, ConfigMessage::kFirstPiece)).message), bytes(0));
        wxMemoryInputStream input(data.data(), data.size());
        std::size_t sent = 0;
        while (sent < data.size()) {
            ConfigMessage piece = request('P');
            // The flags byte takes its place ahead of the data here; its real value is known only
            // once the stream has told how much fitted.
            piece.setFlags(0);
            sent += piece.appendFromStream(input, -1);
            piece.setFlags(sent < data.size() ? ConfigMessage::kMorePieces : 0);
            ASSERT_EQ(payloadOf(ask(piece).message), bytes(0));
        }
    }

    // A string of length 1 even for 0, which a C string literal would turn into an empty one.
    static std::string bytes(int value) { return std::string(1, static_cast<char>(value)); }

    void fault(const std::string& written)
    {
        Fault parsed;
        std::string error;
        ASSERT_TRUE(parseFault(written, &parsed, &error)) << error;
        router.addFault(parsed);
    }

    // Declared before the router, which is built from the directory's path and the identity; the
    // router is also destroyed before the directory.
    TempDir files;
    RouterIdentity identity{"VQN4 2.1.7", 0, "A1234", 4, 3};
    SimulatedRouter router{files.path(), identity};
    int sequence = 0x10;
};

TEST_F(SimulatedRouterTest, Identity)
{
    const SimAnswer version = ask(request('V'));
    ASSERT_TRUE(version.send);
    EXPECT_EQ(version.message.getCommand(), 'v');
    EXPECT_EQ(payloadOf(version.message), "VQN4 2.1.7");

    const SimAnswer info = ask(request('S'));
    EXPECT_EQ(info.message.getCommand(), 's');
    // The identity's second field travels as a raw byte ahead of the text, hence bytes(0) here and
    // bytes(5) below, not the digits.
    EXPECT_EQ(payloadOf(info.message), bytes(0) + "A1234;4;3");

    router.setIdentity(RouterIdentity{"X", 5, "B", 6, 1});
    EXPECT_EQ(payloadOf(ask(request('S')).message), bytes(5) + "B;6;1");
}

TEST_F(SimulatedRouterTest, FileAttributes)
{
    writeFileBytes(files.file("vqn4.cfg"), "123456789");
    const ConfigMessage answer = ask(named('I', "\\vqn4.cfg")).message;
    EXPECT_EQ(answer.getCommand(), 'i');
    EXPECT_EQ(answer.getFlags(), 0);
    // The CRC of the nine bytes written above; the fault test uses the same content and value.
    EXPECT_EQ(answer.getCrc(), 0x6F91);
    EXPECT_EQ(answer.getFileLength(), 9);
    wxDateTime written;
    ASSERT_TRUE(answer.getTimestamp(written));
    EXPECT_LT(std::abs((wxDateTime::Now() - written).GetSeconds().ToLong()), 60);

    // An absent file gives 0x01; a directory, or a name that climbs out of the router's directory,
    // gives 0x02.
    EXPECT_EQ(ask(named('I', "\\missing")).message.getFlags(), 0x01);
    fs::create_directory(files.file("dir"));
    EXPECT_EQ(ask(named('I', "\\dir")).message.getFlags(), 0x02);
    EXPECT_EQ(ask(named('I', "\\..\\escape")).message.getFlags(), 0x02);
}

TEST_F(SimulatedRouterTest, GetInPiecesOf511Bytes)
{
    std::string data(1200, 'a');
    data[1199] = 'z';
    writeFileBytes(files.file("mconfig.mtb"), data);
    ConfigMessage first = request('G');
    first.appendFlags(ConfigMessage::kFirstPiece);
    first.appendString("\\mconfig.mtb");
    ConfigMessage next = request('G');
    next.appendFlags(ConfigMessage::kMorePieces);

    // Each payload is one flags byte and up to 511 data bytes: 1200 = 511 + 511 + 178, so the
    // lengths are 512, 512 and 179. The last data byte is at index 178 because index 0 holds the
    // flags.
    const ConfigMessage one = ask(first).message;
    EXPECT_EQ(one.getFlags(), 0x01);
    EXPECT_EQ(one.getPayloadLength(), 512);
    // The same message is asked again and again with one sequence number, and each time the read
    // moves on: a repeated number is not taken for a resend.
    const ConfigMessage two = ask(next).message;
    EXPECT_EQ(two.getFlags(), 0x01);
    EXPECT_EQ(two.getPayloadLength(), 512);
    const ConfigMessage three = ask(next).message;
    EXPECT_EQ(three.getFlags(), 0x00);
    EXPECT_EQ(three.getPayloadLength(), 179);
    EXPECT_EQ(three.getPayloadByte(178), 'z');
    // Nothing is being read any more.
    EXPECT_EQ(ask(next).message.getFlags(), 0x02);
}

TEST_F(SimulatedRouterTest, GetOfAnEmptyOrMissingFile)
{
    writeFileBytes(files.file("empty"), "");
    ConfigMessage first = request('G');
    first.appendFlags(ConfigMessage::kFirstPiece);
    first.appendString("\\empty");
    // An empty file is a complete answer, flags 0 and no data, and so differs from a missing one
    // only in the flags byte.
    EXPECT_EQ(payloadOf(ask(first).message), bytes(0));

    ConfigMessage missing = request('G');
    missing.appendFlags(ConfigMessage::kFirstPiece);
    missing.appendString("\\nothing");
    EXPECT_EQ(payloadOf(ask(missing).message), bytes(0x02));
}

TEST_F(SimulatedRouterTest, PutWritesTheFile)
{
    // The index wraps at 256, so the data holds every byte value, zero included, and a transfer
    // that treated it as text would show.
    std::string data(1100, '\0');
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i);
    put("\\tmpWrite.1", data);
    EXPECT_EQ(readFileBytes(files.file("tmpWrite.1")), data);

    put("\\tmpWrite.1", "short"); // a new first piece starts the file again
    EXPECT_EQ(readFileBytes(files.file("tmpWrite.1")), "short");

    put("\\empty", "");
    EXPECT_TRUE(fs::exists(files.file("empty")));
    EXPECT_EQ(fs::file_size(files.file("empty")), 0u);
}

TEST_F(SimulatedRouterTest, PutFailures)
{
    ConfigMessage data = request('P');
    data.setFlags(0);
    data.appendString("orphan");
    EXPECT_EQ(payloadOf(ask(data).message), bytes(0x01)); // no file was opened
    EXPECT_EQ(payloadOf(ask(named('P', "\\no\\such\\dir\\f", 1)).message), bytes(0x01));
    EXPECT_EQ(payloadOf(ask(named('P', "\\..\\f", 1)).message), bytes(0x01));
}

TEST_F(SimulatedRouterTest, MoveMakeDirectoryDelete)
{
    writeFileBytes(files.file("tmpWrite.2"), "cfg");
    ConfigMessage move = request('M');
    move.setNoFlags();
    // Two names share this payload, so each is terminated to show where the first ends.
    move.appendTerminatedString("\\tmpWrite.2");
    move.appendTerminatedString("\\vqn4.cfg");
    EXPECT_EQ(payloadOf(ask(move).message), bytes(0));
    EXPECT_EQ(readFileBytes(files.file("vqn4.cfg")), "cfg");
    EXPECT_FALSE(fs::exists(files.file("tmpWrite.2")));
    EXPECT_EQ(payloadOf(ask(move).message), bytes(0x01)); // the source is gone now

    EXPECT_EQ(payloadOf(ask(named('C', "\\fw", 0)).message), bytes(0));
    EXPECT_TRUE(fs::is_directory(files.file("fw")));
    EXPECT_EQ(payloadOf(ask(named('C', "\\fw", 0)).message), bytes(0)); // already there
    // An existing directory counts as success, but a file of that name is an error.
    EXPECT_EQ(payloadOf(ask(named('C', "\\vqn4.cfg", 0)).message), bytes(0x01));

    EXPECT_EQ(ask(named('D', "\\vqn4.cfg", 0)).message.getCommand(), 'd');
    EXPECT_FALSE(fs::exists(files.file("vqn4.cfg")));
}

TEST_F(SimulatedRouterTest, UnknownRequestsAreNotAnswered)
{
    EXPECT_FALSE(ask(request('B')).send);
    EXPECT_FALSE(ask(request('v')).send);
    EXPECT_FALSE(ask(request('X')).send);
    // Requests that get no answer are counted too.
    EXPECT_EQ(router.requestCount(), 3);
}

// The number after # counts requests of that code alone. The S asked between the fourth and fifth
// V therefore does not shift the V numbers, and the ninth V meets no fault.
TEST_F(SimulatedRouterTest, Faults)
{
    writeFileBytes(files.file("f"), "123456789");
    fault("V#1:no-answer");
    fault("V#2:delay=250");
    fault("V#3:wrong-seq");
    fault("V#4:wrong-code");
    fault("S:wrong-code=i");
    fault("V#5:corrupt");
    fault("V#6:stale-first");
    fault("V#7:empty");
    fault("V#8:short=3");
    fault("I#1:bad-crc");
    fault("I#2:missing");
    fault("I#3:short=1");

    EXPECT_FALSE(ask(request('V')).send);
    EXPECT_EQ(ask(request('V')).delayMs, 250);
    // Asked without ask(), whose sequence check would fail. This third request has number 0x12 and
    // its answer 0x13; the mask makes 0xFF wrap to 0x00.
    ConfigMessage v3 = request('V');
    EXPECT_EQ(router.answer(v3).message.getSequence(), (v3.getSequence() + 1) & 0xFF);
    EXPECT_EQ(ask(request('V')).message.getCommand(), 's');
    EXPECT_EQ(ask(request('S')).message.getCommand(), 'i');
    // These two faults show as marks beside the message, whose sequence number still matches.
    EXPECT_TRUE(ask(request('V')).corruptFirst);
    EXPECT_TRUE(ask(request('V')).staleFirst);
    EXPECT_EQ(ask(request('V')).message.getPayloadLength(), 0);
    EXPECT_EQ(payloadOf(ask(request('V')).message), "VQN");
    const SimAnswer plain = ask(request('V'));
    EXPECT_TRUE(plain.faults.empty());
    EXPECT_EQ(payloadOf(plain.message), "VQN4 2.1.7");

    EXPECT_NE(ask(named('I', "\\f")).message.getCrc(), 0x6F91);
    EXPECT_EQ(ask(named('I', "\\f")).message.getFlags(), 0x01);
    // Cut to one byte, the payload is left with nothing but its flags.
    EXPECT_EQ(ask(named('I', "\\f")).message.getPayloadLength(), 1);
    EXPECT_EQ(ask(named('I', "\\f")).message.getCrc(), 0x6F91);
}

TEST_F(SimulatedRouterTest, FlagFaultsAndAnyText)
{
    fault("P:io-error");
    fault("M:io-error");
    fault("C:flags=1");
    fault("G:read-error");
    fault("I:invalid");
    fault("S:text=A1234;six;2");
    writeFileBytes(files.file("f"), "x");
    EXPECT_EQ(ask(named('P', "\\f", 1)).message.getFlags(), 0x01);
    EXPECT_EQ(ask(named('M', "\\f", 0)).message.getFlags(), 0x01);
    EXPECT_EQ(ask(named('C', "\\d", 0)).message.getFlags(), 0x01);
    ConfigMessage get = request('G');
    get.appendFlags(ConfigMessage::kFirstPiece);
    get.appendString("\\f");
    EXPECT_EQ(ask(get).message.getFlags(), 0x02);
    EXPECT_EQ(ask(named('I', "\\f")).message.getFlags(), 0x02);
    // The fault replaces the text after the flags byte, and the text need not be a valid identity:
    // "six" stands where a number belongs.
    EXPECT_EQ(payloadOf(ask(request('S')).message), bytes(0) + "A1234;six;2");
}

TEST_F(SimulatedRouterTest, RequestsAreCountedOverallAndByCode)
{
    // Without a letter the number counts requests of all codes; with one, only those of that code.
    // The third request here is thus the second S.
    fault("#2:no-answer");
    fault("S#2:delay=10");
    EXPECT_TRUE(ask(request('S')).send);    // #1, S#1
    EXPECT_FALSE(ask(request('V')).send);   // #2
    const SimAnswer s2 = ask(request('S')); // #3, S#2
    EXPECT_EQ(s2.number, 3);
    EXPECT_EQ(s2.delayMs, 10);
    router.clearFaults();
    EXPECT_TRUE(ask(request('V')).send);
}

} // namespace
