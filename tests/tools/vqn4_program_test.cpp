/*
 * Drives the vqn4 command line as a child process against simulated routers and judges it by exit
 * status, by both output streams and by the files left in the router's folder. A test typically
 * saves a configuration or package in a temporary folder, may plant files or faults on the
 * simulator, then runs one or more commands and compares the outcome. The router's files and its
 * list of requests last for a whole test, so later commands see what earlier ones wrote and
 * request counts run on. Two tests run a procedure inside the test process itself, to hold a port
 * while the program asks for it.
 */
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/mstream.h>

#include "config/config_file.h"
#include "config/config_schema.h"
#include "device/device_errors.h"
#include "device/package_maker.h"
#include "device/procedure_harness.h"
#include "device/read_procedure.h"
#include "device/write_procedure.h"
#include "link/posix_ports.h"
#include "sim/simulated_port.h"
#include "support/config_bytes.h"
#include "support/event_loop.h"
#include "support/temp_dir.h"
#include "vqn4/json_writer.h"
#include "tools/program_run.h"

// The vqn4 program run as a process, as a script runs it: standard input on /dev/null, a router
// simulator on a pseudo-terminal, exit statuses and the two output streams.

namespace fs = std::filesystem;

namespace {

// Both the simulator and the configuration files take their serial number from here, so an
// unedited file raises no serial mismatch question when it is written.
const RouterIdentity kRouter; // the simulator's own identity: serial SIM001, 6 channels, platform 1
// Handed to the program as SOURCE_DATE_EPOCH. A write and a render made with the same value
// produce identical bytes, generation date included, which the byte for byte comparisons need.
const std::string kEpoch = "1765800000";

// A configuration file as Save writes it, from this router, with one route, changed by edit.
std::string configurationFile(const std::function<void(ConfigurationPool&)>& edit = nullptr)
{
    // The pool starts from the defaults, gets the identity of kRouter and one route, and is then
    // handed to edit. The route text "1;1;0;2;to the radio" comes out as the line "1 0 2 " under
    // [RouteMap] in vqn4.cfg.
    ConfigurationPool pool;
    buildConfigurationPool(pool);
    resetToDefaults(pool, false);
    setPoolText(pool, ConfigKey::Description, "line 4, cabinet 2");
    setPoolText(pool, ConfigKey::FirmwareVersion, wxString::FromUTF8(kRouter.firmwareVersion));
    setPoolText(pool, ConfigKey::Serial, wxString::FromUTF8(kRouter.serialNumber));
    setPoolText(pool, channelKey(ConfigKey::Name, 1), "radio");
    setPoolInt(pool, ConfigKey::RouteCount, 1);
    setPoolText(pool, routeKey(0), "1;1;0;2;to the radio");
    // The default argument is an empty function, and calling an empty std::function throws. The
    // edit comes after the other settings so that it can override any of them.
    if (edit)
        edit(pool);
    // The bytes are produced after the edit, so an edited file still carries a correct checksum.
    // Tests that want a wrong checksum have to change the returned bytes instead.
    return savedConfigurationBytes(pool);
}

// A JSON document on one line: its line breaks and the indentation after them gone.
std::string compactJson(const std::string& json)
{
    // The flag lineStart is set by a line break and stays set through the blanks after it, until
    // another character clears it. So "{", a break, two blanks and "\"a\": 1," become "{\"a\":
    // 1,": the blank after the colon survives, the indentation does not. Line breaks inside JSON
    // strings are written as escapes and are not touched.
    std::string compact;
    bool lineStart = false;
    for (const char ch : json) {
        if (ch == '\n')
            lineStart = true;
        else if (!(lineStart && ch == ' ')) {
            lineStart = false;
            compact += ch;
        }
    }
    return compact;
}

// The text a device error prints: its caption, ": " and the table text.
std::string deviceErrorLine(int number)
{
    // The text comes from the same functions the procedures' errors are named by, so a reworded
    // table does not break the tests. No line break is added; callers append one where the line
    // must end there.
    return (deviceErrorCaption(DeviceError(number)) + ": " + deviceErrorText(DeviceError(number))).ToStdString();
}

// GoogleTest builds a new fixture for each test, and for each row of a parameterized one, so
// files, faults and recorded requests never pass from one test to the next.
class Vqn4ProgramTest : public testing::Test {
protected:
    // The simulated router reports the identity of kRouter, the one configurationFile writes into
    // its files.
    Vqn4ProgramTest() : rig(kRouter) {}

    // Waits for the program to end, so it cannot be used where a signal must arrive during the
    // run; those tests use RunningProgram. It adds no port and no SOURCE_DATE_EPOCH by itself.
    ProgramRun vqn4(std::vector<std::string> arguments, const std::map<std::string, std::string>& environment = {})
    {
        return runProgram(VQN4_PROGRAM, arguments, environment);
    }

    // A device command against the simulator.
    ProgramRun onRouter(const std::string& command, std::vector<std::string> arguments)
    {
        // The command and its port go in front of what the caller gave: onRouter("read", {"-o",
        // path}) runs "vqn4 read --port <simulator> -o path". The command name must therefore be
        // passed apart from the arguments.
        arguments.insert(arguments.begin(), {command, "--port", rig.simulator->portPath()});
        return vqn4(arguments, {{"SOURCE_DATE_EPOCH", kEpoch}});
    }

    // Returns the full path, ready to stand as an argument. Using a name again replaces the
    // content, as the loop over check's cases does with "checked.mtb".
    std::string saved(const std::string& name, const std::string& bytes)
    {
        writeFileBytes(work.file(name), bytes);
        return work.file(name);
    }

    // Looks straight into the folder that holds the simulator's files, without a request to the
    // router, so that checking the result does not change the list of requests.
    std::string stored(const char* name) const { return readFileBytes(rig.file(name)); }
    bool isStored(const char* name) const { return fs::exists(rig.file(name)); }
    // Takes the request letter, optionally "#" and which request of that letter, then ":" and what
    // happens to it. The number counts from the simulator's start, not from the current command's.
    void fault(const std::string& written) { rig.simulator->router().addFault(parseTestFault(written)); }

    // A package with a folder and a file, for firmware updates.
    std::string firmwarePackage()
    {
        package.addFile("bin/app.exe", patternBytes(1500));
        // The folder is listed before the file inside it, and gives the row with a failing folder
        // request something to fail on. The file is large enough to be sent in more than one `P`
        // request, which the row with the fault on the second one needs.
        return package.build("##ManifestFormat=1\r\n##PlatformVerMin=0\r\nbin\r\nbin/app.exe\r\n");
    }

    // Gives the programs a home of their own. The routers named "sim" keep their files in the data
    // directory below it, so a test finds them there and does not touch those of the user running
    // it.
    ScopedTempHome home;
    // Holds the input and output files of the commands. The router's files are elsewhere, under
    // rig.file, so a name can exist on both sides without a clash.
    TempDir work;
    SimulatedRouterRig rig;
    PackageMaker package;
};

// Follows one file the whole way round: write stores it, render must show the very bytes now on
// the router, and read must give the original back.
TEST_F(Vqn4ProgramTest, WriteStoresWhatRenderShowsAndReadGivesTheFileBack)
{
    const std::string file = saved("site.mtb", configurationFile());

    const ProgramRun write = onRouter("write", {file});
    // A failed write ends the test here, since everything below compares files that the write
    // should have left on the router.
    ASSERT_EQ(write.status, 0) << write.err;
    EXPECT_EQ(write.out, "");
    EXPECT_NE(write.err.find("Write Complete: Configuration successfully written."), std::string::npos) << write.err;
    // Standard error is captured and is no terminal, so progress must come as separate lines. A
    // carriage return, which redraws a line on a terminal, would spoil a log file.
    EXPECT_NE(write.err.find("\n100%\n"), std::string::npos) << "plain percent lines off a terminal: " << write.err;
    EXPECT_EQ(write.err.find('\r'), std::string::npos);

    const struct {
        const char* option;
        const char* deviceFile;
    } renders[] = {{"--meta", "mconfig.mtb"}, {"--router-config", "vqn4.cfg"}, {"--driver-script", "vqn4.bat"}};
    // The three options cover the three files a write leaves on the router. The comparison holds
    // because render gets the same SOURCE_DATE_EPOCH as onRouter gave the write.
    for (const auto& render : renders) {
        SCOPED_TRACE(render.option);
        const ProgramRun shown = vqn4({"render", file, render.option}, {{"SOURCE_DATE_EPOCH", kEpoch}});
        EXPECT_EQ(shown.status, 0) << shown.err;
        EXPECT_FALSE(shown.out.empty());
        EXPECT_EQ(shown.out, stored(render.deviceFile));
    }
    EXPECT_NE(stored("vqn4.cfg").find("[RouteMap]\r\n1 0 2 \r\n"), std::string::npos);

    const ProgramRun read = onRouter("read", {"-o", work.file("back.mtb")});
    ASSERT_EQ(read.status, 0) << read.err;
    // Equality of the whole file relies on its already naming this router. A file from another
    // router comes back with the serial number of the router it was written to.
    EXPECT_EQ(readFileBytes(work.file("back.mtb")), readFileBytes(file));
    // Without -o the configuration goes to standard output, so notes and progress have to stay off
    // that stream for the bytes to match the file.
    const ProgramRun readToStandardOutput = onRouter("read", {"--quiet"});
    EXPECT_EQ(readToStandardOutput.status, 0) << readToStandardOutput.err;
    EXPECT_EQ(readToStandardOutput.out, readFileBytes(file));
    EXPECT_EQ(readToStandardOutput.err, "") << "--quiet shows neither progress nor notes";
}

TEST_F(Vqn4ProgramTest, VerboseShowsTheProcedureLog)
{
    const std::string file = saved("site.mtb", configurationFile());
    const ProgramRun normal = onRouter("write", {file});
    const ProgramRun verbose = onRouter("write", {"--verbose", file});
    ASSERT_EQ(normal.status, 0);
    ASSERT_EQ(verbose.status, 0);
    // The elements must all have one type for the braced list to be deduced, hence the explicit
    // std::string around the one plain literal.
    for (const std::string& line : {"Opening Port " + rig.simulator->portPath(), std::string("Port opened"),
                                   "Firmware Version : " + kRouter.firmwareVersion,
                                   "Serial Number : " + kRouter.serialNumber}) {
        SCOPED_TRACE(line);
        EXPECT_NE(verbose.err.find(line + "\n"), std::string::npos) << verbose.err;
        // The same lines must be absent from the normal run; otherwise the option would not be
        // shown to make a difference.
        EXPECT_EQ(normal.err.find(line), std::string::npos) << normal.err;
    }
    // This option also shows the moves. Files are first sent under temporary names such as
    // tmpWrite.2 and then moved to their final names, which is why an abandoned transfer can leave
    // the old configuration in place.
    const ProgramRun engineering = onRouter("write", {"--engineering", file});
    EXPECT_NE(engineering.err.find("Moving '\\tmpWrite.2' => '\\vqn4.cfg'\n"), std::string::npos) << engineering.err;
}

// Ctrl+C leaves a procedure as its Exit button does, closing the port for the next run, and ends
// the program as the signal would. While files are being sent, when the window offers no Exit,
// only a second one does; a run that went on after the first ends as it would have without it.
TEST_F(Vqn4ProgramTest, InterruptLeavesAsExitDoes)
{
    // Counts the requests with this letter since the simulator started, over all the runs so far
    // and not just the current one. The fault numbers and the waits below are worked out from it.
    const auto requestsOf = [&](char code) {
        const std::vector<std::string> requests = rig.requests();
        return static_cast<int>(std::count_if(requests.begin(), requests.end(),
                                              [&](const std::string& request) { return request[0] == code; }));
    };
    // Starts a write and returns while it is still running, so that a signal can be sent in the
    // middle. No SOURCE_DATE_EPOCH is given, as the checks afterwards compare mconfig.mtb alone.
    const auto writing = [&](const std::string& file) {
        return std::make_unique<RunningProgram>(
            VQN4_PROGRAM, std::vector<std::string>{"write", "--port", rig.simulator->portPath(), file});
    };
    const std::string first = saved("first.mtb", configurationFile());
    const std::string second = saved("second.mtb", configurationFile([](ConfigurationPool& pool) {
        setPoolText(pool, ConfigKey::Description, "abandoned");
    }));

    // Requests left unanswered, so that no late answer reaches the next run.
    fault("V#1:no-answer");
    auto beforeTransfer = writing(first);
    // Once the `V` request has arrived, the program is waiting for an answer that will not come.
    // The signal therefore lands before any file is sent, where a single one is enough.
    ASSERT_TRUE(runEventLoopUntil([&] { return requestsOf('V') == 1; }, 5000));
    beforeTransfer->signal(SIGINT);
    const ProgramRun left = beforeTransfer->finish();
    // A shell reports a program ended by a signal as 128 plus the signal's number, so SIGINT,
    // which is 2, gives 130.
    EXPECT_EQ(left.status, 128 + SIGINT);
    EXPECT_NE(left.err.find("Interrupted.\n"), std::string::npos) << left.err;
    EXPECT_FALSE(isStored("mconfig.mtb"));

    // The first run sent no `P` request, so the count is 0 and the fault falls on "P#2". The wait
    // below ends at the first `P`, and the delay of 1.5 seconds on the second keeps the transfer
    // going while the signal arrives.
    fault("P#" + std::to_string(requestsOf('P') + 2) + ":delay=1500");
    auto once = writing(first);
    ASSERT_TRUE(runEventLoopUntil([&] { return requestsOf('P') > 0; }, 5000));
    once->signal(SIGINT);
    // The message proves that the program received the signal during the transfer. Without this
    // check, a signal that came too late would also give the status 0 expected below.
    EXPECT_TRUE(once->waitForError("Interrupt again to stop anyway.\n", 5000));
    const ProgramRun completed = once->finish();
    EXPECT_EQ(completed.status, 0) << completed.err;
    EXPECT_EQ(stored("mconfig.mtb"), readFileBytes(first));

    // The finished run has added its own `P` requests. If it sent 5, the fault goes on number 7,
    // the second of the next run, and the wait below ends when the count reaches 6.
    const int sentBefore = requestsOf('P');
    fault("P#" + std::to_string(sentBefore + 2) + ":no-answer");
    auto twice = writing(second);
    ASSERT_TRUE(runEventLoopUntil([&] { return requestsOf('P') > sentBefore; }, 5000));
    twice->signal(SIGINT);
    // The second signal must wait for this message. Two SIGINTs sent close together can merge into
    // one pending signal, and the program would then see a single interrupt.
    ASSERT_TRUE(twice->waitForError("Interrupt again to stop anyway.\n", 5000));
    twice->signal(SIGINT);
    const ProgramRun abandoned = twice->finish();
    EXPECT_EQ(abandoned.status, 128 + SIGINT) << abandoned.err;
    EXPECT_NE(abandoned.err.find("Interrupted.\n"), std::string::npos) << abandoned.err;
    // The second file differs in its description, so finding the first file's bytes here shows
    // that the abandoned run did not replace the stored configuration.
    EXPECT_EQ(stored("mconfig.mtb"), readFileBytes(first)) << "nothing moved onto the final names";
    // A port still held by the abandoned program would make this read fail.
    EXPECT_EQ(onRouter("read", {}).status, 0) << "the port was let go";
}

// Among several routers an interrupt stops those whose window would offer Exit, and lets those
// sending files end as they would have; the command then ends as the signal would, its table
// telling which router was written.
TEST_F(Vqn4ProgramTest, InterruptAmongManyRoutersStopsOnlyThoseThatMayStop)
{
    // The second router has the same identity as the first, so one file suits both and neither
    // raises a serial mismatch question.
    SimulatedRouterRig waiting(kRouter);
    const std::string sending = rig.simulator->portPath();
    const std::string idle = waiting.simulator->portPath();
    const std::string file = saved("rack.mtb", configurationFile());
    fault("P#2:delay=1500");
    waiting.simulator->router().addFault(parseTestFault("V#1:no-answer"));
    // Takes the router as a parameter, because the fixture's helpers look at its own rig and not
    // at the one declared here.
    const auto asked = [](SimulatedRouterRig& router, char code) {
        const std::vector<std::string> requests = router.requests();
        return std::any_of(requests.begin(), requests.end(), [&](const std::string& r) { return r[0] == code; });
    };

    RunningProgram run(VQN4_PROGRAM, {"write", "--port", sending, "--port", idle, file});
    // Both conditions have to hold before the signal goes out: one router must already be
    // receiving files while the other is still at its unanswered `V`. An earlier signal would find
    // both of them free to stop.
    ASSERT_TRUE(runEventLoopUntil([&] { return asked(rig, 'P') && asked(waiting, 'V'); }, 5000));
    run.signal(SIGINT);
    EXPECT_TRUE(run.waitForError(sending + ": Files are being sent", 5000));
    const ProgramRun ended = run.finish();
    // The status is that of the signal even though one router was written completely. Which one it
    // was can be told from the table on standard output, checked below.
    EXPECT_EQ(ended.status, 128 + SIGINT) << ended.err;
    EXPECT_NE(ended.err.find(idle + ": Interrupted.\n"), std::string::npos) << ended.err;
    // The router that was receiving files gets the note about the transfer but must not be
    // reported as interrupted, since its write ran to the end.
    EXPECT_EQ(ended.err.find(sending + ": Interrupted."), std::string::npos) << ended.err;
    EXPECT_EQ(stored("mconfig.mtb"), readFileBytes(file));
    EXPECT_NE(ended.out.find(sending + "  written"), std::string::npos) << ended.out;
    EXPECT_NE(ended.out.find(idle + "  failed"), std::string::npos) << ended.out;
}

// Every device error ends the command with status 1 and prints its number and table text.
struct DeviceErrorCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits and underscores.
    const char* name;
    const char* command; // read, write or firmware
    // The number in the device error table, from which deviceErrorLine builds the expected text.
    int number;
    const char* fault;        // a simulator fault, or ""
    int routerStatus = 0;     // the status byte of the `s` answer
    int routerChannels = 6;   // the channel count the router reports
    bool configStored = true; // a configuration on the router for read
};

// Test lists show the row by its name, not its bytes.
void PrintTo(const DeviceErrorCase& row, std::ostream* out)
{
    *out << row.name;
}

// Adds a table row to the fixture, so each row runs against a router, folders and a program of its
// own and no fault is left over for the next.
class Vqn4DeviceErrorTest : public Vqn4ProgramTest, public testing::WithParamInterface<DeviceErrorCase> {};

TEST_P(Vqn4DeviceErrorTest, PrintsTheNumberAndTextAndFails)
{
    const DeviceErrorCase& c = GetParam();
    // Starts from kRouter and changes just the status and the channel count, so the serial number
    // still matches the file and the error of the row is the first thing to go wrong.
    RouterIdentity identity = kRouter;
    identity.status = c.routerStatus;
    identity.channels = c.routerChannels;
    rig.simulator->router().setIdentity(identity);
    // Planted directly in the router's folder, without a write that would use up numbered faults
    // such as "I#2".
    if (c.configStored)
        writeFileBytes(rig.file("mconfig.mtb"), configurationFile());
    if (*c.fault)
        fault(c.fault);

    const std::string command = c.command;
    // The firmware command needs --confirm here. Without it the update is answered No before
    // anything is sent, and the fault would never be reached.
    const ProgramRun run = command == "read"    ? onRouter("read", {})
                           : command == "write" ? onRouter("write", {saved("site.mtb", configurationFile())})
                                                : onRouter("firmware", {"--confirm", firmwarePackage()});
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(run.timedOut);
    EXPECT_NE(run.err.find(deviceErrorLine(c.number) + "\n"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "") << "a failed read writes no configuration";
}

// A row that sets a late member has to spell out those before it: "0, 6, false" keeps the normal
// status and channel count in order to reach configStored, and "0, 4" is a router with 4 channels.
// Number 9 has no row because a wrong checksum after a read is a question and not a plain failure;
// the test of the questions covers it. Numbers 3 and 4 appear twice, as two different faults end
// in the same error.
const DeviceErrorCase kDeviceErrors[] = {
    {"ReadStatusByte", "read", 1, "", 1},
    {"ReadBadFormat", "read", 2, "S:text=SIM001;six;1"},
    {"ReadNoVersion", "read", 3, "V:wrong-code"},
    {"ReadShortInfo", "read", 4, "S:short=1"},
    {"ReadPieceLost", "read", 4, "G#2:wrong-code"},
    {"ReadNothingStored", "read", 5, "", 0, 6, false},
    {"ReadDeviceReadError", "read", 6, "G:read-error"},
    {"ReadInvalidFile", "read", 7, "I:invalid"},
    {"ReadCrcMismatch", "read", 8, "I:bad-crc"},
    {"WriteChannelCount", "write", 10, "", 0, 4},
    {"WritePutIoError", "write", 11, "P#3:io-error"},
    {"WriteVerifyCrc", "write", 12, "I#2:bad-crc"},
    {"WriteMoveIoError", "write", 13, "M#1:io-error"},
    {"FirmwareNoDevice", "firmware", 3, "S:wrong-code"},
    {"FirmwarePutIoError", "firmware", 14, "P#2:io-error"},
    {"FirmwareMoveIoError", "firmware", 15, "M:io-error"},
    {"FirmwareFolderIoError", "firmware", 16, "C:io-error"},
    {"FirmwareVerifyCrc", "firmware", 17, "I:bad-crc"},
};

// The generator names each test after its row instead of its index, so a failure tells which error
// it was and rows can be added in the middle without renaming others.
INSTANTIATE_TEST_SUITE_P(All, Vqn4DeviceErrorTest, testing::ValuesIn(kDeviceErrors),
                         [](const testing::TestParamInfo<DeviceErrorCase>& info) { return info.param.name; });

// The questions of the dialogs: answered No without their option (nothing is read from standard
// input, which is /dev/null here), Yes with it.
TEST_F(Vqn4ProgramTest, QuestionsAreRefusedUnlessTheirOptionIsGiven)
{
    // Changed before the file is saved, so its checksum is right and the serial number is the one
    // thing left to ask about.
    const std::string otherRouter = saved("other.mtb", configurationFile([](ConfigurationPool& pool) {
        setPoolText(pool, ConfigKey::Serial, "R9");
    }));
    std::string badChecksum = configurationFile();
    // The key "CheckSum=" is 9 characters long, so this overwrites the 4 characters right after
    // it. The search runs from the end to reach the last place where the key stands.
    badChecksum.replace(badChecksum.rfind("CheckSum=") + 9, 4, "abcd");
    // The bad line is put first so that its number in the expected message is 1, whatever the rest
    // of the file looks like.
    const std::string itemsInError = "Parity1=none\r\n" + configurationFile();
    writeFileBytes(work.file("exists.mtb"), "old");

    const struct {
        const char* name;
        std::function<void()> setUp;
        std::vector<std::string> command;
        const char* option;
        std::string question;
    } cases[] = {
        {"serial mismatch", [] {}, {"write", otherRouter}, "--accept-serial",
         "Serial Number Mismatch: The configuration about to be written is not originally from this device.\n"},
        {"checksum after a read", [&] { writeFileBytes(rig.file("mconfig.mtb"), badChecksum); }, {"read"},
         "--accept-checksum", deviceErrorLine(9) + "\nContinue Anyway?\n"},
        {"items in error after a read", [&] { writeFileBytes(rig.file("mconfig.mtb"), itemsInError); }, {"read"},
         "--accept-errors",
         "Line 1: Value specified for channel 1 parity is not allowed.\nInternal Error # mc001: The configuration "
         "in the device appears to be invalid.\n"},
        {"firmware confirmation", [] {}, {"firmware", firmwarePackage()}, "--confirm",
         "Firmware Update: The firmware update is about to proceed.\n"},
        {"overwrite", [&] { writeFileBytes(rig.file("mconfig.mtb"), configurationFile()); },
         {"read", "-o", work.file("exists.mtb")}, "--overwrite",
         "File Exists: " + work.file("exists.mtb") + "\nOverwrite existing file?\n"},
    };
    // Each case runs three times: refused without an option, then accepted with its own option,
    // then accepted with --yes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier accepted write leaves this file on the router. It has to go first, or the
        // check after the refused run would find the old one.
        fs::remove(rig.file("vqn4.cfg"));
        // Runs once for the three commands of a case, and also replaces what the previous case
        // left on the router.
        c.setUp();
        std::vector<std::string> arguments(c.command.begin() + 1, c.command.end());
        // Requests pile up over all the cases, so "nothing sent" can only be told by comparing the
        // count before and after.
        const int requestsBefore = static_cast<int>(rig.requests().size());
        const ProgramRun refused = onRouter(c.command[0], arguments);
        EXPECT_EQ(refused.status, 1);
        EXPECT_FALSE(refused.timedOut);
        EXPECT_NE(refused.err.find(c.question), std::string::npos) << refused.err;
        EXPECT_NE(refused.err.find(std::string("Answered No: give ") + c.option + " (or --yes) to answer Yes."),
                  std::string::npos)
            << refused.err;
        EXPECT_EQ(refused.out, "");
        EXPECT_FALSE(isStored("vqn4.cfg"));
        // Firmware asks before it talks to the router, unlike the questions about a serial number
        // or a stored configuration, which need an answer from the router first. So the count is
        // checked for this command alone.
        if (c.command[0] == "firmware") {
            EXPECT_EQ(static_cast<int>(rig.requests().size()), requestsBefore) << "nothing sent without --confirm";
        }

        // The option is added behind the other arguments and taken off again, so that the run with
        // --yes does not also carry the specific option.
        for (const char* accept : {c.option, "--yes"}) {
            arguments.push_back(accept);
            const ProgramRun accepted = onRouter(c.command[0], arguments);
            arguments.pop_back();
            EXPECT_EQ(accepted.status, 0) << accept << "\n" << accepted.err;
            const size_t asked = accepted.err.find(c.question);
            EXPECT_NE(asked, std::string::npos) << accepted.err;
            // The search starts at the question, so the answer found must follow it. If the
            // question is missing, the search starts at npos and fails as well.
            EXPECT_NE(accepted.err.find("\nAnswered Yes.\n", asked), std::string::npos) << accepted.err;
        }
    }
    // The refused runs must leave nothing, so the file is there because the accepted updates did
    // store it.
    EXPECT_TRUE(isStored("bin/app.exe"));
    // The overwrite case is the last one, so the router still holds the configuration that its
    // accepted reads copied over "old".
    EXPECT_EQ(readFileBytes(work.file("exists.mtb")), stored("mconfig.mtb"));
}

TEST_F(Vqn4ProgramTest, CheckTellsWhetherOpenLoadsTheFileAndItsRoutesCompile)
{
    std::string corrupt = configurationFile();
    // Both texts are 9 characters long and equally allowed as a description, so the checksum is
    // all that can give the change away.
    corrupt.replace(corrupt.find("cabinet 2"), 9, "cabinet 3");
    std::string itemsInError = configurationFile();
    // Values are compared with their case: "None" is allowed and "none" is an error. As an item is
    // in error, check reports the checksum as not compared.
    itemsInError.replace(itemsInError.find("Parity2=None"), 12, "Parity2=none");
    // The description's line moved to the end, a comment added, trailing blanks on a line.
    std::string reordered = configurationFile();
    // The end includes the line's two break characters, so the line is cut out whole and can be
    // appended whole. The checksum must still be correct afterwards, which shows that it covers
    // the items and not the order of lines, comments or trailing blanks.
    const size_t description = reordered.find("Description=");
    const size_t descriptionEnd = reordered.find("\r\n", description) + 2;
    const std::string descriptionLine = reordered.substr(description, descriptionEnd - description);
    reordered.erase(description, descriptionEnd - description);
    reordered.replace(reordered.find("Name1=radio\r\n"), 13, "# edited\r\nName1=radio  \r\n");
    reordered += descriptionLine;
    // Made through the edit, so the checksum is correct and the status of 1 comes from the routes
    // alone. The route asks for channel 9, while the router has 6.
    const std::string badRoute = configurationFile([](ConfigurationPool& pool) {
        setPoolText(pool, routeKey(0), "1;1;0;9;nowhere");
    });

    const struct {
        const char* name;
        std::string bytes;
        int status;
        std::vector<std::string> lines;
    } cases[] = {
        {"as saved", configurationFile(), 0,
         {"Items: no errors.", "Checksum: correct (", "Routes: valid, 1 routes, 1 entries."}},
        {"comments and order changed", reordered, 0, {"Checksum: correct ("}},
        {"value changed", corrupt, 1, {"Checksum: wrong (file ", "The file is corrupt and cannot be loaded."}},
        {"item in error", itemsInError, 1,
         {"Line 58: Value specified for channel 2 parity is not allowed.", "Items: 1 in error.",
          "Checksum: not compared (items in error)."}},
        {"route to a missing channel", badRoute, 1, {"Checksum: correct (", "Routes: invalid.\nRoute A : "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = vqn4({"check", saved("checked.mtb", c.bytes)});
        EXPECT_EQ(run.status, c.status);
        // Looks for each text anywhere in the output, so the order of the lines is not tested.
        // Texts such as "Checksum: correct (" stop before the part that varies.
        for (const std::string& line : c.lines)
            EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
    }
    // A file that cannot be opened is a failure with status 1, not bad usage, which has status 2.
    EXPECT_EQ(vqn4({"check", work.file("missing.mtb")}).status, 1);
}

// A file that Open would not load silently is not rendered or written either, unless its items in
// error are accepted; a corrupt file never.
TEST_F(Vqn4ProgramTest, RenderAndWriteOpenTheFileAsOpenDoes)
{
    std::string corrupt = configurationFile();
    corrupt.replace(corrupt.find("cabinet 2"), 9, "cabinet 3");
    const std::string corruptFile = saved("corrupt.mtb", corrupt);
    const std::string errorsFile = saved("errors.mtb", "Parity1=none\r\n" + configurationFile());

    for (const std::string command : {"render", "write"}) {
        SCOPED_TRACE(command);
        // Gives both commands the same shape: render needs one output option and no port, write
        // needs the router.
        const auto run = [&](std::vector<std::string> arguments) {
            return command == "render" ? vqn4({"render", "--meta", arguments.at(0)}) : onRouter("write", arguments);
        };
        const ProgramRun refusedCorrupt = run({corruptFile});
        EXPECT_EQ(refusedCorrupt.status, 1);
        EXPECT_NE(refusedCorrupt.err.find("Configuration File Corrupt: The file is corrupt and cannot be loaded.\n"),
                  std::string::npos)
            << refusedCorrupt.err;
        const ProgramRun refusedErrors = run({errorsFile});
        EXPECT_EQ(refusedErrors.status, 1);
        EXPECT_NE(refusedErrors.err.find("Line 1: Value specified for channel 1 parity is not allowed.\n"
                                         "File Read Error: The configuration file contains errors.\n"),
                  std::string::npos)
            << refusedErrors.err;
        EXPECT_EQ(refusedErrors.out, "");
    }
    // Neither refused write may have stored anything; the renders do not touch the router at all.
    EXPECT_FALSE(isStored("mconfig.mtb"));
    const ProgramRun accepted = vqn4({"render", "--meta", "--accept-errors", errorsFile});
    EXPECT_EQ(accepted.status, 0);
    // Accepting the errors does not let the bad value through: the output holds the allowed
    // "None", although the file's first line says "none".
    EXPECT_NE(accepted.out.find("\r\nParity1=None\r\n"), std::string::npos);

    // This file opens without complaint, as its items and checksum are right, so the refusal must
    // come from compiling the route table.
    const std::string badRoute = saved("route.mtb", configurationFile([](ConfigurationPool& pool) {
        setPoolText(pool, routeKey(0), "1;1;0;9;nowhere");
    }));
    const ProgramRun invalid = onRouter("write", {badRoute});
    EXPECT_EQ(invalid.status, 1);
    EXPECT_NE(invalid.err.find("Routing Table Invalid: The routing table contains errors.\n"), std::string::npos);
    // The list covers the whole test, so it also shows that the two earlier writes were refused
    // before the first request.
    EXPECT_TRUE(rig.requests().empty()) << "nothing is sent for an invalid route table";
}

TEST_F(Vqn4ProgramTest, NewWritesTheDefaultConfigurationThatChecksAsSaved)
{
    const ProgramRun made = vqn4({"new"});
    ASSERT_EQ(made.status, 0);
    // rfind with position 0 can match at the very start and nowhere else, which makes it a test
    // for a prefix.
    EXPECT_EQ(made.out.rfind(";\r\n; Vesk Linkora Stream Router Configuration File\r\n;\r\nDescription=\r\n", 0), 0u);
    EXPECT_EQ(std::count(made.out.begin(), made.out.end(), '\n'), 106);

    const ProgramRun toFile = vqn4({"new", "-o", work.file("new.mtb")});
    EXPECT_EQ(toFile.status, 0);
    EXPECT_EQ(readFileBytes(work.file("new.mtb")), made.out);
    const ProgramRun checked = vqn4({"check", work.file("new.mtb")});
    // The defaults are free of errors and carry a correct checksum, but hold no route, so check
    // still calls the routes invalid. Write would refuse such a file until a route is entered.
    EXPECT_NE(checked.out.find("Items: no errors.\nChecksum: correct ("), std::string::npos) << checked.out;
    EXPECT_NE(checked.out.find("Routes: invalid.\nNo routes specified. One or more routes must be entered\n"),
              std::string::npos)
        << checked.out;
}

TEST_F(Vqn4ProgramTest, ReportIsTheHtmlOfThePrintedReport)
{
    const ProgramRun report = vqn4({"render", "--report", saved("site.mtb", configurationFile())});
    EXPECT_EQ(report.status, 0);
    EXPECT_NE(report.out.find("<CENTER><H2>Device Information</H2></CENTER>"), std::string::npos);
    EXPECT_NE(report.out.find("line 4, cabinet 2"), std::string::npos);
    EXPECT_NE(report.out.find("to the radio"), std::string::npos);
}

TEST_F(Vqn4ProgramTest, PortsListsTheAnnouncedSimulator)
{
    // A writable array and not a literal, because mkdtemp replaces the six X characters in place
    // with the name it chose.
    char runtime[] = "/tmp/vqXXXXXX";
    ASSERT_NE(mkdtemp(runtime), nullptr);
    VirtualPortAnnouncement announcement;
    std::string error;
    const std::string directory = std::string(runtime) + "/vqn4";
    ASSERT_TRUE(announcement.announce(directory, "bench", rig.simulator->portPath(), &error)) << error;

    // The program looks for announced ports in the "vqn4" folder below XDG_RUNTIME_DIR, so the
    // variable names the parent of the directory used for the announcement.
    const ProgramRun ports = vqn4({"ports"}, {{"XDG_RUNTIME_DIR", runtime}});
    EXPECT_EQ(ports.status, 0);
    const std::string line = directory + "/bench\tvirtual port (" + rig.simulator->portPath() + ")\n";
    // Searched for and not compared as a whole, because the machine running the test may have
    // serial ports of its own in the list.
    EXPECT_NE(ports.out.find(line), std::string::npos) << ports.out;

    // The name listed must also work as a port, not just the pseudo-terminal behind it.
    const ProgramRun write = vqn4({"write", "--port", directory + "/bench", saved("site.mtb", configurationFile())});
    EXPECT_EQ(write.status, 0) << write.err;
    // Withdrawn before its directory is deleted, so that the announcement is still there to be
    // taken back.
    announcement.withdraw();
    fs::remove_all(runtime);
}

// "--port sim": a simulated router started by the command itself, its files kept in the user's
// data directory from one command to the next.
TEST_F(Vqn4ProgramTest, TheSimulatedRouterKeepsWhatWasWrittenForTheNextCommand)
{
    const std::string file = saved("site.mtb", configurationFile());
    const ProgramRun write = vqn4({"write", "--port", "sim", file});
    ASSERT_EQ(write.status, 0) << write.err;
    // The data directory lies in the fixture's temporary home. The trailing slash lets the file
    // names be appended directly.
    const std::string routerFiles = home.dir().file("data/vqn4/simulated-router/");
    EXPECT_NE(readFileBytes(routerFiles + "vqn4.cfg").find("[RouteMap]\r\n1 0 2 \r\n"), std::string::npos);

    const ProgramRun read = vqn4({"read", "--port", "sim", "--verbose"});
    ASSERT_EQ(read.status, 0) << read.err;
    // The two commands are separate processes, each starting the simulated router anew, so the
    // configuration can have come back only through the files on disk.
    EXPECT_EQ(read.out, readFileBytes(file));
    EXPECT_EQ(read.err.rfind("Opening Port sim\n", 0), 0u) << read.err;
    EXPECT_NE(read.err.find("Serial Number : SIM001\n"), std::string::npos) << read.err;

    const ProgramRun ports = vqn4({"ports"});
    EXPECT_NE(ports.out.find("\nsim\tsimulated router, started for the command (its files in " +
                             home.dir().file("data/vqn4/simulated-router") + ")\n"),
              std::string::npos)
        << ports.out;
}

// Each "sim:NAME" is a router of its own: its own files and its own serial number.
TEST_F(Vqn4ProgramTest, EachNamedSimulatedRouterIsARouterOfItsOwn)
{
    const std::string file = saved("site.mtb", configurationFile());
    // The unedited file carries serial number SIM001, while "sim:line2" has another. The question
    // is answered No, so nothing is written yet.
    const ProgramRun refused = vqn4({"write", "--port", "sim:line2", file});
    EXPECT_EQ(refused.status, 1) << "the file comes from the router SIM001";
    EXPECT_NE(refused.err.find("Serial Number Mismatch"), std::string::npos) << refused.err;
    const ProgramRun written = vqn4({"write", "--port", "sim:line2", "--accept-serial", file});
    ASSERT_EQ(written.status, 0) << written.err;

    const ProgramRun other = vqn4({"read", "--port", "sim:line3"});
    EXPECT_EQ(other.status, 1);
    // Error 5 is the one for a router with no configuration stored, so what was written to line2
    // has not appeared under line3.
    EXPECT_NE(other.err.find(deviceErrorLine(5)), std::string::npos) << other.err;
    EXPECT_EQ(vqn4({"read", "--port", "sim"}).status, 1) << "nor does the plain simulated router hold it";

    const ProgramRun back = vqn4({"read", "--port", "sim:line2"});
    ASSERT_EQ(back.status, 0) << back.err;
    // The file went in with the serial number SIM001 and comes out with that of line2, while the
    // description checked next is unchanged.
    EXPECT_NE(back.out.find("Serial=" + simulatedRouterIdentity("sim:line2").serialNumber + "\r\n"),
              std::string::npos);
    EXPECT_NE(back.out.find("Description=line 4, cabinet 2\r\n"), std::string::npos);
}

// As a user without root: the simulated router keeps its files in that user's own folder.
TEST_F(Vqn4ProgramTest, AnotherUserHasASimulatedRouterOfItsOwn)
{
    const char* const setpriv = "/usr/bin/setpriv";
    // Changing to another user takes root. Elsewhere the test is reported as skipped, not failed.
    if (geteuid() != 0 || access(setpriv, X_OK) != 0)
        GTEST_SKIP() << "needs root and setpriv to run the program as another user";
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    const std::string own = home.dir().file("nobody");
    fs::create_directories(own);
    writeFileBytes(own + "/site.mtb", configurationFile());
    // The folder and the file belong to root when created. The other user must own the folder,
    // since the program creates its data directory inside it.
    ASSERT_EQ(chown(own.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    ASSERT_EQ(chown((own + "/site.mtb").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    ASSERT_EQ(chmod(home.dir().path().c_str(), 0755), 0); // the way down to it

    // The options come first and the program's path last, so that vqn4's own arguments can be
    // appended behind it. Clearing the groups matters because root's supplementary groups would
    // otherwise stay with the process.
    const std::vector<std::string> asNobody = {"--reuid=nobody", "--regid=nogroup", "--clear-groups",
                                               VQN4_PROGRAM};
    // HOME moves to the folder owned by the other user, and XDG_DATA_HOME is overridden so that it
    // does not lead back to the fixture's home. The files are then expected below .local/share.
    const std::map<std::string, std::string> environment = {{"HOME", own}, {"XDG_DATA_HOME", ""}};
    std::vector<std::string> write = asNobody;
    write.insert(write.end(), {"write", "--port", "sim", own + "/site.mtb"});
    const ProgramRun written = runProgram(setpriv, write, environment);
    EXPECT_EQ(written.status, 0) << written.err;
    EXPECT_TRUE(fs::exists(own + "/.local/share/vqn4/simulated-router/mconfig.mtb"));
    std::vector<std::string> read = asNobody;
    read.insert(read.end(), {"read", "--port", "sim"});
    const ProgramRun back = runProgram(setpriv, read, environment);
    EXPECT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(back.out, configurationFile());
}

TEST_F(Vqn4ProgramTest, PortThatCannotBeOpened)
{
    // The path is in the test's own folder and is never created, so the port is certain to be
    // missing on any machine.
    const ProgramRun run = vqn4({"read", "--port", work.file("none")});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Can't Serial Port: Can't open the serial port\nThe port may be in use by another "
                           "application.\n**FAILED** : Could not open serial port\nCause : " +
                           work.file("none") + " is not present: unplugged, or a different name? "),
              std::string::npos)
        << run.err;
}

// As a user outside the serial port group: the cause names the group and how to join it.
TEST_F(Vqn4ProgramTest, AUserOutsideTheSerialGroupIsToldWhichGroupToJoin)
{
    const char* const setpriv = "/usr/bin/setpriv";
    if (geteuid() != 0 || access(setpriv, X_OK) != 0)
        GTEST_SKIP() << "needs root and setpriv to run the program as another user";
    const std::string port = rig.simulator->portPath();
    const group* dialout = getgrnam("dialout");
    ASSERT_NE(dialout, nullptr);
    // With owner root, group dialout and mode 0660, a user who is neither root nor in the group
    // cannot open the terminal. The program runs below as exactly such a user.
    ASSERT_EQ(chown(port.c_str(), 0, dialout->gr_gid), 0);
    ASSERT_EQ(chmod(port.c_str(), 0660), 0);

    // Without --clear-groups the process could keep a membership of root's that opens the port
    // after all.
    const ProgramRun run = runProgram(setpriv, {"--reuid=nobody", "--regid=nogroup", "--clear-groups", VQN4_PROGRAM,
                                                "read", "--port", port});
    EXPECT_EQ(run.status, 1);
    // "$USER" is expected literally: it is part of the advice printed for the reader to copy, not
    // something the program fills in.
    EXPECT_NE(run.err.find("**FAILED** : Could not open serial port\nCause : No permission to open " + port +
                           ": it belongs to group 'dialout'. Join it with 'sudo usermod -aG dialout $USER', then log "
                           "out and in again.\n"),
              std::string::npos)
        << run.err;
}

// Two programs on one port, both root: the second is refused at once and told who holds the
// port; the first finishes its run untouched.
TEST_F(Vqn4ProgramTest, ASecondProgramOnAPortInUseIsRefusedAndTheFirstFinishes)
{
    writeFileBytes(rig.file("mconfig.mtb"), configurationFile());
    fault("G:delay=200"); // a read that takes a while
    ConfigurationPool pool;
    buildConfigurationPool(pool);
    RecordingView view;
    ReadProcedure first(rig.port, pool, view);
    // The read runs inside the test process, so the holder the second program must name is this
    // process, found with getpid(). The message also expects the name core_tests, so renaming the
    // test binary breaks it.
    first.start();
    // The procedure moves on with the event loop. Starting the second program before the port is
    // open would let it win the port.
    ASSERT_TRUE(runEventLoopUntil([&] { return view.log.Contains("Port opened"); }, 5000));

    const ProgramRun second = onRouter("read", {});
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.err.find("Cause : " + rig.simulator->portPath() + " is in use by another program (core_tests, "
                              "process " + std::to_string(getpid()) + "). Close it, then retry.\n"),
              std::string::npos)
        << second.err;

    // Also ends when the procedure has failed, so that a failure shows at once in the result and
    // the log instead of after 20 seconds.
    ASSERT_TRUE(runEventLoopUntil([&] { return view.ended || first.hasFailed(); }, 20000));
    EXPECT_EQ(first.result(), DeviceProcedure::Result::completed) << view.log;
    EXPECT_TRUE(view.deviceErrors.empty());
}

// Two programs on one simulated router: while this program writes to "sim:shared", vqn4 asking
// for the same router is refused at once and told who holds it; this program's write goes on
// untouched, and once its port is closed the router is free for the next program.
TEST_F(Vqn4ProgramTest, ASecondProgramOnASimulatedRouterIsRefusedAndTheFirstWritesOn)
{
    std::string error;
    // Returns null and fills in the error when the router cannot be started, hence the assertion
    // before its first use.
    const std::unique_ptr<SimulatedPort> shared = SimulatedPort::start("sim:shared", &error);
    ASSERT_TRUE(shared) << error;
    RouterPort port;
    port.configurePort("sim:shared", routerLinkSettings());
    ConfigurationPool pool;
    buildConfigurationPool(pool);
    resetToDefaults(pool, false);
    // Takes the serial number that belongs to the name "sim:shared", so the write is not held up
    // by a mismatch.
    setPoolText(pool, ConfigKey::Serial, wxString::FromUTF8(simulatedRouterIdentity("sim:shared").serialNumber));
    // Three different lengths, so a file stored under the wrong name would fail the comparisons
    // below. The procedure is given pointers into these strings, which are declared before it and
    // so outlive it.
    const std::string meta = patternBytes(900), router = patternBytes(400), script = patternBytes(120);
    RecordingView view;
    WriteProcedure first(port, pool, view, meta.data(), long(meta.size()), router.data(), long(router.size()),
                         script.data(), long(script.size()));
    first.start();
    ASSERT_TRUE(runEventLoopUntil([&] { return view.log.Contains("Port opened"); }, 5000));

    const std::string file = saved("site.mtb", configurationFile());
    // With --yes every question is answered, so the failure cannot come from the serial number,
    // which does differ here; it must come from the port being held.
    const ProgramRun second = vqn4({"write", "--port", "sim:shared", "--yes", file});
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.err.find("Cause : sim:shared is in use by another program (core_tests, process " +
                              std::to_string(getpid()) + "). Close it, then retry.\n"),
              std::string::npos)
        << second.err;

    // The result stays at none while the write is running, so any other value means that it has
    // ended, well or badly.
    ASSERT_TRUE(runEventLoopUntil([&] { return first.result() != DeviceProcedure::Result::none; }, 20000));
    EXPECT_EQ(first.result(), DeviceProcedure::Result::completed) << view.log;
    EXPECT_TRUE(view.deviceErrors.empty());
    // The contents are patterns and not real configurations; comparing them shows that the refused
    // program did not disturb a single byte.
    EXPECT_EQ(readFileBytes((shared->fileDirectory() / "mconfig.mtb").string()), meta);
    EXPECT_EQ(readFileBytes((shared->fileDirectory() / "vqn4.cfg").string()), router);
    EXPECT_EQ(readFileBytes((shared->fileDirectory() / "vqn4.bat").string()), script);

    // The object behind "shared" still exists here, so the router becomes free when the write lets
    // go of its port, not when the simulator is destroyed. --yes accepts the differing serial
    // number.
    const ProgramRun next = vqn4({"write", "--port", "sim:shared", "--yes", file});
    EXPECT_EQ(next.status, 0) << next.err;
}

TEST_F(Vqn4ProgramTest, PackageCreateAndCheck)
{
    package.addFile("bin/app.exe", patternBytes(700));
    const std::string made = work.file("fw.vpk");
    const ProgramRun create = vqn4({"package", "create", "-d", "Router firmware 4.2", "--min", "1", "--max", "3",
                                    package.sourceDir(), made});
    ASSERT_EQ(create.status, 0) << create.err;
    // The manifest is mentioned apart and is not part of the count or of the 700 bytes.
    EXPECT_EQ(create.out, "Packed 1 file (700 bytes) and the manifest into " + made + "\n");

    const ProgramRun check = vqn4({"package", "check", made});
    EXPECT_EQ(check.status, 0) << check.err;
    // The package's name is the file name without its extension, and the platform range is the one
    // given with --min and --max.
    EXPECT_EQ(check.out, "Package File: fw\nDescription: Router firmware 4.2\nPlatform versions: 1 to 3\n"
                         "Files: 1 (700 bytes)\nDeletions: 0\n");

    std::string bytes = readFileBytes(made);
    // Flips one bit, so the byte changes whatever its value was, and a CRC detects any single-bit
    // error.
    bytes[200] = static_cast<char>(bytes[200] ^ 0x01);
    writeFileBytes(made, bytes);
    const ProgramRun corrupt = vqn4({"package", "check", made});
    EXPECT_EQ(corrupt.status, 1);
    EXPECT_EQ(corrupt.out, "");
    EXPECT_EQ(corrupt.err, "**ERROR** : Firmware package failed CRC check.\n"
                           "Firmware Update Error: The firmware package is corrupt.\n");

    // Both numbers are valid by themselves and only their order is wrong, so the status is 1. A
    // value that is no number, as in "--min x", counts as bad usage with status 2.
    const ProgramRun refused = vqn4({"package", "create", "--min", "3", "--max", "2", package.sourceDir(), made});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("vqn4: the highest platform version is below the lowest"), std::string::npos);
}

TEST_F(Vqn4ProgramTest, BadUsageEndsWithStatusTwo)
{
    const std::string file = saved("site.mtb", configurationFile());
    // The long port name is the limit plus the 5 characters of "/tmp/", so it is too long by 5.
    // The names after "sim:" show what is not accepted there: nothing at all, a path, and a
    // leading dot.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"package"},
        {"package", "unpack", "x.vpk"},
        {"check"},
        {"check", file, file},
        {"check", "--bogus", file},
        {"render", file},
        {"render", file, "--meta", "--report"},
        {"read"},
        {"read", "--port"},
        {"read", "--port", "/tmp/" + std::string(RouterPort::kMaxDeviceNameLength, 'x')},
        {"write", "--port", "/dev/null"},
        {"write", "--port=/dev/null", "--verbose", "--quiet", file},
        {"read", "--port", "sim:"},
        {"read", "--port", "sim:../elsewhere"},
        {"write", "--port", "sim:.hidden", file},
        {"ports", "--yes"},
        {"package", "create", "--min", "x", "a", "b"},
    };
    for (const auto& arguments : cases) {
        // Joins the arguments for the trace, as the cases have no names of their own.
        std::string line;
        for (const std::string& word : arguments)
            line += word + " ";
        SCOPED_TRACE(line);
        const ProgramRun run = vqn4(arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(run.err.empty());
    }
    // A SOURCE_DATE_EPOCH that is not a number is treated as bad usage too, although the command
    // line itself is in order.
    EXPECT_EQ(vqn4({"render", file, "--meta"}, {{"SOURCE_DATE_EPOCH", "yesterday"}}).status, 2);
}

// Verify fails, with the reason in its JSON, for a router whose configuration Read would not keep,
// and never lists differences then.
TEST_F(Vqn4ProgramTest, VerifyFailsWhenTheRouterConfigurationIsNotKept)
{
    const std::string file = saved("site.mtb", configurationFile());
    std::string badChecksum = configurationFile();
    badChecksum.replace(badChecksum.rfind("CheckSum=") + 9, 4, "abcd");
    // The reason is what the JSON gives and the message is what standard error must contain. They
    // differ for items in error, where the JSON puts an introductory sentence before the list.
    const struct {
        const char* name;
        std::string stored;
        std::string reason;
        std::string message;
    } cases[] = {
        {"checksum", badChecksum, deviceErrorLine(9), deviceErrorLine(9)},
        {"items in error", "Parity1=none\r\n" + configurationFile(),
         "the configuration on the router has items in error:\nLine 1: Value specified for channel 1 parity is not "
         "allowed.",
         "Line 1: Value specified for channel 1 parity is not allowed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Put into the router's folder directly, because write would refuse to send a file with
        // these defects.
        writeFileBytes(rig.file("mconfig.mtb"), c.stored);
        const ProgramRun text = onRouter("verify", {file});
        const ProgramRun json = onRouter("verify", {"--json", file});
        EXPECT_EQ(text.status, 1);
        EXPECT_EQ(text.out, "") << "no differences listed for a router that was not read";
        EXPECT_NE(text.err.find(c.message), std::string::npos) << text.err;
        EXPECT_EQ(json.status, 1);
        EXPECT_NE(json.out.find("\"result\": \"failed\""), std::string::npos) << json.out;
        EXPECT_NE(json.out.find("\"files\": []"), std::string::npos) << json.out;
        // jsonString quotes and escapes the text just as the program does. Its last character, the
        // closing quote, is cut off so that the program's reason may continue after the expected
        // text.
        const std::string reason = jsonString(wxString::FromUTF8(c.reason));
        EXPECT_NE(json.out.find("\"reason\": " + reason.substr(0, reason.size() - 1)), std::string::npos)
            << json.out;
    }
}

// Verify reads back every file the router runs on and compares each with what Write sends: the
// generation date aside, byte for byte.
TEST_F(Vqn4ProgramTest, VerifyComparesEveryFileTheRouterRuns)
{
    const std::string file = saved("site.mtb", configurationFile());
    const std::string routeLine = "[RouteMap]\r\n1 0 2 \r\n";
    const struct {
        const char* name;
        std::function<void()> damage;
        const char* states; // of mconfig.mtb, vqn4.cfg and vqn4.bat
        std::string textLine; // on standard error
        std::string jsonFile;
    } cases[] = {
        {"written at another time", [] {}, "equal equal equal", "", ""},
        {"one route line changed",
         [&] {
             // The last four characters of routeLine are "2", a blank and the two of the line
             // break, so size minus 4 points at the "2". In the 20 characters that is index 16,
             // and the route becomes "1 0 3 ".
             std::string router = stored("vqn4.cfg");
             const size_t at = router.find(routeLine);
             // A failed assertion leaves just this lambda and not the test, but it is recorded and
             // the test still fails.
             ASSERT_NE(at, std::string::npos);
             router.replace(at + routeLine.size() - 4, 1, "3");
             writeFileBytes(rig.file("vqn4.cfg"), router);
         },
         "equal differs equal", "vqn4: vqn4.cfg differs at line ",
         "{\"name\": \"vqn4.cfg\",\"state\": \"differs\",\"line\": "},
        {"driver script missing", [&] { fs::remove(rig.file("vqn4.bat")); }, "equal equal missing",
         "vqn4: vqn4.bat is missing on the router", "{\"name\": \"vqn4.bat\",\"state\": \"missing\"}"},
        {"nothing stored",
         [&] {
             for (const char* name : {"mconfig.mtb", "vqn4.cfg", "vqn4.bat"})
                 fs::remove(rig.file(name));
         },
         "missing missing missing", "vqn4: mconfig.mtb is missing on the router", ""},
    };
    // Each round begins with a write, which stores all three files again and so repairs the damage
    // of the case before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written at a time other than the one verify renders at.
        const ProgramRun write = vqn4({"write", "--port", rig.simulator->portPath(), file},
                                      {{"SOURCE_DATE_EPOCH", "1000000000"}});
        ASSERT_EQ(write.status, 0) << write.err;
        // The time 1000000000 falls in 2001. Finding that year proves that the stored date differs
        // from the one verify renders with; if both were the same, "equal" would not show that the
        // date is left out.
        ASSERT_NE(stored("vqn4.cfg").find(" 2001\r\n"), std::string::npos);
        c.damage();
        const ProgramRun text = onRouter("verify", {file});
        const ProgramRun run = onRouter("verify", {"--json", file});
        const std::string json = compactJson(run.out);
        const bool equal = std::string(c.states) == "equal equal equal";
        EXPECT_EQ(text.status, equal ? 0 : 1) << text.err;
        EXPECT_EQ(run.status, text.status);
        // Differences in items and routes go to standard output, differences between files to
        // standard error. Here just files are damaged or missing, so the first stream stays empty.
        EXPECT_EQ(text.out, "") << "no item or route differs";
        EXPECT_NE(text.err.find(c.textLine), std::string::npos) << text.err;
        EXPECT_NE(json.find(c.jsonFile), std::string::npos) << json;
        EXPECT_NE(json.find(equal ? "\"result\": \"matches\"" : "\"result\": \"differs\""), std::string::npos) << json;
        std::string states;
        // Collects the state of each file from the JSON, reading up to the next quote, and joins
        // them with blanks. For the changed route this gives "equal differs equal".
        for (const char* name : {"mconfig.mtb", "vqn4.cfg", "vqn4.bat"}) {
            const std::string member = "{\"name\": \"" + std::string(name) + "\",\"state\": \"";
            const size_t at = json.find(member);
            ASSERT_NE(at, std::string::npos) << json;
            const size_t begin = at + member.size();
            states += (states.empty() ? "" : " ") + json.substr(begin, json.find('"', begin) - begin);
        }
        EXPECT_EQ(states, c.states);
    }

    // The differing line is named with both texts.
    ASSERT_EQ(onRouter("write", {file}).status, 0);
    std::string router = stored("vqn4.cfg");
    const size_t at = router.find(routeLine);
    ASSERT_NE(at, std::string::npos);
    const int line = static_cast<int>(std::count(router.begin(), router.begin() + at, '\n')) + 2;
    router.replace(at + routeLine.size() - 4, 1, "3");
    writeFileBytes(rig.file("vqn4.cfg"), router);
    const ProgramRun text = onRouter("verify", {file});
    // The text from the file comes first and the router's second, the same order as "file" and
    // "router" in the JSON below.
    EXPECT_NE(text.err.find("vqn4: vqn4.cfg differs at line " + std::to_string(line) + ": \"1 0 2 \" -> \"1 0 3 \""),
              std::string::npos)
        << text.err;
    const std::string json = compactJson(onRouter("verify", {"--json", file}).out);
    EXPECT_NE(json.find("\"line\": " + std::to_string(line) + ",\"file\": \"1 0 2 \",\"router\": \"1 0 3 \""),
              std::string::npos)
        << json;
}

TEST_F(Vqn4ProgramTest, EveryCommandHasHelp)
{
    const ProgramRun overview = vqn4({"--help"});
    EXPECT_EQ(overview.status, 0);
    // A command added to the program has to be added here as well; the list is not taken from the
    // program's own help.
    for (const std::string command : {"ports", "new", "check", "set", "get", "route list", "route add",
                                      "route delete", "diff", "render", "read", "write", "firmware", "verify",
                                      "package create", "package check"}) {
        SCOPED_TRACE(command);
        EXPECT_NE(overview.out.find("  vqn4 " + command), std::string::npos);
        std::vector<std::string> arguments;
        std::string word;
        // Splits "route add" into the two arguments the program expects. The blank added at the
        // end makes the last word complete like the others; without it that word would be dropped.
        for (const char ch : command + " ") {
            if (ch != ' ') {
                word += ch;
            } else {
                arguments.push_back(word);
                word.clear();
            }
        }
        arguments.push_back("--help");
        // Asking for help must succeed even where required arguments are missing: "read" alone
        // ends with status 2, "read --help" with 0.
        const ProgramRun help = vqn4(arguments);
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.out.rfind("Usage: vqn4 " + command, 0), 0u) << help.out;
        EXPECT_NE(help.out.find("  -q, --quiet"), std::string::npos);
    }
}

} // namespace
