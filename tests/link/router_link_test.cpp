/*
 * Sends requests through the real driver and port to a simulated router and checks the outcome,
 * the payload and the files left on disk. Faults given to the simulator make it stay silent,
 * answer late or answer wrongly. Two kinds of time are at work: deadlines follow the fixture's
 * manual clock, which moves only when a test advances it, while the event loop and the simulator's
 * delays run in real time. A wait for an answer therefore cannot time out by itself, however slow
 * the machine is.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/mstream.h>
#include <wx/time.h>

#include "common/crc16.h"
#include "link/router_link_fixture.h"
#include "support/wx_print.h"

// The whole link against the router simulator on a line in memory, which every system has; on
// POSIX systems the same tests run over a pseudo-terminal too (router_link_posix_test.cpp).

namespace {

TEST_P(RouterLinkTest, AnsweredWithPayload)
{
    ASSERT_EQ(exchange(request('V')), RequestStatus::ok);
    EXPECT_EQ(payloadText(), "VQN4 2.1.7");
    ASSERT_EQ(exchange(request('S')), RequestStatus::ok);
    // The answer to S begins with a byte of its own, here 0, so its text is read from position 1;
    // the answer to V is text from position 0.
    EXPECT_EQ(driver->getResponse().getPayloadByte(0), 0);
    EXPECT_EQ(payloadText(1), "A1234;6;1");
}

TEST_P(RouterLinkTest, TimeoutOnTheFirstTickAfterTheDeadline)
{
    simulator->router().addFault(fault("V:no-answer"));
    driver->sendRequest(request('V'), true, 400);
    // The log line proves that the simulator has taken the request and kept silent, so the clock
    // is moved only when no answer can still be on its way.
    ASSERT_TRUE(runEventLoopUntil([this] { return logged(" not answered"); }, 5000));
    clock.advance(400);
    // At exactly 400 ms the request is still alive; only a tick that finds more than 400 ms gone
    // ends it. This tick is made by hand, while the one after the next advance comes from the
    // driver's own timer.
    driver->Notify(); // a tick at the deadline
    EXPECT_EQ(driver->getStatus(), RequestStatus::waiting);
    clock.advance(1);
    EXPECT_TRUE(runEventLoopUntil([this] { return driver->isComplete(); }, 5000)) << "a tick after it";
    EXPECT_EQ(driver->getStatus(), RequestStatus::timeout);
}

// The answer is taken as soon as its bytes are in, from the event loop's watch on the port; the
// driver's ticks are not needed for it (here they never come) and the owner hears at once.
TEST_P(RouterLinkTest, TheAnswerIsTakenWhenItArrivesWithoutATick)
{
    driver->Stop(); // the driver's timer only: it still runs and watches the port
    std::vector<RequestStatus> heard;
    driver->setOutcomeListener([&] { heard.push_back(driver->getStatus()); });
    // Sends one request and gives its status only if the listener was called exactly once. Silence
    // or a second call yields idle, which matches none of the statuses expected below.
    const auto hear = [&](const ConfigMessage& message) {
        const std::size_t before = heard.size();
        driver->sendRequest(message, true, 4000);
        runEventLoopUntil([&] { return heard.size() > before; }, 5000);
        return heard.size() == before + 1 ? heard.back() : RequestStatus::idle;
    };
    ASSERT_EQ(hear(request('V')), RequestStatus::ok);
    EXPECT_EQ(payloadText(), "VQN4 2.1.7");
    simulator->router().addFault(fault("S:corrupt"));
    ASSERT_EQ(hear(request('S')), RequestStatus::ok) << "a broken copy first does not end the wait";
    simulator->router().addFault(fault("V:wrong-seq"));
    EXPECT_EQ(hear(request('V')), RequestStatus::badResponse);
    EXPECT_EQ(heard, (std::vector<RequestStatus>{RequestStatus::ok, RequestStatus::ok, RequestStatus::badResponse}));
    // The watch on the port lasts only as long as a request is open, so it has to be gone once the
    // last outcome is in.
    EXPECT_FALSE(driver->isWatchingInput()) << "nothing awaited: nothing watched";
}

// The router's end closes while an answer is awaited: the watch sees the hang-up at once.
TEST_P(RouterLinkTest, AHangUpEndsTheWaitWithoutATick)
{
    // With the timer stopped and the clock standing still, neither a tick nor the deadline can end
    // this request, so the hang-up is the only thing left that can.
    driver->Stop();
    simulator->router().addFault(fault("V:no-answer"));
    driver->sendRequest(request('V'), true, 4000);
    ASSERT_TRUE(runEventLoopUntil([this] { return logged(" not answered"); }, 5000));
    simulator->stop();
    ASSERT_TRUE(runEventLoopUntil([this] { return driver->isComplete(); }, 5000));
    EXPECT_EQ(driver->getStatus(), RequestStatus::portGone);
    EXPECT_EQ(driver->linkFailure().result, IoResult::gone);
}

TEST_P(RouterLinkTest, ABadAnswerFirstEvenWhenAGoodOneFollows)
{
    // This fault puts a wrong answer ahead of the right one. The first intact frame decides, so
    // the good one behind it cannot rescue the request.
    simulator->router().addFault(fault("V:stale-first"));
    EXPECT_EQ(exchange(request('V')), RequestStatus::badResponse);
}

TEST_P(RouterLinkTest, WrongSequenceOrCodeIsABadAnswer)
{
    // The number after # picks which V request the fault applies to: the first gets a wrong
    // sequence, the second a wrong code and the third a normal answer, which shows that a bad
    // answer leaves the link usable.
    simulator->router().addFault(fault("V#1:wrong-seq"));
    simulator->router().addFault(fault("V#2:wrong-code"));
    EXPECT_EQ(exchange(request('V')), RequestStatus::badResponse);
    EXPECT_EQ(exchange(request('V')), RequestStatus::badResponse);
    EXPECT_EQ(exchange(request('V')), RequestStatus::ok);
}

TEST_P(RouterLinkTest, ACorruptedFrameThenTheGoodOne)
{
    // Unlike a wrong but intact answer, a damaged frame is passed over and the wait goes on until
    // the good copy arrives.
    simulator->router().addFault(fault("S:corrupt"));
    ASSERT_EQ(exchange(request('S')), RequestStatus::ok);
    EXPECT_EQ(payloadText(1), "A1234;6;1");
}

TEST_P(RouterLinkTest, ALateAnswerWithinTheTimeoutIsOk)
{
    simulator->router().addFault(fault("V:delay=100"));
    const wxLongLong start = wxGetLocalTimeMillis();
    driver->sendRequest(request('V'), true, 1000);
    // The manual clock jumps to exactly 1000 of 1000 ms, which is not yet too late. The 100 ms
    // delay is real time, so it is measured below with the system's clock.
    clock.advance(1000); // the answer arrives at the deadline's last moment
    ASSERT_TRUE(runEventLoopUntil([this] { return driver->isComplete(); }, 5000));
    EXPECT_EQ(driver->getStatus(), RequestStatus::ok);
    EXPECT_GE((wxGetLocalTimeMillis() - start).ToLong(), 100);
}

TEST_P(RouterLinkTest, FramesQueuedWhileStoppedAreReadAfterStart)
{
    // stop() with a small letter ends the driver's run, including its watch on the port; Stop(),
    // used in other tests, halts the timer alone. A request sent in this state still goes out and
    // counts as waiting.
    driver->stop();
    driver->sendRequest(request('V'), true, 4000);
    EXPECT_FALSE(driver->isWatchingInput());
    // The answer arrives and waits in the port.
    bool arrived = false;
    // The driver is not watching now, so the test borrows the port's watch to learn that bytes are
    // there without reading them. It must be given up again before start(), when the driver needs
    // the port for itself.
    ASSERT_TRUE(port.watchInput([&] {
        arrived = true;
        port.unwatchInput(); // the bytes stay unread: the news would come again and again
    }));
    ASSERT_TRUE(runEventLoopUntil([&] { return arrived; }, 5000));
    EXPECT_EQ(driver->getStatus(), RequestStatus::waiting);
    driver->start();
    runEventLoopUntil([this] { return driver->isComplete(); }, 2000);
    EXPECT_EQ(driver->getStatus(), RequestStatus::ok);
    EXPECT_EQ(payloadText(), "VQN4 2.1.7");
}

TEST_P(RouterLinkTest, WriteAFileInPiecesVerifyAndMoveIt)
{
    std::string data(1200, '\0');
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>((i * 7) ^ (i >> 4)); // includes END and ESC bytes
    wxMemoryInputStream input(data.data(), data.size());

    ConfigMessage open = request('P');
    open.setFlags(ConfigMessage::kFirstPiece);
    open.appendString("\\tmpWrite.2");
    ASSERT_EQ(exchange(open), RequestStatus::ok);
    ASSERT_EQ(driver->getResponse().getFlags(), 0);
    std::size_t sent = 0;
    while (sent < data.size()) {
        ConfigMessage piece = request('P');
        // The flags are set before the data so that they come first in the payload. Whether more
        // follows is known only once the stream has been read, so the flags are set a second time
        // after that.
        piece.setFlags(0);
        sent += piece.appendFromStream(input, -1);
        piece.setFlags(sent < data.size() ? ConfigMessage::kMorePieces : 0);
        ASSERT_EQ(exchange(piece), RequestStatus::ok);
        ASSERT_EQ(driver->getResponse().getFlags(), 0);
    }

    ConfigMessage verify = request('I');
    verify.appendString("\\tmpWrite.2");
    ASSERT_EQ(exchange(verify), RequestStatus::ok);
    EXPECT_EQ(driver->getResponse().getFlags(), 0);
    // The checksum, length and time come from the simulator's copy of the file, so a piece lost,
    // doubled or wrongly unescaped on the way shows up here, before the move.
    EXPECT_EQ(driver->getResponse().getCrc(), crc16(data.data(), data.size()));
    EXPECT_EQ(driver->getResponse().getFileLength(), 1200);
    wxDateTime written;
    EXPECT_TRUE(driver->getResponse().getTimestamp(written));
    EXPECT_LT(std::abs((wxDateTime::Now() - written).GetSeconds().ToLong()), 60);

    ConfigMessage move = request('M');
    move.setNoFlags();
    // Both names travel in one payload, and the terminator after each is what separates them.
    move.appendTerminatedString("\\tmpWrite.2");
    move.appendTerminatedString("\\vqn4.cfg");
    ASSERT_EQ(exchange(move), RequestStatus::ok);
    EXPECT_EQ(driver->getResponse().getFlags(), 0);
    EXPECT_EQ(readFileBytes(files.file("vqn4.cfg")), data);
}

TEST_P(RouterLinkTest, ReadAFileInPieces)
{
    std::string data(1200, 'c');
    // The two bytes that framing must escape are placed in different pieces: offset 0 falls in the
    // first and offset 600 in the second, which covers 511 to 1021.
    data[0] = '\xC0';
    data[600] = '\xDB';
    writeFileBytes(files.file("mconfig.mtb"), data);

    ConfigMessage first = request('G');
    first.appendFlags(ConfigMessage::kFirstPiece);
    first.appendString("\\mconfig.mtb");
    wxMemoryOutputStream collected;
    std::vector<int> pieces;
    ConfigMessage next = first;
    for (;;) {
        ASSERT_EQ(exchange(next), RequestStatus::ok);
        const ConfigMessage answer = driver->getResponse();
        ASSERT_EQ(answer.getFlags() & 0x02, 0);
        // One payload byte holds the flags, so it is left out of the count and of the collected
        // data. For 1200 bytes the pieces are 511, 511 and 178.
        pieces.push_back(answer.getPayloadLength() - 1);
        answer.writePayloadToStream(collected, 1);
        // Bit 0x01 in an answer asks for another round. The requests that follow carry no file
        // name, so the simulator has to remember which file is being read and how far.
        if (!(answer.getFlags() & 0x01))
            break;
        next = request('G');
        next.appendFlags(ConfigMessage::kMorePieces);
    }
    EXPECT_EQ(pieces, (std::vector<int>{511, 511, 178}));
    std::string got(collected.GetLength(), '\0');
    collected.CopyTo(got.data(), got.size());
    EXPECT_EQ(got, data);
}

TEST_P(RouterLinkTest, TheSimulatorLogsEachRequestAndAnswer)
{
    ASSERT_EQ(exchange(request('V')), RequestStatus::ok);
    // The answer can reach the driver before the simulator has logged it, so the second line is
    // waited for. Sequence 0x40 is the fixture's starting value, fresh for each test.
    runEventLoopUntil([this] { return logLines().size() >= 2; }, 1000);
    const auto lines = logLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[0].find("-> #1 V seq=0x40"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("<- #1 v seq=0x40 \"VQN4 2.1.7\""), std::string::npos) << lines[1];
}

TEST_P(RouterLinkTest, ClosingAndReopeningThePortBetweenRuns)
{
    ASSERT_EQ(exchange(request('V')), RequestStatus::ok);
    // The driver is stopped before its port is closed and started only after it is open again. The
    // port keeps its name and settings, so it is not configured a second time.
    driver->stop();
    port.close();
    ASSERT_EQ(port.open(), IoResult::ok);
    driver->start();
    EXPECT_EQ(exchange(request('V')), RequestStatus::ok);
}

// The tests above run only through an instantiation like this one; the fixture reads the value
// with GetParam to choose the kind of line.
INSTANTIATE_TEST_SUITE_P(InMemory, RouterLinkTest, testing::Values(SimulatorLineKind::memory));

} // namespace
