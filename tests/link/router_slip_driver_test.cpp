/*
 * Drives RouterSlipDriver by hand: a test puts bytes into the fake port's incoming, moves the
 * clock, calls Notify for one tick and looks at the status. sendRequest opens a wait, and a tick
 * can end it with an answer, a bad answer, a lost port or a timeout; that outcome then stands
 * until the next request. answerFrame builds the router's side, including damaged frames. No event
 * loop runs, so nothing happens between two calls and the results do not depend on timing.
 */
#include <string>

#include <gtest/gtest.h>

#include "link/fake_port.h"
#include "link/router_slip_driver.h"
#include "support/manual_clock.h"
#include "support/wx_print.h"

// The driver's decisions, one tick at a time, over a port in memory and with a clock the test
// sets. Over a real pseudo-terminal against the simulator: tests/tools/router_link_test.cpp.

namespace {

// A driver on a clock of its own; `time` moves it.
class ClockedDriver : public RouterSlipDriver {
public:
    // The base class is built before the member `time`, so its constructor may keep the reference
    // to the clock but must not read it.
    explicit ClockedDriver(ByteDevice& port) : RouterSlipDriver(port, time) {}
    ManualClock time;
};

// A router's frame on the line, check byte added.
std::string answerFrame(int sequence, char code, const std::string& payload = "", bool goodCheck = true)
{
    // The check byte is the XOR of all bytes before it. For sequence 1 and 'v' that is 00 ^ BB ^
    // 01 ^ 76 = CC, and the line carries 00 BB 01 76 CC C0. With goodCheck false the inverted
    // byte, 33, is sent instead.
    std::string message = bytes({0x00, 0xBB, sequence, code}) + payload;
    char check = 0;
    for (char c : message)
        check ^= c;
    message += goodCheck ? check : static_cast<char>(~check);
    std::string line;
    // Escaping comes after the check byte is added, because that byte can itself be C0 or DB. An
    // unescaped C0 would end the frame early.
    for (char c : message)
        line += c == '\xC0'   ? std::string("\xDB\xDC")
                : c == '\xDB' ? std::string("\xDB\xDD")
                              : std::string(1, c);
    return line + '\xC0';
}

// Unlike the link fixture's request(), this one takes the sequence from the caller, so that a test
// can build the matching or the mismatching answer.
ConfigMessage request(char code, int sequence)
{
    ConfigMessage message;
    message.setCommand(code);
    message.setSequence(sequence);
    return message;
}

class DriverTest : public testing::Test {
protected:
    // The port is declared before the driver that refers to it, so it is built first and destroyed
    // last.
    FakePort port;
    ClockedDriver driver{port};
};

TEST_F(DriverTest, BeforeAnyRequest)
{
    EXPECT_EQ(driver.getStatus(), RequestStatus::idle);
    EXPECT_FALSE(driver.isComplete());
    // Idle counts as failed although it is not complete, so hasFailed() alone does not tell that a
    // request has ended. Of the states tested here, only waiting and ok are not failures.
    EXPECT_TRUE(driver.hasFailed());
    EXPECT_FALSE(driver.isRunning());
}

TEST_F(DriverTest, SendsTheRequestAsOneFrame)
{
    driver.start();
    EXPECT_TRUE(driver.sendRequest(request('V', 0x12), true, 4000));
    // The check byte is 00 ^ BB ^ 12 ^ 56 = FF, and C0 closes the frame. The bytes are already in
    // the port when sendRequest returns, without a tick.
    EXPECT_EQ(port.written, bytes({0x00, 0xBB, 0x12, 0x56, 0xFF, 0xC0}));
    EXPECT_EQ(driver.getStatus(), RequestStatus::waiting);
    EXPECT_FALSE(driver.isComplete());
    EXPECT_FALSE(driver.hasFailed());
}

TEST_F(DriverTest, AnAnswerWithItsPayload)
{
    driver.start();
    driver.sendRequest(request('V', 0x12), true, 4000);
    // A tick that finds no bytes before the deadline changes nothing.
    driver.Notify();
    EXPECT_EQ(driver.getStatus(), RequestStatus::waiting);
    port.incoming = answerFrame(0x12, 'v', "VQN4 2.1");
    driver.Notify();
    EXPECT_EQ(driver.getStatus(), RequestStatus::ok);
    EXPECT_TRUE(driver.isComplete());
    EXPECT_FALSE(driver.hasFailed());
    wxString version;
    driver.getResponse().getPayloadString(version, 0);
    EXPECT_EQ(version, "VQN4 2.1");
}

TEST_F(DriverTest, TimeoutOnTheFirstTickAfterTheDeadline)
{
    driver.start();
    driver.sendRequest(request('V', 1), true, 4000);
    // The limit is exclusive: 4000 ms after sending the request still waits, and 4001 ms ends it.
    driver.time.advance(4000);
    driver.Notify();
    EXPECT_EQ(driver.getStatus(), RequestStatus::waiting); // at the deadline: not yet
    driver.time.advance(1);
    driver.Notify();
    EXPECT_EQ(driver.getStatus(), RequestStatus::timeout);
    EXPECT_TRUE(driver.isComplete());
    EXPECT_TRUE(driver.hasFailed());
    // The outcome stays, whatever arrives later.
    port.incoming = answerFrame(1, 'v');
    driver.Notify();
    EXPECT_EQ(driver.getStatus(), RequestStatus::timeout);
}

TEST_F(DriverTest, APortThatWentAwayEndsTheRequestAtOnce)
{
    driver.start();
    driver.sendRequest(request('V', 1), true, 4000);
    // A port that is gone cannot bring an answer any more, so the next tick ends the request
    // although no time has passed on the clock.
    port.readError = IoResult::gone; // hung up or unplugged
    driver.Notify();
    EXPECT_EQ(driver.getStatus(), RequestStatus::portGone);
    EXPECT_TRUE(driver.isComplete());
    EXPECT_TRUE(driver.hasFailed());
    EXPECT_EQ(driver.linkFailure().result, IoResult::gone);
}

TEST_F(DriverTest, ARequestThatCannotBeWrittenToAGonePortFailsAtOnce)
{
    driver.start();
    // The failure is found while writing, so the outcome is there when sendRequest returns and no
    // tick is needed.
    port.writeError = IoResult::gone;
    driver.sendRequest(request('V', 1), true, 4000);
    EXPECT_EQ(driver.getStatus(), RequestStatus::portGone);
    EXPECT_EQ(driver.linkFailure().result, IoResult::gone);
}

TEST_F(DriverTest, OtherPortErrorsWaitForTheTimeoutButAreKept)
{
    driver.start();
    driver.sendRequest(request('V', 1), true, 4000);
    // Any error other than a lost port may pass, so it does not end the wait. It is remembered,
    // and after the timeout linkFailure() can still tell what went wrong underneath.
    port.readError = IoResult::ioError;
    driver.Notify();
    EXPECT_EQ(driver.getStatus(), RequestStatus::waiting);
    driver.time.advance(4001);
    driver.Notify();
    EXPECT_EQ(driver.getStatus(), RequestStatus::timeout);
    EXPECT_EQ(driver.linkFailure().result, IoResult::ioError);

    // The next request starts with a clean slate.
    port.readError = IoResult::ok;
    driver.sendRequest(request('S', 2), true, 4000);
    // Sending clears the remembered error at once, before any answer arrives; otherwise the
    // earlier ioError would be blamed on this request.
    EXPECT_FALSE(driver.linkFailure().failed());
    port.incoming = answerFrame(2, 's', bytes({0}) + "A1;6;1");
    driver.Notify();
    EXPECT_EQ(driver.getStatus(), RequestStatus::ok);
    EXPECT_FALSE(driver.linkFailure().failed());
}

TEST_F(DriverTest, AnAnswerAtTheDeadlineStillCounts)
{
    driver.start();
    driver.sendRequest(request('S', 7), true, 4000);
    // The clock stands exactly on the limit, the last moment at which a frame can still be
    // accepted.
    driver.time.advance(4000);
    port.incoming = answerFrame(7, 's', bytes({0}) + "A1;6;1");
    driver.Notify();
    EXPECT_EQ(driver.getStatus(), RequestStatus::ok);
}

TEST_F(DriverTest, TheFirstValidFrameDecidesEvenWhenTheRightOneFollows)
{
    // An answer must carry the request's sequence and its letter in lower case, so 'v' with 0x12
    // is the only match here. Each row breaks one of the two and puts the matching frame right
    // behind it.
    const struct {
        const char* what;
        std::string first;
    } cases[] = {
        {"other sequence", answerFrame(0x11, 'v')},
        {"other code", answerFrame(0x12, 's')},
        {"request code echoed", answerFrame(0x12, 'V')},
        {"unknown code", answerFrame(0x12, 'x')},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        // Each row gets its own port and driver, so the good frame left unread by one row cannot
        // reach the next.
        FakePort line;
        ClockedDriver clocked(line);
        clocked.start();
        clocked.sendRequest(request('V', 0x12), true, 4000);
        line.incoming = row.first + answerFrame(0x12, 'v', "good");
        clocked.Notify();
        EXPECT_EQ(clocked.getStatus(), RequestStatus::badResponse);
        EXPECT_TRUE(clocked.hasFailed());
    }
}

TEST_F(DriverTest, BrokenFramesDoNotEndTheWait)
{
    driver.start();
    driver.sendRequest(request('I', 3), true, 4000);
    // Three frames in a row: one with a wrong check byte, one of two bytes that is too short to be
    // a message, and the good one. Each tick uses up one of them, so the first two leave the
    // status at waiting and the third brings ok.
    port.incoming =
        answerFrame(3, 'i', "x", false) + bytes({0x00, 0xBB, 0xC0}) + answerFrame(3, 'i', bytes({0}));
    driver.Notify();
    EXPECT_EQ(driver.getStatus(), RequestStatus::waiting);
    driver.Notify();
    EXPECT_EQ(driver.getStatus(), RequestStatus::waiting);
    driver.Notify();
    EXPECT_EQ(driver.getStatus(), RequestStatus::ok);
}

TEST_F(DriverTest, OneFrameATick)
{
    driver.start();
    driver.sendRequest(request('V', 1), true, 4000);
    const std::string second = answerFrame(2, 's');
    port.incoming = answerFrame(1, 'v') + second;
    driver.Notify();
    // The driver must not read past the end of the first frame; what follows stays in the port for
    // the next tick.
    EXPECT_EQ(port.incoming, second);
}

TEST_F(DriverTest, AFrameWhileNothingIsAwaitedIsUsedUp)
{
    driver.start();
    driver.sendRequest(request('V', 1), true, 4000);
    port.incoming = answerFrame(1, 'v');
    driver.Notify();
    ASSERT_EQ(driver.getStatus(), RequestStatus::ok);
    // A stray frame is read and dropped while nothing is awaited. Left in the port, it would be
    // the first frame seen by the next request and turn it into a bad answer.
    port.incoming = answerFrame(9, 'x');
    driver.Notify();
    EXPECT_TRUE(port.incoming.empty());
    EXPECT_EQ(driver.getStatus(), RequestStatus::ok);

    driver.sendRequest(request('S', 2), true, 4000);
    driver.Notify();
    EXPECT_EQ(driver.getStatus(), RequestStatus::waiting);
}

// The answer stays as it was judged until the next request, whatever the ticks before its owner
// reads it find: nothing at all, or a frame nobody awaits.
TEST_F(DriverTest, TheAnswerJudgedStaysUntilTheNextRequest)
{
    driver.start();
    driver.sendRequest(request('V', 1), true, 4000);
    port.incoming = answerFrame(1, 'v', "VQN4 2.1");
    driver.Notify();
    ASSERT_EQ(driver.getStatus(), RequestStatus::ok);
    // The empty entries are ticks without input and the middle one is a foreign frame. None of
    // them may overwrite the stored answer, which its owner may read only several ticks later.
    for (const std::string& later : {std::string(), answerFrame(9, 'x'), std::string()}) {
        port.incoming = later;
        driver.Notify();
        EXPECT_EQ(driver.getStatus(), RequestStatus::ok);
        const ConfigMessage answer = driver.getResponse();
        EXPECT_TRUE(answer.isValid());
        EXPECT_EQ(answer.getSequence(), 1);
        EXPECT_EQ(answer.getCommand(), 'v');
        wxString version;
        answer.getPayloadString(version, 0);
        EXPECT_EQ(version, "VQN4 2.1");
    }
}

TEST_F(DriverTest, StoppedTakesNothingAndStartPicksUpWhatWaited)
{
    driver.start();
    driver.sendRequest(request('V', 1), true, 4000);
    driver.stop();
    EXPECT_FALSE(driver.isRunning());
    port.incoming = answerFrame(1, 'v');
    // While the driver is stopped a tick returns without touching the port, so the frame is kept
    // and the request stays open for the next start.
    driver.Notify();
    EXPECT_EQ(driver.getStatus(), RequestStatus::waiting);
    EXPECT_FALSE(port.incoming.empty());
    driver.start();
    driver.Notify();
    EXPECT_EQ(driver.getStatus(), RequestStatus::ok);
}

TEST_F(DriverTest, APartialFrameFromAnEarlierRunSpoilsTheNextFrame)
{
    driver.start();
    driver.sendRequest(request('V', 1), true, 4000);
    // These three bytes have no end mark, so the tick takes them from the port and keeps them as
    // the start of a frame. Neither stop() nor start() nor a new request throws them away.
    port.incoming = bytes({0x00, 0xBB, 0x01}); // the rest never came
    driver.Notify();
    driver.stop();

    driver.start();
    driver.sendRequest(request('V', 2), true, 4000);
    // An intact frame XORs to 0 with its check byte, but the leftover 00 BB 01 adds BA, so the
    // joined frame fails the check. Its end mark clears the leftovers, and the second copy is read
    // normally.
    port.incoming = answerFrame(2, 'v') + answerFrame(2, 'v');
    driver.Notify(); // old bytes + the first answer: one frame, rejected by its check byte
    EXPECT_EQ(driver.getStatus(), RequestStatus::waiting);
    driver.Notify();
    EXPECT_EQ(driver.getStatus(), RequestStatus::ok);
}

TEST_F(DriverTest, ANewRequestClearsTheOldAnswer)
{
    driver.start();
    driver.sendRequest(request('V', 1), true, 4000);
    port.incoming = answerFrame(1, 'v', "old");
    driver.Notify();
    driver.sendRequest(request('V', 2), true, 4000);
    EXPECT_EQ(driver.getStatus(), RequestStatus::waiting);
    // The old answer is gone as soon as the new request is sent, so nobody can take "old" for the
    // reply to sequence 2.
    EXPECT_FALSE(driver.getResponse().isValid());
    EXPECT_EQ(driver.getResponse().getPayloadLength(), 0);
}

TEST_F(DriverTest, NoAnswerExpectedLeavesTheStatus)
{
    driver.start();
    driver.sendRequest(request('B', 1), false, 4000);
    // Without an expected answer no wait begins, and the status keeps its earlier value, here
    // idle. The frame is still written: four header bytes, the check byte F8 and the end mark make
    // 6.
    EXPECT_EQ(driver.getStatus(), RequestStatus::idle);
    EXPECT_EQ(port.written.size(), 6u);
}

TEST_F(DriverTest, TheRequestKeptIsTheOneSent)
{
    driver.start();
    ConfigMessage message = request('I', 0x40);
    message.appendString("\\vqn4.cfg");
    driver.sendRequest(message, true, 4000);
    port.incoming = answerFrame(0x40, 'i', bytes({1, 0, 0, 0, 0, 0, 0}));
    driver.Notify();
    EXPECT_EQ(driver.getStatus(), RequestStatus::ok);
    // The driver judges an answer by its sequence and letter only. A flags byte of 1 still gives
    // ok, and what it means is left to the caller.
    EXPECT_EQ(driver.getResponse().getFlags(), 1);
}

TEST(RouterSlipDriver, NeverClosesThePort)
{
    FakePort port;
    {
        // The inner block ends the driver's life before the check, so its destructor is covered as
        // well as stop(). Whoever opened the port has to close it.
        RouterSlipDriver driver(port);
        driver.start();
        driver.stop();
    }
    EXPECT_TRUE(port.open);
}

} // namespace
