#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/mstream.h>

#include "config/config_file.h"
#include "config/config_schema.h"
#include "device/package_maker.h"
#include "device/procedure_harness.h"
#include "support/config_bytes.h"
#include "support/event_loop.h"
#include "support/temp_dir.h"
#include "tools/program_run.h"

// The programs run as processes on hostile input: files that are no files, packages made to
// exhaust memory or to be refused half way, texts that would drive a terminal, names that are not
// UTF-8, and signals in the middle of long work.

namespace fs = std::filesystem;

namespace {

// Programs run under an address-space limit of 1 GB, as "ulimit -v" sets it. AddressSanitizer
// reserves far more address space than that for itself, so its build runs them without.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLimitMemory = false;
#else
constexpr bool kLimitMemory = true;
#endif

ProgramRun limited(const std::string& program, std::vector<std::string> arguments, int timeoutMs = 20000,
                   const std::map<std::string, std::string>& environment = {})
{
    if (!kLimitMemory)
        return runProgram(program, arguments, environment, timeoutMs);
    arguments.insert(arguments.begin(), {"-c", "ulimit -v 1048576 && exec \"$0\" \"$@\"", program});
    return runProgram("/bin/sh", arguments, environment, timeoutMs);
}

// The temporary archives ("~m...") of package loads in a folder.
int temporaryArchivesIn(const std::string& folder)
{
    int count = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        count += entry.path().filename().string().rfind("~m", 0) == 0;
    return count;
}

class Vqn4HostileTest : public testing::Test {
protected:
    ProgramRun vqn4(const std::vector<std::string>& arguments, int timeoutMs = 20000)
    {
        return runProgram(VQN4_PROGRAM, arguments, {}, timeoutMs);
    }

    std::string file(const std::string& name, const std::string& bytes)
    {
        writeFileBytes(work.file(name), bytes);
        return work.file(name);
    }

    ScopedTempHome home;
    TempDir work;
    PackageMaker maker;
};

TEST_F(Vqn4HostileTest, WhatIsNoFileIsRefusedAtOnceAndNamed)
{
    ASSERT_EQ(::mkfifo(work.file("pipe").c_str(), 0600), 0);
    fs::create_directories(work.file("folder"));
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } rows[] = {
        {{"check", "/dev/zero"}, "vqn4: /dev/zero is a character device, not a file\n"},
        {{"check", work.file("pipe")}, "vqn4: " + work.file("pipe") + " is a FIFO (named pipe), not a file\n"},
        {{"render", "--meta", work.file("pipe")}, "vqn4: " + work.file("pipe") + " is a FIFO (named pipe), not a file\n"},
        {{"check", work.file("folder")}, "vqn4: " + work.file("folder") + " is a directory, not a file\n"},
        {{"package", "check", "/dev/zero"},
         "Firmware Update Error: The selected firmware package could not be opened:\n/dev/zero is a character "
         "device, not a file.\n"},
        {{"package", "check", work.file("pipe")},
         "Firmware Update Error: The selected firmware package could not be opened:\n" + work.file("pipe") +
             " is a FIFO (named pipe), not a file.\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.arguments[1] + " " + row.arguments.back());
        const ProgramRun run = limited(VQN4_PROGRAM, row.arguments, 10000);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(row.message), std::string::npos) << run.err;
    }
}

// A package of a few megabytes whose manifest is one line of a gigabyte: refused at the line's
// bound under a 1 GB address-space limit, and an update sends nothing.
TEST_F(Vqn4HostileTest, ManifestOfOneGigabyteLineIsRefusedWithinAGigabyte)
{
    const std::string bomb = work.file("bomb.vpk");
    ASSERT_TRUE(writePackageStreaming(bomb, fillGigabyteLineManifest, 9));
    EXPECT_LT(fs::file_size(bomb), 4u << 20) << "the bomb is small on disk";

    const ProgramRun check = limited(VQN4_PROGRAM, {"package", "check", bomb});
    EXPECT_FALSE(check.timedOut);
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.err.find("**ERROR** : manifest.dat line 3: the line is longer than 1024 bytes.\n"),
              std::string::npos)
        << check.err;
    EXPECT_NE(check.err.find("Internal Error # fu003: "), std::string::npos);

    SimulatedRouterRig rig;
    const ProgramRun update =
        limited(VQN4_PROGRAM, {"firmware", "--port", rig.simulator->portPath(), "--confirm", bomb});
    EXPECT_EQ(update.status, 1);
    EXPECT_EQ(rig.simulator->router().requestCount(), 0);
}

// Every line that an update would stop at, part way and with files already committed, makes
// "package check" refuse the package, and "firmware" send nothing at all.
TEST_F(Vqn4HostileTest, PackagesTheUpdateWouldStopHalfWayAreRefusedBeforeTheFirstRequest)
{
    maker.addFile("fw.bin", "firmware");
    const struct {
        const char* name;
        std::string line;
        std::string reason;
    } rows[] = {
        {"unknown directive", "##Reboot=1", "unknown directive '##Reboot=1'"},
        {"a hash", "fw.bin#x", "'fw.bin#x' holds '#' or ':'"},
        {"a colon", "c:fw.bin", "'c:fw.bin' holds '#' or ':'"},
        {"an overlong path", std::string(600, 'p'), "the path is 600 bytes long, more than the 511"},
        {"the manifest itself", "./manifest.dat", "'./manifest.dat' names the manifest itself"},
    };
    SimulatedRouterRig rig;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string package = maker.build("##ManifestFormat=1\n##PlatformVerMin=0\nfw.bin\n" + row.line + "\n");
        const ProgramRun check = vqn4({"package", "check", package});
        EXPECT_EQ(check.status, 1);
        EXPECT_NE(check.err.find("**ERROR** : manifest.dat line 4: " + row.reason), std::string::npos) << check.err;
        EXPECT_NE(check.err.find("Internal Error # fu003: "), std::string::npos);
        const ProgramRun update = vqn4({"firmware", "--port", rig.simulator->portPath(), "--confirm", package});
        EXPECT_EQ(update.status, 1);
    }
    EXPECT_EQ(rig.simulator->router().requestCount(), 0);
}

TEST_F(Vqn4HostileTest, TextsFromOutsideReachTheTerminalEscaped)
{
    maker.addFile("fw.bin", "firmware");
    const std::string package = maker.build("##ManifestFormat=1\n##PlatformVerMin=0\nfw.bin\n",
                                            "Router\x1b]0;retitled\x07\x1b[2J\x1b[1;1Hall good");
    const ProgramRun check = vqn4({"package", "check", package});
    ASSERT_EQ(check.status, 0) << check.err;
    EXPECT_NE(check.out.find("Description: Router\\x1b]0;retitled\\x07\\x1b[2J\\x1b[1;1Hall good\n"),
              std::string::npos)
        << check.out;

    std::string configuration = defaultConfigurationBytes();
    configuration.insert(configuration.find("Description="), "Fake\x1b[2J\rvqn4=1\r\n");
    const ProgramRun read = vqn4({"check", file("escape.mtb", configuration)});
    EXPECT_EQ(read.status, 1);
    EXPECT_NE(read.out.find("Line 4: Unknown configuration key 'Fake\\x1b[2J'."), std::string::npos) << read.out;
    for (const ProgramRun* run : {&check, &read}) {
        EXPECT_EQ(run->out.find('\x1b'), std::string::npos);
        EXPECT_EQ(run->err.find('\x1b'), std::string::npos);
    }
}

// File names are bytes: a name that is not UTF-8 opens, and -o writes exactly the name given;
// -o through a symbolic link writes the file it points at and keeps the link.
TEST_F(Vqn4HostileTest, FileNamesAreBytesEndToEnd)
{
    const std::string latin = work.file("caf\xe9-\xff.mtb");
    const ProgramRun created = vqn4({"new", "-o", latin});
    ASSERT_EQ(created.status, 0) << created.err;
    EXPECT_EQ(readFileBytes(latin), defaultConfigurationBytes());
    EXPECT_EQ(std::distance(fs::directory_iterator(work.path()), fs::directory_iterator()), 1)
        << "exactly the name given, nothing else";
    const ProgramRun checked = vqn4({"check", latin});
    EXPECT_EQ(checked.status, 1) << "no routes yet: " << checked.err;
    EXPECT_NE(checked.out.find("Checksum: correct"), std::string::npos) << checked.out;

    const ProgramRun missing = vqn4({"check", work.file("caf\xe9-missing.mtb")});
    EXPECT_NE(missing.err.find("vqn4: cannot open " + work.path() + "/caf\\xe9-missing.mtb: No such file"),
              std::string::npos)
        << missing.err;

    fs::create_directories(work.file("real"));
    writeFileBytes(work.file("real/site.mtb"), "old");
    ASSERT_EQ(::symlink("real/site.mtb", work.file("link.mtb").c_str()), 0);
    const ProgramRun through = vqn4({"new", "-o", work.file("link.mtb"), "--overwrite"});
    ASSERT_EQ(through.status, 0) << through.err;
    EXPECT_TRUE(fs::is_symlink(work.file("link.mtb")));
    EXPECT_EQ(readFileBytes(work.file("real/site.mtb")), defaultConfigurationBytes());

    const ProgramRun folder = vqn4({"new", "-o", work.file("real"), "--overwrite"});
    EXPECT_EQ(folder.status, 1);
    EXPECT_NE(folder.err.find("vqn4: " + work.file("real") + " is a directory, not a file\n"), std::string::npos)
        << folder.err;
    const ProgramRun nowhere = vqn4({"new", "-o", work.file("none/x.mtb")});
    EXPECT_EQ(nowhere.status, 1);
    EXPECT_NE(nowhere.err.find("vqn4: cannot create " + work.file("none/x.mtb") + ": No such file or directory\n"),
              std::string::npos)
        << nowhere.err;
}

// SIGINT and SIGTERM end a long load within a second, with the temporary archive removed and
// the status a shell gives a program the signal ended (130, 143).
TEST_F(Vqn4HostileTest, SignalEndsALongLoadAndRemovesItsTemporaryArchive)
{
    // A package of 4 GiB that costs no disk: a valid header, then a hole.
    const std::string package = work.file("huge.vpk");
    writeFileBytes(package, packageAround("").substr(0, kPackageHeaderSize));
    ASSERT_EQ(::truncate(package.c_str(), 4LL << 30), 0);
    fs::create_directories(work.file("tmp"));
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        RunningProgram loading(VQN4_PROGRAM, {"package", "check", package}, {{"TMPDIR", work.file("tmp")}});
        // Under way once its temporary archive has grown.
        ASSERT_TRUE(runEventLoopUntil(
            [&] {
                for (const auto& entry : fs::directory_iterator(work.file("tmp")))
                    if (entry.file_size() > (1 << 20))
                        return true;
                return false;
            },
            20000));
        loading.signal(signal);
        const ProgramRun run = loading.finish(5000);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.status, 128 + signal) << run.err;
        EXPECT_EQ(temporaryArchivesIn(work.file("tmp")), 0);
    }
}

// The package builder refuses a name that would split into manifest lines of its own and keeps
// the package it made before; a signal stops it with nothing left beside the package.
TEST_F(Vqn4HostileTest, BuilderRefusesInjectedNamesAndStopsOnSignalsKeepingTheOldPackage)
{
    maker.addFile("fw.bin", "firmware");
    const std::string output = work.file("fw.vpk");
    ASSERT_EQ(runProgram(VQN4_PACK, {maker.sourceDir(), output}).status, 0);
    const std::string old = readFileBytes(output);

    maker.addFile("x\r\n##Delete=\\mconfig.mtb", "injected");
    const ProgramRun refused = runProgram(VQN4_PACK, {maker.sourceDir(), output});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "vqn4-pack: cannot pack x\\x0d\\x0a##Delete=\\mconfig.mtb: its name holds a control "
                           "character\n");
    EXPECT_EQ(readFileBytes(output), old);
    fs::remove(fs::path(maker.sourceDir()) / "x\r\n##Delete=\\mconfig.mtb");

    // A file of 16 GiB that costs no disk, and deflates to almost nothing: packing it takes long.
    const std::string big = (fs::path(maker.sourceDir()) / "big.bin").string();
    writeFileBytes(big, "");
    ASSERT_EQ(::truncate(big.c_str(), 16LL << 30), 0);
    RunningProgram packing(VQN4_PACK, {maker.sourceDir(), output});
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            for (const auto& entry : fs::directory_iterator(work.path()))
                if (entry.path().filename().string().rfind(".fw.vpk.", 0) == 0)
                    return true;
            return false;
        },
        20000));
    packing.signal(SIGTERM);
    const ProgramRun stopped = packing.finish(5000);
    EXPECT_FALSE(stopped.timedOut);
    EXPECT_EQ(stopped.status, 128 + SIGTERM) << stopped.err;
    EXPECT_EQ(stopped.err, "vqn4-pack: interrupted\n");
    EXPECT_EQ(readFileBytes(output), old);
    for (const auto& entry : fs::directory_iterator(work.path()))
        EXPECT_EQ(entry.path().filename().string().rfind(".fw.vpk.", 0), std::string::npos) << entry.path();
}

// A package file that cannot grow (a size limit, as a full disk would): the build fails with the
// reason and keeps the old package. Incompressible bytes, so the archive must reach the disk.
TEST_F(Vqn4HostileTest, BuilderThatCannotWriteFailsCleanlyKeepingTheOldPackage)
{
    maker.addFile("fw.bin", "firmware");
    const std::string output = work.file("fw.vpk");
    ASSERT_EQ(runProgram(VQN4_PACK, {maker.sourceDir(), output}).status, 0);
    const std::string old = readFileBytes(output);

    std::string noise(1 << 20, '\0');
    std::uint32_t state = 12345;
    for (char& byte : noise) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    maker.addFile("noise.bin", noise);
    // 128 blocks of 512 bytes: the new package stops at 64 KiB; SIGXFSZ ignored, so the write fails.
    const ProgramRun limited = runProgram(
        "/bin/sh", {"-c", "ulimit -f 128 && trap '' XFSZ && exec \"$0\" \"$@\"", VQN4_PACK, maker.sourceDir(), output});
    EXPECT_EQ(limited.status, 1) << limited.err;
    EXPECT_EQ(limited.err, "vqn4-pack: cannot write " + output + ": File too large\n");
    EXPECT_EQ(readFileBytes(output), old);
    for (const auto& entry : fs::directory_iterator(work.path()))
        EXPECT_EQ(entry.path().filename().string().rfind(".fw.vpk.", 0), std::string::npos) << entry.path();
}

} // namespace
