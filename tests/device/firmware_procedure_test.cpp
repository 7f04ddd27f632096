/*
 * Drives a real FirmwareProcedure against a simulated router and checks the two sides separately:
 * what the view was told, and which requests and files reached the router. The fixture starts the
 * router, points the port at it and loads a package; a test then triggers the write and pumps the
 * event loop until the procedure has a final result. Both records only grow during a test, so
 * tests note a position before a run and look at what follows it. Loading must come before
 * writing, and faults must be set before the request they are meant to hit. A manual clock lets
 * unanswered requests expire without real waiting.
 */
#include <algorithm>
#include <cctype>
#include <deque>
#include <functional>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/app_globals.h"
#include "common/crc16.h"
#include "device/firmware_procedure.h"
#include "device/package_maker.h"
#include "device/procedure_harness.h"
#include "link/serial_port.h"
#include "sim/router_simulator.h"
#include "support/event_loop.h"
#include "support/temp_dir.h"
#include "support/wx_print.h"

// The firmware update end to end: packages made by the builder, the procedure on the toolkit's
// timers, the router simulator on the other end of a pseudo-terminal.

namespace fs = std::filesystem;

namespace {

const char* const kTimeoutLog = "**FAILED** : Timeout while writing firmware\n";
const char* const kIoErrorLog = "**FAILED** : An I/O error occurred while writing firmware.\n";
const char* const kConfirmCaption = "Firmware Update";
const char* const kNotCompatibleLog = "**ERROR**: Package not compatible with device.";
// Expected when the router's platform version is below the package's minimum, and also when the
// router reports no version at all.
const std::string kMoreRecent = "This device can't be updated with the selected firmware package\n"
                                "as the package is designed for a more recent hardware release.\n"
                                "Please obtain a firmware package of the correct type.";
const std::string kOlder = "This device can't be updated with the selected firmware package\n"
                           "as the package is designed for an older hardware release.\n"
                           "Please obtain a firmware package of the correct type.";

// Records what the procedure shows, in order, as short texts ("log:...", "box:caption|text",
// "device error 4", "end 0"), and answers the confirmation from a script (Yes when empty).
class FirmwareRecordingView : public FirmwareView {
public:
    // Each text is stored twice: joined into log, which the procedure can clear, and as its own
    // entry in events, which keeps its place among boxes and errors.
    void appendLog(const wxString& text, LogSeverity severity) override
    {
        log += text;
        events.push_back("log:" + text.ToStdString());
        severities.push_back(severity);
    }
    // Only the joined text goes; events stays whole, so an index taken before a run is still valid
    // after the confirmation has cleared the log.
    void clearLog() override { log.clear(); }
    // Gauge values have a list of their own, so the exact comparisons of events are not disturbed
    // by progress.
    void setGauge(int value) override { gauge.push_back(value); }
    void enableExit(bool enable) override { exitEnabled = enable; }
    void enableRetry(bool enable) override { writeEnabled = enable; }
    void showDeviceError(DeviceError error) override
    {
        events.push_back("device error " + std::to_string(deviceErrorNumber(error)));
    }
    void showMessage(const wxString& message, const wxString& caption, BoxKind) override
    {
        events.push_back("box:" + caption.ToStdString() + "|" + message.ToStdString());
    }
    // An empty script means Yes, so runs that are not about the confirmation need no setup. A
    // scripted answer is used once: after one wxNO the next question is answered Yes again.
    bool askQuestion(Question question, const wxString& message, const wxString& caption) override
    {
        events.push_back("question:" + caption.ToStdString() + "|" + message.ToStdString());
        EXPECT_EQ(question, Question::firmwareConfirmation);
        ++questions;
        if (answers.empty())
            return true;
        const int answer = answers.front();
        answers.pop_front();
        return answer == wxYES;
    }
    // The number does not tell success from refusal: a completed update and a package refused at
    // loading both record "end 0". Tests therefore check the procedure's result() as well.
    void endProcedure(int result) override { events.push_back("end " + std::to_string(result)); }
    void setDescription(const wxString& text) override { description = text; }
    void setPackageName(const wxString& name) override { packageName = name; }

    // The events after the confirmation: what one update run showed.
    std::vector<std::string> eventsSince(std::size_t start) const
    {
        // start must not exceed events.size(). When it was taken just before write(), the first
        // entry returned is the question itself, followed by what the run showed.
        return std::vector<std::string>(events.begin() + static_cast<long>(start), events.end());
    }

    std::vector<std::string> events;
    std::vector<LogSeverity> severities; // of each log text, in order
    std::deque<int> answers;
    std::vector<int> gauge;
    wxString log;
    wxString description;
    wxString packageName;
    bool exitEnabled = true;
    bool writeEnabled = false;
    int questions = 0;
};

// Sets the global engineeringMode for one scope and puts the former value back in the destructor,
// so a test left early by a failed ASSERT does not change the mode for the tests after it.
class ScopedEngineeringMode {
public:
    explicit ScopedEngineeringMode(bool on) : saved_(engineeringMode) { engineeringMode = on; }
    ~ScopedEngineeringMode() { engineeringMode = saved_; }

private:
    bool saved_;
};

// Turns a written fault such as "M#2:io-error" (the second M request gets an I/O error) into a
// Fault. A text that does not parse fails the test without stopping it, and the Fault is returned
// as parseFault left it.
Fault fault(const std::string& written)
{
    Fault parsed;
    std::string error;
    EXPECT_TRUE(parseFault(written, &parsed, &error)) << error;
    return parsed;
}

using Result = DeviceProcedure::Result;

// Completed, failed and exited all count as ended, so a loop waiting on this stops for a bad
// outcome too and leaves the judgement to the test.
bool isFinal(Result result)
{
    return result != Result::none;
}

// Holds both ends of the link and the records kept of them. Members are destroyed in reverse order
// of declaration, which would take the clock, the log and its mutex away before the procedure and
// the simulator; TearDown() therefore ends those two explicitly, and a new member they depend on
// needs the same care.
class FirmwareUpdateTest : public testing::Test {
protected:
    void SetUp() override { startRouter(3); }

    // A fresh router: faults on the N-th request count from its first request.
    void restartRouter()
    {
        // The old simulator is gone before the new one starts. simulatorLog and timedOut are not
        // reset, so both keep counting across restarts and requests() still lists what earlier
        // routers received.
        simulator.reset();
        startRouter(3);
    }

    void TearDown() override
    {
        // The procedure goes first, while the router it talks to still exists. The simulator
        // follows while simulatorLog and logMutex, which its log callback uses, are still alive.
        procedure.reset();
        simulator.reset();
    }

    // Used for the first router and for each restart. It reconfigures the port every time, because
    // a new simulator has its own port path.
    void startRouter(int platformVersion)
    {
        RouterSimulator::Options options;
        options.fileDirectory = routerFiles.path();
        options.identity.serialNumber = "SN4711";
        options.identity.platformVersion = platformVersion;
        // The callback captures this and writes to the fixture, so the simulator must not outlive
        // it. The lock pairs with those in runUntil() and requests(), which read the same list.
        options.log = [this](const std::string& line) {
            std::lock_guard<std::mutex> lock(logMutex);
            simulatorLog.push_back(line);
        };
        simulator = std::make_unique<RouterSimulator>(options);
        std::string error;
        ASSERT_TRUE(simulator->start(&error)) << error;
        port.configurePort(simulator->portPath(), routerLinkSettings());
    }

    // Loads the package as the dialog does on its way to the screen.
    FirmwareProcedure& load(const std::string& packagePath)
    {
        // The new procedure is built before the assignment destroys the previous one, so on a
        // second load both exist for a moment with the same port, view and clock.
        procedure = std::make_unique<FirmwareProcedure>(port, view, packagePath, clock);
        procedure->start();
        return *procedure;
    }

    // For packages that must load: it fails the test unless the procedure is ready for a write.
    // Tests of refused packages call load() directly.
    FirmwareProcedure& loadManifest(const std::string& manifest)
    {
        load(maker.build(manifest));
        EXPECT_TRUE(procedure->awaitsWrite());
        return *procedure;
    }

    // Presses Write and runs the toolkit's loop until the run has ended; returns how it ended.
    Result runUpdate()
    {
        // Taken before write(), so that the confirmation question belongs to the run that
        // eventsSince(runStart) returns.
        runStart = view.events.size();
        procedure->write();
        EXPECT_TRUE(runUntil([this] { return isFinal(procedure->result()); }));
        return procedure->result();
    }

    // Runs the loop until done(); a request the router leaves unanswered times out at once.
    bool runUntil(const std::function<bool()>& done)
    {
        // Takes the lock itself for each count, so it must not be called by code that already
        // holds logMutex, which is not recursive.
        const auto unanswered = [this] {
            std::lock_guard<std::mutex> lock(logMutex);
            return unansweredRequests(simulatorLog);
        };
        return runUntilWithTimeouts(clock, &timedOut, unanswered, done, 30000);
    }

    // The requests the router received, without times, numbers and sequence bytes, for example
    // `C flags=00 "bin"` or `P flags=02 +511 bytes`.
    std::vector<std::string> requests()
    {
        std::lock_guard<std::mutex> lock(logMutex);
        std::vector<std::string> found;
        for (const std::string& line : simulatorLog) {
            // "-> #<number> <code> seq=0x<two hex digits><rest>"
            std::size_t at = line.find("-> #");
            if (at == std::string::npos)
                continue;
            // Moves at past the four characters of "-> #" and remembers where the number starts.
            // If at has not moved after the digit loop, there was no number and the line is
            // skipped.
            const std::size_t digits = at += 4;
            while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at])))
                ++at;
            const std::string sequence = " seq=0x";
            // Counted from the blank after the number: 2 for that blank and the code, 7 for "
            // seq=0x", 2 for the hex digits, so rest is at + 11.
            const std::size_t rest = at + 2 + sequence.size() + 2;
            // The length test must stay ahead of the character tests: once rest is within the
            // line, all the positions read after it exist. rest equal to the size is allowed,
            // because a request may have nothing after its sequence byte.
            if (at == digits || rest > line.size() || line[at] != ' ' ||
                std::isspace(static_cast<unsigned char>(line[at + 1])) ||
                line.compare(at + 2, sequence.size(), sequence) != 0 ||
                !std::isxdigit(static_cast<unsigned char>(line[rest - 2])) ||
                !std::isxdigit(static_cast<unsigned char>(line[rest - 1])))
                continue;
            found.push_back(line[at + 1] + line.substr(rest));
        }
        return found;
    }

    std::string routerFile(const std::string& path) const { return readFileBytes(routerFiles.file(path)); }

    TempDir routerFiles;
    PackageMaker maker;
    FirmwareRecordingView view;
    RouterPort port;
    std::unique_ptr<RouterSimulator> simulator;
    std::unique_ptr<FirmwareProcedure> procedure;
    // Guards simulatorLog, which the simulator's callback appends to while the test reads it.
    std::mutex logMutex;
    std::vector<std::string> simulatorLog;
    // Index into view.events where the latest run began. runUpdate() sets it; tests that call
    // write() themselves must set it before using eventsSince(runStart).
    std::size_t runStart = 0;
    ManualClock clock;
    int timedOut = 0;
};

// ---- the whole update ----

TEST_F(FirmwareUpdateTest, CarriesOutTheManifestInOrder)
{
    // 600 bytes do not fit one data request, so the file goes as 511 + 89 and the test sees both a
    // data request with more to follow (flags=02) and a last one (flags=00).
    const std::string app = patternBytes(600, 11);
    const std::string top = "top level file";
    maker.addFile("bin/app.exe", app);
    maker.addFile("top.bin", top);
    writeFileBytes(routerFiles.file("gone.txt"), "old");
    fs::create_directories(routerFiles.file("old"));
    writeFileBytes(routerFiles.file("old/drv.sys"), "old driver");

    // Mixes the forms a manifest may use: CRLF line ends, a folder before its file, the manifest's
    // own name, and deletions with and without a leading backslash.
    loadManifest("##ManifestFormat=1\r\n##PlatformVerMin=0\r\n"
                 "bin\r\nbin/app.exe\r\nmanifest.dat\r\ntop.bin\r\n##Delete=old/drv.sys\r\n##Delete=\\gone.txt\r\n");
    EXPECT_EQ(runUpdate(), Result::completed);

    const std::vector<std::string> expected = {
        "S",
        R"(C flags=00 "bin")",
        R"(P flags=01 "\fwupdate.tmp")",
        "P flags=02 +511 bytes",
        "P flags=00 +89 bytes",
        R"(I "\fwupdate.tmp")",
        R"(M flags=00 "\fwupdate.tmp" "bin\app.exe")",
        R"(P flags=01 "\fwupdate.tmp")",
        "P flags=00 +14 bytes",
        R"(I "\fwupdate.tmp")",
        R"(M flags=00 "\fwupdate.tmp" "top.bin")",
        R"(D flags=00 "old/drv.sys")",
        R"(D flags=00 "\gone.txt")",
    };
    EXPECT_EQ(requests(), expected);
    EXPECT_EQ(routerFile("bin/app.exe"), app);
    EXPECT_EQ(routerFile("top.bin"), top);
    EXPECT_FALSE(fs::exists(routerFiles.file("old/drv.sys")));
    EXPECT_FALSE(fs::exists(routerFiles.file("gone.txt")));
    EXPECT_FALSE(fs::exists(routerFiles.file("manifest.dat")));
    EXPECT_FALSE(fs::exists(routerFiles.file("fwupdate.tmp")));

    EXPECT_EQ(view.log, "Opening Port " + simulator->portPath() + "\nPort opened\nSerial Number : SN4711\n");
    EXPECT_EQ(view.events.back(), "end 0");
    // The success box comes before the end event, so it is the last but one entry.
    EXPECT_EQ(view.events[view.events.size() - 2],
              "box:Firmware Update Complete|Firmware successfully written.\n"
              "Remove configuration cable and re-power to activate.");
    EXPECT_TRUE(view.exitEnabled);
    EXPECT_TRUE(view.writeEnabled);
}

TEST_F(FirmwareUpdateTest, GeneratedPackageUpdatesTheStoreAsItsManifestSays)
{
    maker.addFile("bin/router.exe", patternBytes(5000, 2));
    maker.addFile("bin/drivers/uart.drv", patternBytes(1022, 3));
    maker.addFile("etc/empty.cfg", "");
    maker.addFile("readme.txt", "hello");
    maker.addFolder("logs");
    load(maker.buildGenerated(2, 3));
    ASSERT_TRUE(procedure->awaitsWrite());
    EXPECT_EQ(view.description, "Generated");
    EXPECT_EQ(view.packageName, "test");

    EXPECT_EQ(runUpdate(), Result::completed);
    for (const char* file : {"bin/router.exe", "bin/drivers/uart.drv", "etc/empty.cfg", "readme.txt"}) {
        SCOPED_TRACE(file);
        // The file type is checked as well as the bytes, because etc/empty.cfg has no bytes whose
        // comparison could show that it was created.
        EXPECT_TRUE(fs::is_regular_file(routerFiles.file(file)));
        EXPECT_EQ(routerFile(file), readFileBytes(maker.sourceDir() + "/" + file));
    }
    EXPECT_TRUE(fs::is_directory(routerFiles.file("logs")));
    // 4 files: 2 + 75 + 4 x trunc(23 / 4), then 4 folders add trunc(23 / 4) each.
    EXPECT_EQ(view.gauge.back(), 2 + 75 + 4 * 5 + 4 * 5);
}

TEST_F(FirmwareUpdateTest, GaugeWithFilesOnlyEndsBelowItsTop)
{
    maker.addFile("a.bin", patternBytes(1000, 4));
    maker.addFile("b.bin", patternBytes(100, 5));
    loadManifest("##ManifestFormat=1\n##PlatformVerMin=0\na.bin\nb.bin\n");
    EXPECT_EQ(runUpdate(), Result::completed);
    // After S; a.bin: opening P, 2 data P, M; b.bin: opening P, data P, M.
    const std::vector<int> expected = {0, 2, 2, 2 + 75 * 511 / 1100, 2 + 75 * 1000 / 1100, 2 + 11 + 68,
                                       13 + 68, 13 + 75, 2 + 22 + 75};
    EXPECT_EQ(view.gauge, expected);
}

TEST_F(FirmwareUpdateTest, EngineeringModeLogsEachStep)
{
    // Must be on before the package is loaded, since loading already logs the byte count in this
    // mode.
    ScopedEngineeringMode engineering(true);
    maker.addFile("bin/app.exe", "app");
    loadManifest("##ManifestFormat=1\n##PlatformVerMin=0\nbin\nbin/app.exe\n##Delete=x/y\n");
    EXPECT_EQ(view.log, "3 bytes in files to transfer");
    EXPECT_EQ(runUpdate(), Result::completed);
    const unsigned crc = crc16("app", 3);
    // The byte count from loading is missing here because the confirmation clears the log. Both
    // checksums must equal the one computed from the file's bytes. Nothing created x/y on the
    // router, yet the run completes, so deleting an absent file does not count as a failure.
    EXPECT_EQ(view.log, "Opening Port " + simulator->portPath() +
                            "\nPort opened\nSerial Number : SN4711\n"
                            "=== Next Element: 'bin' (directory)\n"
                            "=== Next Element: 'bin\\app.exe' (file)\n" +
                            wxString::Format("xfer complete localCRC=%04x remoteCRC=%04x\n", crc, crc) +
                            "Moving '\\fwupdate.tmp' => 'bin\\app.exe'\n"
                            "=== Delete: 'x/y' \n");
}

// ---- confirmation, restart, closing ----

TEST_F(FirmwareUpdateTest, NoAtTheConfirmationSendsNothing)
{
    maker.addFile("fw.bin", "x");
    loadManifest("##ManifestFormat=1\n##PlatformVerMin=0\nfw.bin\n");
    EXPECT_TRUE(view.writeEnabled);
    view.answers.push_back(wxNO);
    // Called directly: after a No the procedure goes back to waiting and does not tick, so
    // runUpdate() would wait for an ending that does not come.
    procedure->write();
    EXPECT_TRUE(procedure->awaitsWrite());
    EXPECT_FALSE(procedure->isTicking());
    EXPECT_TRUE(view.writeEnabled);
    EXPECT_TRUE(view.exitEnabled);
    EXPECT_EQ(view.questions, 1);
    EXPECT_EQ(simulator->router().requestCount(), 0);
    EXPECT_EQ(view.log, "");
    EXPECT_TRUE(procedure->canClose());
}

TEST_F(FirmwareUpdateTest, WriteAfterAFailureStartsAgainFromTheConfirmation)
{
    maker.addFile("a.bin", "first");
    maker.addFile("b.bin", "second");
    loadManifest("##ManifestFormat=1\n##PlatformVerMin=0\nsub\na.bin\nb.bin\n");
    // The first M moves a.bin and the second fails for b.bin, so the first run leaves the router
    // with one of the two files replaced.
    simulator->router().addFault(fault("M#2:io-error"));
    EXPECT_EQ(runUpdate(), Result::failed);
    EXPECT_TRUE(view.writeEnabled);
    EXPECT_TRUE(view.exitEnabled);
    EXPECT_EQ(view.gauge.back(), 0);
    // requests() covers the whole test, so this count marks where the second run's requests begin.
    const std::size_t firstRun = requests().size();

    simulator->router().clearFaults();
    EXPECT_EQ(runUpdate(), Result::completed);
    EXPECT_EQ(view.questions, 2);
    const std::vector<std::string> all = requests();
    const std::vector<std::string> second(all.begin() + static_cast<long>(firstRun), all.end());
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(second.front(), "S");
    // The second run does not resume at b.bin: it asks for the device information and creates
    // "sub" again, although the first run got past both.
    EXPECT_EQ(second[1], R"(C flags=00 "sub")");
    EXPECT_EQ(second.back(), R"(M flags=00 "\fwupdate.tmp" "b.bin")");
    EXPECT_EQ(routerFile("b.bin"), "second");
    // The log of the first run was cleared by the confirmation.
    EXPECT_EQ(view.log.Find("FAILED"), wxNOT_FOUND);
}

TEST_F(FirmwareUpdateTest, ExitAndWriteStayDisabledWhileTheUpdateRuns)
{
    maker.addFile("fw.bin", patternBytes(3000, 9));
    loadManifest("##ManifestFormat=1\n##PlatformVerMin=0\nfw.bin\n");
    EXPECT_TRUE(procedure->canClose());
    simulator->router().addFault(fault("P#3:delay=100"));
    procedure->write();
    // Stops at the first moment a request is out and its answer is pending, which puts the checks
    // below in the middle of the run. runUpdate() would return only after the end.
    ASSERT_TRUE(runUntil([this] { return procedure->isRunning() && procedure->awaitsAnswer(); }));
    EXPECT_FALSE(procedure->canClose());
    EXPECT_FALSE(view.exitEnabled);
    EXPECT_FALSE(view.writeEnabled);
    ASSERT_TRUE(runUntil([this] { return isFinal(procedure->result()); }));
    EXPECT_EQ(procedure->result(), DeviceProcedure::Result::completed);
    EXPECT_TRUE(procedure->canClose());
}

// ---- the router's platform version ----

TEST_F(FirmwareUpdateTest, PlatformVersionMustLieInThePackagesRange)
{
    struct Row {
        const char* name;
        int platform;       // the router's; -1: its `s` answer has none
        const char* range;  // the manifest's platform lines
        const std::string* box; // nullptr: accepted
    };
    // Both bounds are inclusive, and a missing maximum sets no upper limit. A missing router
    // version is refused even with a minimum of 0, so it does not count as version 0.
    const Row rows[] = {
        {"below the minimum", 3, "##PlatformVerMin=4\n", &kMoreRecent},
        {"above the maximum", 3, "##PlatformVerMin=0\n##PlatformVerMax=2\n", &kOlder},
        {"no maximum", 3, "##PlatformVerMin=1\n", nullptr},
        {"equal to both bounds", 3, "##PlatformVerMin=3\n##PlatformVerMax=3\n", nullptr},
        {"missing, with a serial number", -1, "##PlatformVerMin=0\n", &kMoreRecent},
    };
    maker.addFile("fw.bin", "firmware");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        simulator->router().clearFaults();
        // The faulty answer holds the serial number and one more field but lacks the third, the
        // platform version. The other rows change the router's identity, which stays set until the
        // next row changes it.
        if (row.platform < 0)
            simulator->router().addFault(fault("S:text=SN4711;6"));
        else
            simulator->router().setIdentity(RouterIdentity{"v", 0, "SN4711", 6, row.platform});
        // Taken per row because the request list goes on growing; a refused row may add exactly
        // one entry.
        const std::size_t sent = requests().size();
        loadManifest(std::string("##ManifestFormat=1\n") + row.range + "fw.bin\n");
        const Result result = runUpdate();
        const std::vector<std::string> run = view.eventsSince(runStart);
        if (!row.box) {
            EXPECT_EQ(result, Result::completed);
            continue;
        }
        EXPECT_EQ(result, Result::failed);
        ASSERT_GE(run.size(), 3u);
        // The box comes before the log line here, the reverse of a failed transfer step, where the
        // log line is first.
        EXPECT_EQ(run[run.size() - 2], "box:Firmware Update Error|" + *row.box);
        EXPECT_EQ(run.back(), std::string("log:") + kNotCompatibleLog);
        EXPECT_EQ(requests().size(), sent + 1); // the `S` only
    }
}

// ---- failures ----

TEST_F(FirmwareUpdateTest, EachFailureShowsItsLogLineAndBox)
{
    struct Row {
        const char* fault;
        std::vector<std::string> ending; // the last events of the run, in order
    };
    const std::string timeout = std::string("log:") + kTimeoutLog;
    const std::string ioError = std::string("log:") + kIoErrorLog;
    // An I/O error is reported by step: 16 for C, 14 for P, 15 for M. Answers that are empty, too
    // short or have the wrong code or sequence byte end like a timeout during the transfer, with
    // error 4. A checksum that differs gives 17 with no log line of its own. P#1 is the opening
    // request and P#2 the first data.
    const Row rows[] = {
        // Device information: the box comes first.
        {"S:wrong-seq", {"device error 3", "log:**FAILED** : Could not detect device.!\n"}},
        {"S:short=1", {"device error 3", "log:**FAILED** : Could not detect device.!\n"}},
        {"S:flags=1", {"device error 1", "log:**FAILED** : The device information returned is invalid."}},
        {"S:text=SN4711;six;3",
         {"device error 2", "log: **FAILED** : The device information returned is invalid (bad format)."}},
        {"S:text=SN4711", {"device error 2", "log: **FAILED** : The device information returned is invalid (bad format)."}},
        {"S:text=;6", {"device error 2", "log: **FAILED** : The device information returned is invalid (bad format)."}},
        // Transfer steps: the log line comes first.
        {"C:wrong-seq", {timeout, "device error 4"}},
        {"C:empty", {timeout, "device error 4"}},
        {"C:io-error", {ioError, "device error 16"}},
        {"P#1:io-error", {ioError, "device error 14"}},
        {"P#2:io-error", {ioError, "device error 14"}},
        {"P#2:wrong-code", {timeout, "device error 4"}},
        {"I:empty", {timeout, "device error 4"}},
        {"I:bad-crc", {"device error 17"}},
        {"M:io-error", {ioError, "device error 15"}},
        {"M:short=0", {timeout, "device error 4"}},
        {"D:empty", {timeout, "device error 4"}},
        {"D:wrong-seq", {timeout, "device error 4"}},
    };
    maker.addFile("fw.bin", patternBytes(700, 8));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fault);
        // Faults such as P#2 count from the router's first request, so the requests of earlier
        // rows must not be included.
        restartRouter();
        simulator->router().addFault(fault(row.fault));
        // A folder, a 700-byte file (511 + 189) and a deletion make the run pass through each kind
        // of request, so the fault of every row is reached.
        loadManifest("##ManifestFormat=1\n##PlatformVerMin=0\nfolder\nfw.bin\n##Delete=fw.bin\n");
        EXPECT_EQ(runUpdate(), Result::failed);
        const std::vector<std::string> run = view.eventsSince(runStart);
        ASSERT_GE(run.size(), row.ending.size());
        // Only the tail is compared, since the events before it depend on how far the run got.
        EXPECT_EQ(std::vector<std::string>(run.end() - static_cast<long>(row.ending.size()), run.end()), row.ending);
        EXPECT_EQ(view.gauge.back(), 0);
        EXPECT_TRUE(view.exitEnabled);
        EXPECT_TRUE(view.writeEnabled);
        EXPECT_FALSE(port.isOpen());
    }
}

TEST_F(FirmwareUpdateTest, UnansweredRequestTimesOut)
{
    maker.addFile("fw.bin", "x");
    loadManifest("##ManifestFormat=1\n##PlatformVerMin=0\nfw.bin\n");
    // The router stays silent on the checksum request. The clock runs out, and the ending is the
    // same as for an unusable answer.
    simulator->router().addFault(fault("I:no-answer"));
    EXPECT_EQ(runUpdate(), Result::failed);
    const std::vector<std::string> run = view.eventsSince(runStart);
    EXPECT_EQ(std::vector<std::string>(run.end() - 2, run.end()),
              (std::vector<std::string>{std::string("log:") + kTimeoutLog, "device error 4"}));
}

TEST_F(FirmwareUpdateTest, PortThatCannotBeOpenedFailsTheRun)
{
    maker.addFile("fw.bin", "x");
    loadManifest("##ManifestFormat=1\n##PlatformVerMin=0\nfw.bin\n");
    // Changed after loading, which works because the port is not opened until the write. The path
    // lies in the test's own folder, where no such file exists.
    port.configurePort(routerFiles.file("no-such-port"), routerLinkSettings());
    EXPECT_EQ(runUpdate(), Result::failed);
    const std::vector<std::string> run = view.eventsSince(runStart);
    ASSERT_GE(run.size(), 3u);
    // The range stops before the last event, which is checked by its beginning alone because the
    // system's own error text follows it.
    EXPECT_EQ(std::vector<std::string>(run.end() - 3, run.end() - 1),
              (std::vector<std::string>{"box:Cannot Open Serial Port|Can't open the serial port\n"
                                        "The port may be in use by another application.",
                                        "log:**FAILED** : Could not open serial port\n"}));
    // rfind with position 0 can match only at the start of the string, so this is a prefix test.
    EXPECT_EQ(run.back().rfind("log:Cause : " + routerFiles.file("no-such-port") + " is not present: ", 0), 0u)
        << run.back();
    EXPECT_TRUE(view.writeEnabled);
}

TEST_F(FirmwareUpdateTest, APortThatGoesAwayMidUpdateEndsItWithItsCause)
{
    maker.addFile("fw.bin", std::string(3000, 'f'));
    loadManifest("##ManifestFormat=1\n##PlatformVerMin=0\nfw.bin\n");
    // Silence on the first data request keeps the run waiting at a known point, so the router can
    // be stopped while an answer is still due.
    simulator->router().addFault(fault("P#2:no-answer"));
    const std::string path = simulator->portPath();
    runStart = view.events.size();
    procedure->write();
    ASSERT_TRUE(runUntil(
        [&] {
            const std::vector<std::string> sent = requests();
            // Two P requests mean that the opening one and the unanswered data have arrived. The
            // condition stays true, so stop() is called again on later passes. requests() has
            // already released logMutex, so the simulator can still log while it stops.
            if (std::count_if(sent.begin(), sent.end(), [](const std::string& r) { return r[0] == 'P'; }) >= 2)
                simulator->stop();
            return isFinal(procedure->result());
        }));
    EXPECT_TRUE(procedure->hasFailed());
    const std::vector<std::string> run = view.eventsSince(runStart);
    ASSERT_GE(run.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(run.end() - 3, run.end()),
              (std::vector<std::string>{std::string("log:") + kTimeoutLog, "device error 4",
                                        "log:Cause : " + path + " went away: unplugged, or closed at the other end.\n"}));
}

// ---- lines the update refuses ----

// Every line the update could not carry out is found when the package is loaded: the package is
// refused with "fu003" and the line's reason in the log, before the dialog shows and before any
// request, so no router is left half updated.
TEST_F(FirmwareUpdateTest, LinesTheUpdateCannotCarryOutAreRefusedBeforeTheFirstRequest)
{
    // The file really exists, so the rows naming it are refused for the form of the line and not
    // because nothing was found.
    const std::string secret = maker.dir().file("secret.txt");
    writeFileBytes(secret, "local secret");
    maker.addFile("fw.bin", "firmware");
    const std::string fu003 = "box:Internal Error # fu003|An an internal error occured while reading the\n"
                              "firmware package.\nThis may indicate a malformed firmware package.\n"
                              "(Internal error # fu003 )";
    const struct {
        const char* name;
        std::string line;
        std::string reason;
    } rows[] = {
        {"unknown directive", "##Reboot=1", "unknown directive '##Reboot=1'"},
        {"a local file", "fw.bin#file:" + secret, "'fw.bin#file:" + secret + "' holds '#' or ':'"},
        {"a local file by protocol", "file:" + secret, "'file:" + secret + "' holds '#' or ':'"},
        {"another archive handler", "fw.bin#zip:manifest.dat", "'fw.bin#zip:manifest.dat' holds '#' or ':'"},
        {"a folder path too long for a request", std::string(512, 'd'), "the path is 512 bytes long, more than the 511"},
        {"a file path too long for a move", "fw.bin", ""},
        {"a deletion too long for a request", "##Delete=" + std::string(512, 'x'), "the path is 512 bytes long"},
        {"the manifest under another spelling", "./manifest.dat", "'./manifest.dat' names the manifest itself"},
        {"a control character", "bin\x1b[2Jfw", "'bin\\x1b[2Jfw' holds a control character"},
        {"a deletion with a control character", "##Delete=\\a\x7f", "'\\a\\x7f' holds a control character"},
    };
    // Engineering mode logs more, but a refused package must give the same three events in either
    // mode.
    for (const bool engineering : {false, true}) {
        ScopedEngineeringMode mode(engineering);
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (engineering ? " (engineering)" : ""));
            // The tested line is always the fourth, after the two directives and "first", which is
            // why one expected prefix serves all rows. The valid fw.bin line after it shows that
            // one bad line is enough for refusal.
            const std::string manifest = "##ManifestFormat=1\n##PlatformVerMin=0\nfirst\n" + row.line + "\nfw.bin\n";
            view.events.clear();
            if (row.reason.empty()) {
                // A member whose path would fit a folder request but not a move: made by hand, no
                // file system takes a name this long.
                const std::string longName(497, 'f');
                // 497 is one more than a move allows (496), yet still within the 511 that a folder
                // request could carry, so only the move's limit can refuse it.
                load(maker.buildFromMembers({{"manifest.dat", "##ManifestFormat=1\n##PlatformVerMin=0\nfirst\n" +
                                                                   longName + "\nfw.bin\n"},
                                             {"fw.bin", "firmware"},
                                             {longName, "long"}}));
            } else {
                load(maker.build(manifest));
            }
            const std::string reason = row.reason.empty() ? "the path is 497 bytes long, more than the 496" : row.reason;
            EXPECT_EQ(procedure->result(), DeviceProcedure::Result::exited);
            EXPECT_FALSE(procedure->isPackageLoaded());
            ASSERT_EQ(view.events.size(), 3u);
            EXPECT_EQ(view.events[0].substr(0, 36), "log:**ERROR** : manifest.dat line 4:");
            EXPECT_NE(view.events[0].find(reason), std::string::npos) << view.events[0];
            EXPECT_EQ(view.events[1], fu003);
            EXPECT_EQ(view.events[2], "end 0");
        }
    }
    // Checked once after all the loads in both modes: not one of them sent anything.
    EXPECT_EQ(simulator->router().requestCount(), 0);
}

// A file of the archive whose data does not read back whole stops the update right after its
// confirmation, before the first request: no element before it is committed.
TEST_F(FirmwareUpdateTest, FileThatDoesNotReadBackStopsTheUpdateBeforeItsFirstRequest)
{
    maker.buildFromMembers({{"manifest.dat", "##ManifestFormat=1\n##PlatformVerMin=0\nfirst.bin\nsecond.bin\n"},
                            {"first.bin", patternBytes(2000, 1)},
                            {"second.bin", patternBytes(2000, 2)}});
    // The check value of "second.bin" in the archive's directory, changed: unmask, change, mask.
    std::string bytes = maker.bytes();
    // Cuts off the package header and the two bytes at the end, leaving the masked archive alone.
    std::string archive = bytes.substr(kPackageHeaderSize, bytes.size() - kPackageHeaderSize - 2);
    maskPackageBytes(reinterpret_cast<unsigned char*>(archive.data()), archive.size());
    // A ZIP local header has 30 fixed bytes before the member's name, so the search for its
    // signature starts that far back. It counts on the first occurrence of the name being the one
    // in that header. A name not found also ends in npos here, which the next line catches.
    const std::size_t local = archive.find("PK\x03\x04", archive.find("second.bin") - 30);
    ASSERT_NE(local, std::string::npos);
    // XOR with 1 changes the byte whatever its value, so the stored checksum cannot match the data
    // by chance.
    archive[local + 14] = static_cast<char>(archive[local + 14] ^ 0x01); // CRC-32 in the local header
    maker.setBytes(packageAround(archive));

    load(maker.packagePath());
    // Loading succeeds because it does not compare the members' data with their checksums; that
    // happens only after the confirmation.
    ASSERT_TRUE(procedure->awaitsWrite()) << "its lines and sizes are sound";
    runStart = view.events.size();
    // No event loop is needed: the failure is complete when write() returns, before the procedure
    // has waited for anything.
    procedure->write();
    EXPECT_TRUE(procedure->hasFailed());
    const std::vector<std::string> run = view.eventsSince(runStart);
    ASSERT_GE(run.size(), 3u);
    EXPECT_EQ(run[0].substr(0, 25), "question:Firmware Update|");
    // The sound first.bin comes earlier in the manifest, yet nothing is sent for it, so all files
    // are read before the first request goes out.
    EXPECT_EQ(run[1], "log:**ERROR** : the archive member 'second.bin' cannot be read whole.\n");
    EXPECT_EQ(run[2].substr(0, 30), "box:Internal Error # fu001|An ");
    EXPECT_EQ(simulator->router().requestCount(), 0);
    EXPECT_TRUE(view.writeEnabled);
    EXPECT_TRUE(view.exitEnabled);
}

// ---- loading ----

TEST_F(FirmwareUpdateTest, PackageThatDoesNotLoadEndsBeforeTheDialogShows)
{
    load(maker.dir().file("absent.vpk"));
    EXPECT_EQ(procedure->result(), DeviceProcedure::Result::exited);
    // A package file that cannot be opened gives a log line and no box, unlike the manifest below,
    // which is reported with a box and no log line.
    EXPECT_EQ(view.events, (std::vector<std::string>{"log:**ERROR** : Could not open the package file.\n", "end 0"}));
    EXPECT_FALSE(procedure->isPackageLoaded());

    // Emptied so that the indexes below count from the second load.
    view.events.clear();
    load(maker.build("##ManifestFormat=1\n##PlatformVerMin=0\nbin\n"));
    EXPECT_EQ(procedure->result(), DeviceProcedure::Result::exited);
    ASSERT_EQ(view.events.size(), 2u);
    EXPECT_EQ(view.events[0].substr(0, 30), "box:Internal Error # fu002|An ");
    EXPECT_EQ(view.events[1], "end 0");
    // Still the view's initial value: no refused load enabled the Write button.
    EXPECT_FALSE(view.writeEnabled);
    EXPECT_EQ(simulator->router().requestCount(), 0);
}

} // namespace
