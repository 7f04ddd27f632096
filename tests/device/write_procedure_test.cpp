/*
 * Checks the write procedure request by request against a simulated router. It sends three blocks
 * under temporary names, has each verified, and then moves them to their final names, so a failure
 * before the moves leaves the router's old files as they were. The fixture's setUp builds the rig,
 * pool and procedure with chosen faults and sizes, run drives the procedure to its end or failure,
 * and a recording view keeps what the user would see. The last test puts two procedures in one
 * event loop.
 */
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "common/app_globals.h"
#include "config/config_schema.h"
#include "device/procedure_harness.h"
#include "device/write_procedure.h"
#include "support/event_loop.h"
#include "support/temp_dir.h"
#include "support/wx_print.h"

namespace {

// The pattern repeats every 61 bytes, because 7 and 61 share no factor. A data piece holds up to
// 511 bytes, and 511 % 61 is 23, so the second piece starts at another point of the pattern and a
// swapped or lost piece shows in the comparison.
std::string filler(size_t size, char seed)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(seed + i * 7 % 61);
    return bytes;
}

// Six channels match the default configuration, so the channel check passes unless a test asks for
// another count.
RouterIdentity identity(int channels = 6)
{
    RouterIdentity id;
    id.serialNumber = "A1234";
    id.channels = channels;
    return id;
}

class WriteProcedureTest : public testing::Test {
protected:
    void TearDown() override { engineeringMode = false; }

    // Not GoogleTest's SetUp: a test calls it itself, with its own faults, identity and block
    // sizes, and may call it again. The rig, the blocks and the procedure are then replaced, but
    // the recording view is kept.
    void setUp(std::vector<std::string> faults = {}, RouterIdentity id = identity(), size_t metaSize = 600,
               size_t routerSize = 100, size_t scriptSize = 50)
    {
        rig = std::make_unique<SimulatedRouterRig>(id, std::move(faults));
        buildConfigurationPool(pool);
        resetToDefaults(pool, false);
        setPoolText(pool, ConfigKey::Serial, "A1234");
        meta = filler(metaSize, 'm');
        router = filler(routerSize, 'r');
        script = filler(scriptSize, 's');
        // The procedure gets plain pointers and lengths. The strings are fixture members declared
        // before it, so they outlive it.
        procedure = std::make_unique<WriteProcedure>(rig->port, pool, view, meta.data(), long(meta.size()),
                                                     router.data(), long(router.size()), script.data(),
                                                     long(script.size()), rig->clock);
    }

    // Clearing ended makes a second run wait for its own end. It also relies on start() clearing
    // an earlier failure, or the wait would be over at once.
    void run()
    {
        view.ended = false;
        procedure->start();
        ASSERT_TRUE(rig->runUntil([&] { return view.ended || procedure->hasFailed(); }, 20000));
    }

    // The router's files under their final names before the run, so that a failure can be seen
    // to leave them alone.
    void storeOldFiles()
    {
        // Each file gets its own text, such as "old vqn4.cfg", so that a mixed-up file would be
        // noticed as well.
        for (const char* name : {"mconfig.mtb", "vqn4.cfg", "vqn4.bat"})
            writeFileBytes(rig->file(name), std::string("old ") + name);
    }

    // Makes sense only after storeOldFiles, whose texts it expects to find again.
    bool oldFilesUntouched() const
    {
        for (const char* name : {"mconfig.mtb", "vqn4.cfg", "vqn4.bat"})
            if (readFileBytes(rig->file(name)) != std::string("old ") + name)
                return false;
        return true;
    }

    // Declared first, so it is destroyed last, after the procedure that uses its port and clock.
    std::unique_ptr<SimulatedRouterRig> rig;
    ConfigurationPool pool;
    RecordingView view;
    std::string meta, router, script;
    std::unique_ptr<WriteProcedure> procedure;
};

// The reference run without faults, with blocks of 600, 100 and 50 bytes. The old files are stored
// first, so the moves have something to replace.
TEST_F(WriteProcedureTest, FilesLandUnderTheirFinalNamesOnlyAfterAllAreVerified)
{
    setUp();
    storeOldFiles();
    run();

    EXPECT_TRUE(view.ended);
    EXPECT_EQ(view.endResult, 0);
    EXPECT_TRUE(view.deviceErrors.empty());
    EXPECT_EQ(readFileBytes(rig->file("mconfig.mtb")), meta);
    EXPECT_EQ(readFileBytes(rig->file("vqn4.cfg")), router);
    EXPECT_EQ(readFileBytes(rig->file("vqn4.bat")), script);
    // V and S bring 2 each, each check of a file 5 and each move 2; the remaining 75 are shared
    // out by bytes. Of 750 bytes the first 511 bring 75 * 511 / 750 = 51.1, from 4 to 55, and the
    // next 89 lead to 64. An opening piece adds nothing, hence the repeated 4, 69 and 84.
    EXPECT_EQ(view.gauge, (std::vector<int>{0, 2, 4, 4, 55, 64, 69, 69, 79, 84, 84, 89, 94, 96, 98, 100}));
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0].caption, "Write Complete");
    EXPECT_EQ(view.messages[0].text,
              "Configuration successfully written.\nRemove configuration cable and re-power to activate.");
    EXPECT_EQ(view.messages[0].kind, BoxKind::completion);
    EXPECT_FALSE(rig->port.isOpen());
    EXPECT_TRUE(view.exitEnabled);
    EXPECT_FALSE(view.retryEnabled);
    for (const auto& [text, severity] : view.logTexts)
        EXPECT_EQ(severity, LogSeverity::info) << text;

    // Flag 01 opens a file by name, 02 marks data with more to follow and 00 the last data: 600
    // bytes go as 511 and 89. The whole list is compared, so a move sent before the third file's
    // check would fail.
    const std::vector<std::string> expected = {
        "V", "S",
        "P flags=01 \"\\tmpWrite.1\"", "P flags=02 +511 bytes", "P flags=00 +89 bytes", "I \"\\tmpWrite.1\"",
        "P flags=01 \"\\tmpWrite.2\"", "P flags=00 +100 bytes", "I \"\\tmpWrite.2\"",
        "P flags=01 \"\\tmpWrite.3\"", "P flags=00 +50 bytes", "I \"\\tmpWrite.3\"",
        "M flags=00 \"\\tmpWrite.1\" \"\\mconfig.mtb\"", "M flags=00 \"\\tmpWrite.2\" \"\\vqn4.cfg\"",
        "M flags=00 \"\\tmpWrite.3\" \"\\vqn4.bat\"",
    };
    EXPECT_EQ(rig->requests(), expected);
}

// The sizes lie on both sides of the piece limit. 511 bytes fit one piece, flagged as the last;
// 512 need a second piece for 1 byte; an empty file is opened and checked with no data piece
// between.
TEST_F(WriteProcedureTest, PieceFlagsTellWhetherMoreOfTheFileFollows)
{
    const struct {
        size_t size;
        std::vector<std::string> pieces;
    } cases[] = {
        {511, {"P flags=01 \"\\tmpWrite.1\"", "P flags=00 +511 bytes", "I \"\\tmpWrite.1\""}},
        {512, {"P flags=01 \"\\tmpWrite.1\"", "P flags=02 +511 bytes", "P flags=00 +1 bytes", "I \"\\tmpWrite.1\""}},
        {0, {"P flags=01 \"\\tmpWrite.1\"", "I \"\\tmpWrite.1\""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        setUp({}, identity(), c.size);
        run();
        ASSERT_TRUE(view.ended);
        const std::vector<std::string> requests = rig->requests();
        // Skips V and S, then takes as many requests as the row lists. The ASSERT above guarantees
        // a finished run, so the list is long enough.
        const std::vector<std::string> first(requests.begin() + 2, requests.begin() + 2 + c.pieces.size());
        EXPECT_EQ(first, c.pieces);
        EXPECT_EQ(readFileBytes(rig->file("mconfig.mtb")), meta);
        // The procedure goes before the next setUp replaces the rig whose port and clock it was
        // given.
        procedure.reset();
    }
}

// One way for the write to fail. The trouble comes from a simulator fault, from the identity's
// status or from its channel count; the other fields say what the user must see.
struct FailureCase {
    const char* name;
    std::vector<std::string> faults;
    int status;
    // The router's count; the configuration keeps its 6, so 4 here makes the two differ.
    int channels;
    int deviceError;
    const char* logLine;
    // True when the failure comes before the first move, and the old files must therefore still be
    // in place.
    bool beforeMoves;
};

// Test lists show the row by its name, not its bytes.
void PrintTo(const FailureCase& row, std::ostream* out)
{
    *out << row.name;
}

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface and the same helpers serve both kinds of test.
class WriteFailureTest : public WriteProcedureTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(WriteFailureTest, ShowsItsDeviceErrorThenItsLogLineAndKeepsTheOldFiles)
{
    const FailureCase& c = GetParam();
    RouterIdentity id = identity(c.channels);
    id.status = c.status;
    setUp(c.faults, id);
    storeOldFiles();
    run();

    EXPECT_TRUE(procedure->hasFailed());
    EXPECT_FALSE(view.ended);
    EXPECT_EQ(view.deviceErrors, std::vector<int>{c.deviceError});
    // Guards the two lookups from the end of the list below.
    ASSERT_GE(view.events.size(), 2u);
    // The view records a device error as "#" and its number. It must come right before the log
    // line, which is the last event of all.
    EXPECT_EQ(view.events[view.events.size() - 2], wxString::Format("#%d", c.deviceError));
    EXPECT_EQ(view.events.back(), c.logLine);
    EXPECT_EQ(view.logTexts.back().second, LogSeverity::failure);
    EXPECT_EQ(view.gauge.back(), 0);
    EXPECT_TRUE(view.exitEnabled);
    EXPECT_TRUE(view.retryEnabled);
    EXPECT_FALSE(rig->port.isOpen());
    // In both move rows mconfig.mtb is already new: with M#1:wrong-seq the router did the move and
    // only its answer was refused, with M#2:io-error the first move had succeeded.
    if (c.beforeMoves)
        EXPECT_TRUE(oldFilesUntouched());
    else
        EXPECT_EQ(readFileBytes(rig->file("mconfig.mtb")), meta) << "moves before the failure stay done";
}

// The number after # counts requests of that letter across files. P#3 is the 89-byte end of the
// first file, P#5 the data of the second, I#3 the check of the third. Timeouts share device error
// 4 and differ in their log line, while I/O errors share the line and differ in the number, 11 for
// a piece and 13 for a move.
const FailureCase kFailures[] = {
    {"VersionWrongCode", {"V:wrong-code"}, 0, 6, 3, "**FAILED** : Could not read device version!\n", true},
    {"InfoTooShort", {"S:short=1"}, 0, 6, 4, "**FAILED** : Could not read device information!\n", true},
    {"InfoStatusNotZero", {}, 2, 6, 1, " **FAILED** : The device information returned is invalid.", true},
    {"InfoMinusOneChannels", {"S:text=A1234;-1;2"}, 0, 6, 2,
     " **FAILED** : The device information returned is invalid (bad format).", true},
    {"ChannelCountDiffers", {}, 0, 4, 10, "**FAILED** : Device has 4 channels and configuration has 6.\n", true},
    {"PieceWrongSequence", {"P#3:wrong-seq"}, 0, 6, 4, "**FAILED** : Timeout while sending configuration\n", true},
    {"PieceEmptyAnswer", {"P#5:empty"}, 0, 6, 4, "**FAILED** : Timeout while sending configuration\n", true},
    {"PieceIoError", {"P#2:io-error"}, 0, 6, 11, "**FAILED** : An I/O error occurred while completing write.\n", true},
    {"VerifyEmptyAnswer", {"I#2:empty"}, 0, 6, 4, "**FAILED** : Timeout while verifying transfer.\n", true},
    {"VerifyCrcDiffers", {"I#3:bad-crc"}, 0, 6, 12, "**FAILED** : Config data is corrupted in non-volatile memory\n",
     true},
    {"MoveWrongSequence", {"M#1:wrong-seq"}, 0, 6, 4, "**FAILED** : Timeout while completing transfer.\n", false},
    {"MoveIoError", {"M#2:io-error"}, 0, 6, 13, "**FAILED** : An I/O error occurred while completing write.\n", false},
};

// The row's name becomes part of the test's name, so it must be unique and hold letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Rows, WriteFailureTest, testing::ValuesIn(kFailures),
                         [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(WriteProcedureTest, SerialMismatchAsksBeforeWriting)
{
    setUp();
    storeOldFiles();
    // Changed after setUp, which gives the pool the router's own serial number.
    setPoolText(pool, ConfigKey::Serial, "B999");
    view.answers = {wxNO};
    run();
    EXPECT_TRUE(procedure->hasFailed());
    // A refusal ends the run as failed, but it is the user's choice: neither a message box nor a
    // device error may appear.
    EXPECT_TRUE(view.messages.empty());
    ASSERT_EQ(view.questions.size(), 1u);
    EXPECT_EQ(view.questions[0].question, Question::serialMismatch);
    EXPECT_EQ(view.questions[0].caption, "Serial Number Mismatch");
    EXPECT_EQ(view.questions[0].text, "The configuration about to be written is not originally from this device.\n"
                                      "Do you still wish to write the configuration?");
    EXPECT_TRUE(view.deviceErrors.empty());
    EXPECT_TRUE(view.log.EndsWith("Serial Number : A1234\n")) << "a refusal adds no log line";
    EXPECT_TRUE(oldFilesUntouched());

    // The same procedure runs again with the other answer, so this also shows that a refused write
    // can be repeated.
    view.answers = {wxYES};
    run();
    EXPECT_TRUE(view.ended);
    const auto warning = std::make_pair(wxString("WARNING : Writing configuration from different device (serial B999)\n"),
                                        LogSeverity::warning);
    // Looked up with its severity, so the text logged as plain information would not pass.
    EXPECT_NE(std::find(view.logTexts.begin(), view.logTexts.end(), warning), view.logTexts.end()) << view.log;
    EXPECT_EQ(readFileBytes(rig->file("vqn4.cfg")), router);
}

TEST_F(WriteProcedureTest, ExitIsDisabledWhileFilesAreSent)
{
    setUp({"P#2:no-answer"});
    procedure->start();
    ASSERT_TRUE(runEventLoopUntil([&] { return rig->unansweredCount() == 1; }, 5000));
    // V, S, the opening piece and the data piece that gets no answer.
    EXPECT_EQ(rig->requests().size(), 4u);
    EXPECT_FALSE(view.exitEnabled);
    EXPECT_TRUE(procedure->isTransferring());
    // The unanswered piece times out: the run ends, and Exit is back.
    ASSERT_TRUE(rig->runUntil([&] { return procedure->hasFailed(); }));
    EXPECT_TRUE(view.exitEnabled);
    EXPECT_FALSE(procedure->isTransferring());
}

// The fault hits the third check ever made, and the second run's checks are the fourth to sixth,
// so that run goes through.
TEST_F(WriteProcedureTest, RetryResendsEveryFile)
{
    setUp({"I#3:bad-crc"});
    run();
    ASSERT_TRUE(procedure->hasFailed());
    // The rig's list runs on across runs; this marks where the second one begins.
    const size_t firstRun = rig->requests().size();

    run();
    EXPECT_TRUE(view.ended);
    const std::vector<std::string> requests = rig->requests();
    const std::vector<std::string> second(requests.begin() + firstRun, requests.end());
    // All 15 requests of a full write, not just the third file that failed its check.
    EXPECT_EQ(second.size(), 15u);
    EXPECT_EQ(second.front(), "V");
    EXPECT_EQ(second[2], "P flags=01 \"\\tmpWrite.1\"");
    EXPECT_EQ(readFileBytes(rig->file("vqn4.bat")), script);
}

// The router's end of the line closes while a file is being sent, as when the cable's adapter is
// pulled: the run ends on the spot with the step's device error and the cause, not after the
// request's timeout, and Retry then tells that the port is gone. The port is named by a link, as
// /dev/serial/by-id names an adapter, and the link goes with the adapter: the pty's own number is
// soon another program's, and a retry on it would reach that program's router.
TEST_F(WriteProcedureTest, APortThatGoesAwayMidWriteEndsTheRunWithItsCause)
{
    setUp({"P#3:no-answer"});
    storeOldFiles();
    TempDir byId;
    const std::string link = byId.file("usb-FTDI_FT232R_A1234-if00-port0");
    // The link points at the simulator's pty, and from here on the port is configured by the
    // link's name, not the pty's.
    ASSERT_EQ(::symlink(rig->simulator->portPath().c_str(), link.c_str()), 0);
    rig->port.configurePort(wxString::FromUTF8(link), routerLinkSettings());
    const wxString port = wxString::FromUTF8(link);
    view.ended = false;
    procedure->start();
    bool unplugged = false;
    ASSERT_TRUE(rig->runUntil(
        [&] {
            // The condition also does the unplugging. The third P is the unanswered one, so the
            // line closes while the procedure waits for that answer; the flag keeps it from
            // happening twice.
            const std::vector<std::string> requests = rig->requests();
            if (!unplugged &&
                std::count_if(requests.begin(), requests.end(), [](const std::string& r) { return r[0] == 'P'; }) >= 3) {
                rig->simulator->stop();
                ::unlink(link.c_str());
                unplugged = true;
            }
            return procedure->hasFailed();
        },
        20000));

    // The last three events are copied below, which needs at least three to be there.
    ASSERT_GE(view.events.size(), 3u);
    EXPECT_EQ(std::vector<wxString>(view.events.end() - 3, view.events.end()),
              (std::vector<wxString>{"#4", "**FAILED** : Timeout while sending configuration\n",
                                     "Cause : " + port + " went away: unplugged, or closed at the other end.\n"}));
    EXPECT_EQ(view.deviceErrors, std::vector<int>{4});
    // Until the line closed, data had gone to a temporary name only.
    EXPECT_TRUE(oldFilesUntouched());
    EXPECT_FALSE(rig->port.isOpen());

    // The log must begin again with the opening of the port. With the link gone that step fails,
    // so no request can be sent.
    procedure->retry();
    ASSERT_TRUE(runEventLoopUntil([&] { return procedure->hasFailed(); }, 5000));
    EXPECT_TRUE(view.log.StartsWith("Opening Port " + port + "\n**FAILED** : Could not open serial port\nCause : " +
                                    port + " is not present: unplugged, or a different name? "))
        << view.log;
}

// A good run logs the transfers and moves by name. The second setUp makes the first file's check
// fail, and the log must then end with that file's line and device error 12.
TEST_F(WriteProcedureTest, EngineeringModeLogsEachFileAndMove)
{
    engineeringMode = true;
    setUp();
    run();
    EXPECT_NE(view.log.Find("File '\\mconfig.mtb' =>  transfered OK. (\\tmpWrite.1)\n"), wxNOT_FOUND) << view.log;
    EXPECT_NE(view.log.Find("Moving '\\tmpWrite.3' => '\\vqn4.bat'\n"), wxNOT_FOUND);

    setUp({"I#1:bad-crc"});
    run();
    EXPECT_TRUE(view.log.EndsWith("File '\\mconfig.mtb' =>  **FAILED** CRC check\n")) << view.log;
    EXPECT_EQ(view.deviceErrors, std::vector<int>{12});
}

TEST(WriteProcedure, RefusesBlocksItCannotRead)
{
    SimulatedRouterRig rig;
    ConfigurationPool pool;
    buildConfigurationPool(pool);
    RecordingView view;
    // The first block has a length but no data while the other two are readable, so one bad block
    // is enough. The refusal shows in isReady, before any start.
    WriteProcedure procedure(rig.port, pool, view, nullptr, 10, "x", 1, "y", 1);
    EXPECT_FALSE(procedure.isReady());
}

} // namespace

namespace {

// A view whose question box, while it is open, runs the event loop until `whileOpen` is true, as
// a modal box's own loop would, then answers Yes.
class SlowToAnswerView : public RecordingView {
public:
    // Does not record the question as a recording view would; it notes that the box opened and
    // whether the condition came true in time. The answer is Yes even when the wait runs out or no
    // condition is set, so the test has to look at answeredInTime.
    bool askQuestion(Question, const wxString&, const wxString&) override
    {
        opened = true;
        answeredInTime = whileOpen && runEventLoopUntil(whileOpen, 15000);
        return true;
    }

    std::function<bool()> whileOpen;
    bool opened = false;
    bool answeredInTime = false;
};

// Two writes to two routers in one event loop, as a production line would run them. The first
// asks about the serial number and its box stays open until the second has finished: the second
// is not held up by the first one's box, and the first is not stepped again inside its box. Each
// then ends as it would alone.
TEST(ProceduresSideBySide, AnOpenBoxHoldsUpOnlyItsOwnProcedure)
{
    // Each router has its own rig, with its own port and clock, so the two writes share nothing
    // but the event loop and the blocks.
    SimulatedRouterRig firstRig(identity());
    RouterIdentity otherRouter = identity();
    otherRouter.serialNumber = "B5678";
    SimulatedRouterRig secondRig(otherRouter);
    ConfigurationPool firstPool, secondPool;
    for (ConfigurationPool* pool : {&firstPool, &secondPool}) {
        buildConfigurationPool(*pool);
        resetToDefaults(*pool, false);
    }
    setPoolText(firstPool, ConfigKey::Serial, "Z0000"); // not the first router's: a question
    setPoolText(secondPool, ConfigKey::Serial, "B5678");
    // 1500 bytes go as 511, 511 and 478, while 300 and 80 fit one piece each.
    const std::string meta = filler(1500, 'm'), router = filler(300, 'r'), script = filler(80, 's');
    // Both procedures read the same three constant strings, which are declared earlier and so
    // outlive them.
    const auto makeWrite = [&](SimulatedRouterRig& rig, ConfigurationPool& pool, ProcedureView& view) {
        return std::make_unique<WriteProcedure>(rig.port, pool, view, meta.data(), long(meta.size()), router.data(),
                                                long(router.size()), script.data(), long(script.size()), rig.clock);
    };
    SlowToAnswerView firstView;
    RecordingView secondView;
    const auto first = makeWrite(firstRig, firstPool, firstView);
    const auto second = makeWrite(secondRig, secondPool, secondView);
    std::size_t firstRequestsInBox = 0;
    // Evaluated again and again by the loop inside the first one's box. The largest request count
    // is kept, so a request sent at any time while the box is open would show. The box closes once
    // the second write has ended.
    firstView.whileOpen = [&] {
        firstRequestsInBox = std::max(firstRequestsInBox, firstRig.requests().size());
        EXPECT_TRUE(first->isTransferring() && !first->awaitsAnswer()) << "stepped inside its own box";
        return secondView.ended;
    };

    first->start();
    second->start();
    // The second write finishes inside the nested loop of the first one's box. Only then does
    // askQuestion return, and the first goes on in this outer loop.
    ASSERT_TRUE(runEventLoopUntil([&] { return firstView.ended && secondView.ended; }, 15000));

    EXPECT_TRUE(firstView.opened);
    EXPECT_TRUE(firstView.answeredInTime) << "the second write finished while the first one's box was open";
    // The question comes after the router has told its serial number and before the first piece,
    // so exactly two requests may have gone out.
    EXPECT_EQ(firstRequestsInBox, 2u) << "V and S only, until the answer";
    for (SimulatedRouterRig* rig : {&firstRig, &secondRig}) {
        EXPECT_EQ(readFileBytes(rig->file("mconfig.mtb")), meta);
        EXPECT_EQ(readFileBytes(rig->file("vqn4.bat")), script);
        // V, S; per file its opening piece, its data pieces (3, 1 and 1) and I; three moves.
        EXPECT_EQ(rig->requests().size(), 16u) << "as many requests as a write alone";
    }
    EXPECT_TRUE(secondView.deviceErrors.empty());
    EXPECT_TRUE(firstView.deviceErrors.empty());
}

} // namespace
