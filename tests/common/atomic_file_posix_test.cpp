#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include <cstddef>

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "common/atomic_file.h"
#include "common/seam_helpers.h"
#include "support/temp_dir.h"
#include "support/wx_print.h"

// Saving in one step on POSIX: the new file is renamed over the old one, keeps its permissions
// and owner, goes through symbolic links, and stays whole when the program is killed at any
// moment or the disk fills up.

namespace fs = std::filesystem;

namespace
{

struct stat statOf(const std::string& path)
{
    struct stat info {
    };
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

TEST(AtomicFile, RenamesANewFileOverTheOldOne)
{
    TempDir dir;
    const std::string target = dir.file("config.mtb");
    writeFileBytes(target, "old contents");
    const ino_t oldInode = statOf(target).st_ino;
    ASSERT_TRUE(save(target, std::string(200000, 'n')));
    EXPECT_EQ(readFileBytes(target), std::string(200000, 'n'));
    EXPECT_NE(statOf(target).st_ino, oldInode) << "a new file renamed over the old one";
}

TEST(AtomicFile, KeepsTheOldFilesPermissionsAndOwner)
{
    TempDir dir;
    const std::string target = dir.file("shared.mtb");
    writeFileBytes(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    // As root (CI) the owner can be given away and must come back; as a user the group is kept.
    const bool root = ::geteuid() == 0;
    const uid_t owner = root ? 65534 : ::geteuid();
    ASSERT_EQ(::chown(target.c_str(), owner, ::getegid()), 0);
    ASSERT_TRUE(save(target, "new"));
    const struct stat info = statOf(target);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(info.st_uid, owner);
    EXPECT_EQ(readFileBytes(target), "new");
}

TEST(AtomicFile, NewFileTakesTheUmask)
{
    TempDir dir;
    const mode_t old = ::umask(027);
    const bool saved = save(dir.file("new.mtb"), "new");
    ::umask(old);
    ASSERT_TRUE(saved);
    EXPECT_EQ(statOf(dir.file("new.mtb")).st_mode & 07777, 0640u);
}

TEST(AtomicFile, SavesThroughSymbolicLinksAndKeepsThem)
{
    TempDir dir;
    fs::create_directories(dir.file("real"));
    writeFileBytes(dir.file("real/config.mtb"), "old");
    ASSERT_EQ(::symlink("real/config.mtb", dir.file("relative").c_str()), 0);
    ASSERT_EQ(::symlink(dir.file("relative").c_str(), dir.file("chain").c_str()), 0);
    ASSERT_EQ(::symlink("real/later.mtb", dir.file("dangling").c_str()), 0);

    ASSERT_TRUE(save(dir.file("chain"), "through two links"));
    EXPECT_TRUE(S_ISLNK(statOf(dir.file("chain")).st_mode));
    EXPECT_TRUE(S_ISLNK(statOf(dir.file("relative")).st_mode));
    EXPECT_EQ(readFileBytes(dir.file("real/config.mtb")), "through two links");

    ASSERT_TRUE(save(dir.file("dangling"), "created where the link points"));
    EXPECT_TRUE(S_ISLNK(statOf(dir.file("dangling")).st_mode));
    EXPECT_EQ(readFileBytes(dir.file("real/later.mtb")), "created where the link points");
    EXPECT_EQ(othersIn(dir.file("real"), {"config.mtb", "later.mtb"}), kNothingElse);

    ASSERT_EQ(::symlink("loop", dir.file("loop").c_str()), 0);
    wxString error;
    EXPECT_FALSE(save(dir.file("loop"), "x", &error));
    EXPECT_EQ(error, "cannot save " + dir.file("loop") + ": Too many levels of symbolic links");
}

TEST(AtomicFile, RefusesAFifoWithoutOpeningIt)
{
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
    wxString error;
    // A FIFO without a reader would block an ordinary open forever.
    EXPECT_FALSE(save(dir.file("pipe"), "x", &error));
    EXPECT_EQ(error, dir.file("pipe") + " is a FIFO (named pipe), not a file");
    EXPECT_TRUE(fs::is_fifo(dir.file("pipe")));
    EXPECT_EQ(othersIn(dir.path(), {"pipe"}), kNothingElse);
}

TEST(AtomicFile, FailedWriteKeepsTheOldFile)
{
    TempDir dir;
    const std::string target = dir.file("config.mtb");
    writeFileBytes(target, "old contents");

    // A disk that fills up: the process may not write more than 1000 bytes to a file.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = 1000;
    setrlimit(RLIMIT_FSIZE, &limited);
    wxString error;
    const bool saved_ = save(target, std::string(300000, 'x'), &error);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved_);
    EXPECT_EQ(error, "cannot write " + target + ": File too large");
    EXPECT_EQ(readFileBytes(target), "old contents");
    EXPECT_EQ(othersIn(dir.path(), {"config.mtb"}), kNothingElse);
}

// In a child process: every rename stops the process before it happens, with a byte on the pipe
// to tell the parent. Whatever the writer did before its rename has been done by then.
int stopAtRenameWrite = -1;

extern "C" void onRename(int)
{
    (void)!::write(stopAtRenameWrite, "r", 1);
    for (;;)
        ::pause();
}

bool stopAtRename(int tellFd)
{
    stopAtRenameWrite = tellFd;
    struct sigaction action = {};
    action.sa_handler = onRename;
    if (::sigaction(SIGSYS, &action, nullptr) != 0 || ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return false;
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
#ifdef __NR_rename
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_rename, 3, 0),
#else
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_renameat, 3, 0),
#endif
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_renameat, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_renameat2, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRAP),
    };
    sock_fprog program = {static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    return ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program, 0, 0) == 0;
}

// A program killed after writing the new contents and before they are renamed into place: the
// old file is still there, whole (a writer that removed it first would have left nothing).
TEST(AtomicFile, KilledBetweenItsWriteAndItsRenameLeavesTheOldFileWhole)
{
    TempDir dir;
    const std::string target = dir.file("config.mtb");
    writeFileBytes(target, "old contents");
    int stopped[2];
    ASSERT_EQ(::pipe(stopped), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (stopAtRename(stopped[1]))
            save(target, std::string(100000, 'n'));
        ::_exit(1); // not stopped: the parent sees the pipe close without a byte
    }
    ::close(stopped[1]);
    char what = 0;
    const bool reachedRename = ::read(stopped[0], &what, 1) == 1;
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(stopped[0]);
    ASSERT_TRUE(reachedRename);
    EXPECT_EQ(readFileBytes(target), "old contents");
}

// A program killed at any moment while it saves again and again: the path always holds one whole
// file, never none and never a mixture.
TEST(AtomicFile, KilledAtAnyMomentLeavesOneWholeFile)
{
    TempDir dir;
    const std::string target = dir.file("config.mtb");
    const std::string first(300000, 'a');
    const std::string second(300000, 'b');
    writeFileBytes(target, first);
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 0;; ++i)
                save(target, i % 2 ? first : second);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(1000 + random() % 30000));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        const std::string found = readFileBytes(target);
        ASSERT_TRUE(found == first || found == second) << "found " << found.size() << " bytes";
    }
}

} // namespace
