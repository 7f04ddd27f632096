/*
 * Runs the read procedure from start to end against a simulated router and checks what the user
 * sees, what goes over the line and what lands in the configuration pool. A test calls
 * setUpRouter() first, then store() to place the router's file, then run(), which returns once the
 * window closes or the run fails. Faults given to the router produce the failures, most of them
 * listed in one table that a single parameterized test walks through. Tests that must act in the
 * middle of a read start the procedure themselves and wait on the router's request log instead.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/mstream.h>

#include "config/config_file.h"
#include "config/config_schema.h"
#include "device/procedure_harness.h"
#include "device/read_procedure.h"
#include "support/config_bytes.h"
#include "support/event_loop.h"
#include "support/wx_print.h"

namespace {

// A stored meta-configuration of exactly `size` bytes (padded with a comment line).
std::string storedConfiguration(size_t size, const wxString& description = "read back")
{
    ConfigurationPool pool;
    buildConfigurationPool(pool);
    resetToDefaults(pool, false);
    // Differs from the 6 channels in identity(), so a test can tell the stored file's value from
    // the one the device reports.
    setPoolInt(pool, ConfigKey::ChannelCount, 1);
    updateActiveItems(pool);
    setPoolText(pool, ConfigKey::Description, description);
    std::string text = savedConfigurationBytes(pool);
    // The padding line costs three characters besides its dashes: the semicolon and the line end.
    // Were the text 900 bytes long, a size of 1200 would need 297 dashes, as 1 + 297 + 2 = 300. A
    // size too small to pad, such as 0, returns the text as it is, so a caller that depends on the
    // exact size has to check it.
    if (size > text.size() + 3)
        text = ";" + std::string(size - text.size() - 3, '-') + "\r\n" + text;
    return text;
}

RouterIdentity identity()
{
    RouterIdentity id;
    id.firmwareVersion = "VQN4 2.1.7";
    id.serialNumber = "A1234";
    id.channels = 6;
    id.platformVersion = 2;
    return id;
}

class ReadProcedureTest : public testing::Test {
protected:
    // Called by the test rather than from SetUp(), because faults and identity differ from test to
    // test. It must come before store() and run(), which use the rig and the procedure made here.
    void setUpRouter(std::vector<std::string> faults = {}, RouterIdentity id = identity())
    {
        rig = std::make_unique<SimulatedRouterRig>(id, std::move(faults));
        buildConfigurationPool(pool);
        resetToDefaults(pool, false);
        procedure = std::make_unique<ReadProcedure>(rig->port, pool, view, rig->clock);
    }

    // The name matches the one the procedure asks for in its "I" and "G" requests.
    void store(const std::string& bytes) { writeFileBytes(rig->file("mconfig.mtb"), bytes); }

    // Starts a run and waits until the procedure closes its window or fails.
    void run()
    {
        // Cleared so that a second run on the same view does not end its wait at once on the flag
        // left by the first.
        view.ended = false;
        procedure->start();
        // Both conditions are needed: a failed run leaves its window open and never sets
        // view.ended.
        ASSERT_TRUE(rig->runUntil([&] { return view.ended || procedure->hasFailed(); }, 15000));
    }

    // The procedure is declared last so that it is destroyed first, while the port, clock, pool
    // and view it was given still exist.
    std::unique_ptr<SimulatedRouterRig> rig;
    ConfigurationPool pool;
    RecordingView view;
    std::unique_ptr<ReadProcedure> procedure;
};

TEST_F(ReadProcedureTest, ReadsAStoredConfigurationPieceByPiece)
{
    setUpRouter();
    const std::string stored = storedConfiguration(1200);
    ASSERT_EQ(stored.size(), 1200u);
    store(stored);
    run();

    EXPECT_TRUE(view.ended);
    EXPECT_EQ(view.endResult, 1);
    // The last three values fit pieces of 512, 512 and 176 bytes spread over the range from 15 to
    // 100: in whole numbers 15 + 85 * 512 / 1200 is 51, and 1024 bytes give 87.
    EXPECT_EQ(view.gauge, (std::vector<int>{0, 5, 10, 15, 51, 87, 100}));
    EXPECT_TRUE(view.deviceErrors.empty());
    EXPECT_FALSE(procedure->configNotRead());
    EXPECT_FALSE(procedure->itemsInError());
    EXPECT_EQ(procedure->firmwareVersion(), "VQN4 2.1.7");
    EXPECT_EQ(procedure->serialNumber(), "A1234");
    EXPECT_EQ(procedure->channelCount(), 6);
    EXPECT_EQ(poolText(pool, ConfigKey::Description), "read back");
    // The 1 comes from the stored file and the 6 above from the device's information; reading the
    // file must not mix the two.
    EXPECT_EQ(poolInt(pool, ConfigKey::ChannelCount), 1);
    EXPECT_FALSE(rig->port.isOpen());

    // The whole list is compared, so a repeated or extra request fails too. The first "G" carries
    // the file name and flags=01; the following ones carry flags=02 and no name.
    EXPECT_EQ(rig->requests(), (std::vector<std::string>{
                                   "V", "S", "I \"\\mconfig.mtb\"", "G flags=01 \"\\mconfig.mtb\"", "G flags=02",
                                   "G flags=02"}));
    // The comparison stops at "written on", leaving the rest of that line unchecked.
    EXPECT_TRUE(view.log.StartsWith("Opening Port " + wxString(rig->simulator->portPath()) +
                                    "\nPort opened\nFirmware Version : VQN4 2.1.7\nSerial Number : A1234\n"
                                    "Configuration (1200 bytes) written on "))
        << view.log;
    EXPECT_TRUE(view.log.EndsWith("\n"));
}

// A size of zero is the edge case for progress reckoned as a share of the size. The gauge must
// still finish at 100, and an empty file counts as read.
TEST_F(ReadProcedureTest, EmptyStoredFileCompletesAtFullProgress)
{
    setUpRouter();
    store("");
    run();
    EXPECT_EQ(view.endResult, 1);
    EXPECT_EQ(view.gauge.back(), 100);
    EXPECT_FALSE(procedure->configNotRead());
}

TEST_F(ReadProcedureTest, LinesInErrorAreReportedNotFailed)
{
    setUpRouter();
    // Size 0 asks for no padding. The one appended line is the sole source of the single error
    // expected below; the run still ends with result 1.
    store(storedConfiguration(0) + "Parity0=none\r\n");
    run();
    EXPECT_EQ(view.endResult, 1);
    EXPECT_FALSE(procedure->configNotRead());
    EXPECT_TRUE(procedure->itemsInError());
    EXPECT_EQ(pool.getErrors().size(), 1u);
}

constexpr DeviceProcedure::Result kFailed = DeviceProcedure::Result::failed;
constexpr DeviceProcedure::Result kExited = DeviceProcedure::Result::exited;

// One way a read can fail. A fault starts with the code of the request it hits, and "#2" after the
// code picks the second such request of the router's life. An empty list leaves the failure to the
// status byte.
struct FailureCase {
    const char* name;
    std::vector<std::string> faults;
    int status; // status byte of the router's identity
    int deviceError;
    const char* logLine;
    DeviceProcedure::Result result;
};

// Test lists show the row by its name, not its bytes.
void PrintTo(const FailureCase& row, std::ostream* out)
{
    *out << row.name;
}

class ReadFailureTest : public ReadProcedureTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(ReadFailureTest, ShowsItsDeviceErrorThenItsLogLine)
{
    const FailureCase& c = GetParam();
    RouterIdentity id = identity();
    id.status = c.status;
    setUpRouter(c.faults, id);
    // Long enough to need a second "G" request, without which the rows with a "G#2" fault would
    // never meet it.
    store(storedConfiguration(700));
    run();

    EXPECT_EQ(procedure->result(), c.result);
    EXPECT_EQ(view.deviceErrors, std::vector<int>{c.deviceError});
    ASSERT_GE(view.events.size(), 2u);
    // Checking the last two events fixes their order and also shows that nothing, such as a cause
    // line, is logged after the failure.
    EXPECT_EQ(view.events[view.events.size() - 2], wxString::Format("#%d", c.deviceError));
    EXPECT_EQ(view.events.back(), c.logLine);
    EXPECT_EQ(view.logTexts.back().second, LogSeverity::failure);
    EXPECT_TRUE(procedure->configNotRead());
    EXPECT_FALSE(rig->port.isOpen());
    EXPECT_EQ(view.retryEnabled, true);
    // The two endings differ in what the user is left with: a failed run keeps the window open and
    // sets the gauge back to 0, while an exited one closes the window with result 0.
    if (c.result == kFailed) {
        EXPECT_FALSE(view.ended) << "a failed read stays open with its log";
        EXPECT_EQ(view.gauge.back(), 0);
    } else {
        EXPECT_TRUE(view.ended);
        EXPECT_EQ(view.endResult, 0);
    }
}

// Rows follow the order of the requests, except the last. A missing file is the one failure that
// exits, and it wins over an invalid one: flags=3 reports error 5, not 7. Log lines are compared
// exactly, with their leading spaces and missing line ends. Some say "Timeout" although the router
// did answer, with a wrong code or sequence number. The last row gets no answer at all and relies
// on runUntil() to move the clock.
const FailureCase kFailures[] = {
    {"VersionWrongSequence", {"V:wrong-seq"}, 0, 3, "**FAILED** : Could not read device version!\n", kFailed},
    {"InfoTooShort", {"S:short=1"}, 0, 4, "**FAILED** : Could not read device information!\n", kFailed},
    {"InfoWrongCode", {"S:wrong-code"}, 0, 4, "**FAILED** : Could not read device information!\n", kFailed},
    {"InfoStatusNotZero", {}, 1, 1, " **FAILED** : The device information returned is invalid.", kFailed},
    {"InfoCountNotANumber", {"S:text=A123;six;2"}, 0, 2,
     " **FAILED** : The device information returned is invalid (bad format).", kFailed},
    {"InfoSerialEmpty", {"S:text=;6;2"}, 0, 2, " **FAILED** : The device information returned is invalid (bad format).",
     kFailed},
    {"InfoPlatformMissing", {"S:text=A123;6"}, 0, 2,
     " **FAILED** : The device information returned is invalid (bad format).", kFailed},
    {"AttributesWrongCode", {"I:wrong-code"}, 0, 4, "**FAILED** : Timeout while fetching configuration attributes\n",
     kFailed},
    {"FileMissing", {"I:missing"}, 0, 5, "**FAILED** : Config file missing\n", kExited},
    {"FileMissingAndInvalid", {"I:flags=3"}, 0, 5, "**FAILED** : Config file missing\n", kExited},
    {"FileInvalid", {"I:invalid"}, 0, 7, "**FAILED** : Config file is not really a valid file\n", kFailed},
    {"PieceWrongSequence", {"G#2:wrong-seq"}, 0, 4, "**FAILED** : Timeout while fetching configuration\n", kFailed},
    {"PieceBadAnswerFirst", {"G#1:stale-first"}, 0, 4, "**FAILED** : Timeout while fetching configuration\n", kFailed},
    {"PieceReadError", {"G#2:read-error"}, 0, 6, "**FAILED** : An error occured while fetching configuration\n", kFailed},
    {"CrcDiffers", {"I:bad-crc"}, 0, 8, "**FAILED** : Configuration data failed CRC check.\n", kFailed},
    {"VersionNeverAnswered", {"V:no-answer"}, 0, 3, "**FAILED** : Could not read device version!\n", kFailed},
};

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Rows, ReadFailureTest, testing::ValuesIn(kFailures),
                         [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(ReadProcedureTest, PortThatCannotBeOpenedIsReportedInABox)
{
    setUpRouter();
    // Replaces the path set by the rig while its router keeps running, so the empty request list
    // at the end shows that nothing reached it.
    rig->port.configurePort("/dev/vqn4-no-such-port", routerLinkSettings());
    run();
    EXPECT_TRUE(procedure->hasFailed());
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0].caption, "Can't Serial Port");
    EXPECT_EQ(view.messages[0].text, "Can't open the serial port\nThe port may be in use by another application.");
    EXPECT_EQ(view.messages[0].kind, BoxKind::error);
    // The box stays as it always was; the log's last line tells the real cause.
    EXPECT_TRUE(view.log.StartsWith("Opening Port /dev/vqn4-no-such-port\n**FAILED** : Could not open serial port\n"
                                    "Cause : /dev/vqn4-no-such-port is not present: unplugged, or a different name? "))
        << view.log;
    EXPECT_TRUE(view.log.EndsWith(".\n")) << view.log;
    EXPECT_TRUE(rig->requests().empty());
}

TEST_F(ReadProcedureTest, APortThatGoesAwayMidReadEndsTheRunWithItsCause)
{
    setUpRouter({"G#2:no-answer"});
    store(storedConfiguration(1200));
    // Taken while the router is still running, since the wait below stops it.
    const wxString port = wxString::FromUTF8(rig->simulator->portPath());
    procedure->start();
    // The condition is also the trigger: two "G" requests mean the first piece has come and the
    // second is awaited. runUntil() moves the clock and then calls this condition in the same
    // poll, so the router can be gone before the procedure's next tick notices the deadline.
    ASSERT_TRUE(rig->runUntil(
        [&] {
            const std::vector<std::string> requests = rig->requests();
            if (std::count_if(requests.begin(), requests.end(), [](const std::string& r) { return r[0] == 'G'; }) >= 2)
                rig->simulator->stop();
            return procedure->hasFailed();
        },
        15000));
    ASSERT_GE(view.events.size(), 3u);
    EXPECT_EQ(std::vector<wxString>(view.events.end() - 3, view.events.end()),
              (std::vector<wxString>{"#4", "**FAILED** : Timeout while fetching configuration\n",
                                     "Cause : " + port + " went away: unplugged, or closed at the other end.\n"}));
    ASSERT_GE(view.logTexts.size(), 2u);
    EXPECT_EQ(view.logTexts[view.logTexts.size() - 2].second, LogSeverity::failure);
    // The cause has a severity of its own and follows the failure line, so here the failure is the
    // last entry but one.
    EXPECT_EQ(view.logTexts.back().second, LogSeverity::cause);
    EXPECT_TRUE(procedure->configNotRead());
}

TEST_F(ReadProcedureTest, ExitWhileAPieceIsAwaitedClosesEverything)
{
    setUpRouter({"G#2:delay=200"});
    store(storedConfiguration(1200));
    procedure->start();
    // Five requests are "V", "S", "I" and two "G"s. The fifth answer is held back for 200 ms,
    // which leaves time to stop while it is awaited.
    ASSERT_TRUE(rig->runUntil([&] { return rig->requests().size() == 5; }, 5000));
    EXPECT_TRUE(procedure->awaitsAnswer());

    procedure->stop();
    EXPECT_TRUE(view.ended);
    EXPECT_EQ(view.endResult, 0);
    EXPECT_FALSE(rig->port.isOpen());
    EXPECT_FALSE(procedure->isTicking());
    // The late answer reaches a closed port, and the clock runs far past the request's deadline.
    ASSERT_TRUE(runEventLoopUntil([&] { return rig->answeredCount() == 5; }, 5000));
    // Moved by hand because a delayed answer is not an unanswered one, so the harness would leave
    // the clock alone. A tick still scheduled would now find its deadline passed and turn the
    // result into a failure.
    rig->clock.advance(ReadProcedure::kAttributesTimeoutMs + 1);
    runEventLoopFor(0);
    EXPECT_EQ(procedure->result(), DeviceProcedure::Result::exited) << "no tick runs after Exit";
    EXPECT_EQ(rig->requests().size(), 5u);
    EXPECT_TRUE(procedure->configNotRead());
}

TEST_F(ReadProcedureTest, RetryStartsAFreshRun)
{
    // The fault hits the first "V" request alone, so the second run on the same router meets none.
    setUpRouter({"V#1:wrong-seq"});
    store(storedConfiguration(600));
    run();
    ASSERT_TRUE(procedure->hasFailed());
    EXPECT_TRUE(view.retryEnabled);

    run();
    EXPECT_EQ(view.endResult, 1);
    EXPECT_FALSE(view.retryEnabled) << "Retry stays disabled after a completed run";
    // Starting again clears view.log, whereas events and logTexts still hold the first run's
    // entries and would not do for this check.
    EXPECT_EQ(view.log.Find("FAILED"), wxNOT_FOUND) << "the log starts again";
    EXPECT_FALSE(procedure->configNotRead());
    EXPECT_EQ(poolText(pool, ConfigKey::Description), "read back");
}

} // namespace
