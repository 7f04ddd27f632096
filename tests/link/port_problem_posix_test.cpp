#include <cerrno>
#include <chrono>
#include <functional>
#include <future>
#include <string>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "link/port_discovery.h"
#include "link/port_outcome.h"
#include "sim/pty_port.h"
#include "support/holding_process.h"
#include "support/temp_dir.h"
#include "support/wx_print.h"

// Every cause of a failed open on a POSIX system produced for real: files that are no ports, a path that is gone,
// a device the user may not open, a device another program holds. What the user reads is the
// sentence of describePortProblem(), the same in the window's log and on the command line.

namespace {

// Runs work in a child process that gave up root (no groups, user and group nobody) and returns
// what it printed. The kernel lets root past file permissions, so only such a child meets them.
std::string runAsNobody(const std::function<std::string()>& work)
{
    int out[2];
    if (pipe(out) != 0)
        return "pipe failed";
    const pid_t child = fork();
    if (child == 0) {
        close(out[0]);
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        const std::string text = work();
        const ssize_t ignored = write(out[1], text.data(), text.size());
        (void)ignored;
        _exit(0);
    }
    close(out[1]);
    std::string text;
    char buffer[512];
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(got));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : "child failed";
}

TEST(PosixPortCauses, NamesThatAreNoPortsAreRefusedWithoutWaiting)
{
    TempDir dir;
    writeFileBytes(dir.file("file"), "not a port");
    ASSERT_EQ(mkdir(dir.file("folder").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    writeFileBytes(dir.file("removed"), "");
    ASSERT_EQ(unlink(dir.file("removed").c_str()), 0);

    const struct {
        std::string path;
        IoResult result;
        PortCause cause;
        std::string text; // the sentence, or its start
    } cases[] = {
        {dir.file("file"), IoResult::notSerial, PortCause::notSerial,
         dir.file("file") + " is not a serial port (a regular file)."},
        {dir.file("folder"), IoResult::notSerial, PortCause::notSerial,
         dir.file("folder") + " is not a serial port (a directory)."},
        {dir.file("fifo"), IoResult::notSerial, PortCause::notSerial,
         dir.file("fifo") + " is not a serial port (a FIFO)."},
        {"/dev/null", IoResult::notSerial, PortCause::notSerial,
         "/dev/null is not a serial port (a device that is not a terminal)."},
        {dir.file("removed"), IoResult::openFailed, PortCause::notPresent,
         dir.file("removed") + " is not present: unplugged, or a different name? "},
        {"", IoResult::badName, PortCause::noPort, "No serial port is chosen. "},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.path);
        // A FIFO that the port opened for reading would wait for a writer for ever: the open
        // must come back on its own.
        auto pending = std::async(std::launch::async, [&] { return openAndDiagnose(row.path); });
        if (pending.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            const int writer = ::open(dir.file("fifo").c_str(), O_RDWR | O_NONBLOCK); // lets it go
            pending.wait();
            close(writer);
            FAIL() << "the open waited";
        }
        const PortOutcome outcome = pending.get();
        EXPECT_EQ(outcome.result, row.result);
        EXPECT_EQ(outcome.problem.cause, row.cause);
        EXPECT_EQ(outcome.text.utf8_string().rfind(row.text, 0), 0u) << outcome.text;
    }
}

// A device path that does not exist: the cause comes with the ports this computer has.
TEST(PosixPortCauses, AMissingDeviceIsToldWithThePortsThatAre)
{
    const PortOutcome outcome = openAndDiagnose("/dev/vqn4-gone");
    EXPECT_EQ(outcome.result, IoResult::openFailed);
    EXPECT_EQ(outcome.problem.osError, ENOENT);
    EXPECT_EQ(outcome.problem.cause, PortCause::notPresent);
    EXPECT_EQ(outcome.problem.present, listSystemSerialPorts());
}

class PtyCauses : public testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(master.create(&error)) << error;
        path = master.slavePath();
    }

    PtyPort master;
    std::string path;
};

TEST_F(PtyCauses, AUserOutsideTheDevicesGroupIsToldWhichGroupToJoin)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "giving the device to another group needs root";
    const group* dialout = getgrnam("dialout");
    ASSERT_NE(dialout, nullptr) << "Debian's serial port group";
    ASSERT_EQ(chown(path.c_str(), 0, dialout->gr_gid), 0);
    ASSERT_EQ(chmod(path.c_str(), 0660), 0);

    const std::string told = runAsNobody([&] {
        const PortOutcome outcome = openAndDiagnose(path);
        return std::to_string(ioCode(outcome.result)) + "|" + outcome.text.utf8_string();
    });
    EXPECT_EQ(told,
              std::to_string(ioCode(IoResult::openFailed)) + "|No permission to open " + path +
                  ": it belongs to group 'dialout'. Join it with 'sudo usermod -aG dialout $USER', then "
                  "log out and in again.");
}

TEST_F(PtyCauses, ADeviceOnlyItsOwnerMayOpenNamesTheOwner)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "changing the device's owner needs root";
    ASSERT_EQ(chown(path.c_str(), 0, 0), 0);
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    const std::string told = runAsNobody([&] { return openAndDiagnose(path).text.utf8_string(); });
    EXPECT_EQ(told, "No permission to open " + path + ": only user 'root' may open it.");
}

TEST_F(PtyCauses, TwoProgramsNeverShareAPortRootOrNot)
{
    RouterPort first;
    first.configurePort(path, routerLinkSettings());
    ASSERT_EQ(first.open(), IoResult::ok);

    // Another program that locks the line, as serial programs do: refused while we hold it.
    const int other = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(other, 0) << "root passes the terminal's exclusive mode";
    EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(errno, EWOULDBLOCK);

    // A second opener in this program (root too) is refused at once, as in use.
    const PortOutcome second = openAndDiagnose(path);
    EXPECT_EQ(second.result, IoResult::busy);
    EXPECT_EQ(second.problem.cause, PortCause::inUse);

    first.close();
    EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), 0) << "the lock goes with Close";
    const PortOutcome whileOtherLocks = openAndDiagnose(path);
    EXPECT_EQ(whileOtherLocks.result, IoResult::busy);
    flock(other, LOCK_UN);
    EXPECT_EQ(openAndDiagnose(path).result, IoResult::ok);
    close(other);
}

TEST_F(PtyCauses, ALineHeldInExclusiveModeIsInUseForRootToo)
{
    const int other = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(other, 0);
    ASSERT_EQ(ioctl(other, TIOCEXCL), 0);
    EXPECT_EQ(openAndDiagnose(path).result, IoResult::busy);
    int exclusive = 0;
    ASSERT_EQ(ioctl(other, TIOCGEXCL, &exclusive), 0);
    EXPECT_NE(exclusive, 0) << "the refused open must leave the holder's exclusive mode alone";
    ioctl(other, TIOCNXCL);
    EXPECT_EQ(openAndDiagnose(path).result, IoResult::ok);
    close(other);
}

// The holder is named whether it locked the line (found in the table of locks) or holds it in
// exclusive mode only (found among the processes' open descriptors).
TEST_F(PtyCauses, InUseNamesTheProgramThatHoldsThePort)
{
    for (const bool byLock : {true, false}) {
        SCOPED_TRACE(byLock ? "lock" : "exclusive mode");
        HoldingProcess holder([&] {
            const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            return fd >= 0 && (byLock ? flock(fd, LOCK_EX | LOCK_NB) : ioctl(fd, TIOCEXCL)) == 0;
        });
        ASSERT_TRUE(holder.holds());

        const wxString held =
            wxString::Format("core_tests, process %d", static_cast<int>(holder.pid())); // a copy of us
        const PortOutcome outcome = openAndDiagnose(path);
        holder.end();

        EXPECT_EQ(outcome.result, IoResult::busy);
        EXPECT_EQ(outcome.problem.holder, held);
        EXPECT_EQ(outcome.text, wxString::FromUTF8(path) + " is in use by another program (" + held +
                                    "). Close it, then retry.");
        const int clear = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK); // root passes exclusive mode
        ioctl(clear, TIOCNXCL); // which the killed holder left on the line
        close(clear);
    }

    // Without a holder to name, the sentence says only what is known.
    PortProblem unnamed;
    unnamed.cause = PortCause::inUse;
    unnamed.port = "/dev/ttyUSB0";
    EXPECT_EQ(describePortProblem(unnamed),
              "/dev/ttyUSB0 is in use by another program. Close it, then retry.");
}

TEST_F(PtyCauses, APortWhoseOtherSideClosesHasGoneAway)
{
    RouterPort port;
    port.configurePort(path, routerLinkSettings());
    ASSERT_EQ(port.open(), IoResult::ok);
    master.close(); // the other side goes, as an unplugged adapter does

    char buffer[8];
    EXPECT_EQ(port.read(buffer, sizeof buffer), ioCode(IoResult::gone));
    EXPECT_EQ(port.write("x", 1), ioCode(IoResult::gone));
    EXPECT_EQ(port.lastFailure().osError, EIO);
    const PortProblem problem = diagnosePortFailure(port.getDeviceName(), port.lastFailure());
    EXPECT_EQ(problem.cause, PortCause::gone);
    EXPECT_EQ(describePortProblem(problem),
              wxString::FromUTF8(path) + " went away: unplugged, or closed at the other end.");
    port.close();

    // Opening it again finds it gone.
    const PortOutcome again = openAndDiagnose(path);
    EXPECT_EQ(again.problem.cause, PortCause::notPresent);
}

TEST(PosixPortCauses, EachErrnoOfAFailedOpenHasItsCause)
{
    const struct {
        IoFailure failure;
        PortCause cause;
    } cases[] = {
        {{IoResult::openFailed, ENOENT}, PortCause::notPresent},
        {{IoResult::openFailed, ENXIO}, PortCause::notPresent},
        {{IoResult::openFailed, ENODEV}, PortCause::notPresent},
        {{IoResult::openFailed, EIO}, PortCause::notPresent},
        {{IoResult::openFailed, EACCES}, PortCause::noPermission},
        {{IoResult::openFailed, EPERM}, PortCause::noPermission},
        {{IoResult::busy, EBUSY}, PortCause::inUse},
        {{IoResult::busy, EWOULDBLOCK}, PortCause::inUse},
        {{IoResult::openFailed, EISDIR}, PortCause::notSerial},
        {{IoResult::notSerial, ENOTTY}, PortCause::notSerial},
        {{IoResult::badSettings, EINVAL}, PortCause::settings},
        {{IoResult::gone, 0}, PortCause::gone},
        {{IoResult::gone, EIO}, PortCause::gone},
        {{IoResult::timeout, 0}, PortCause::stalled},
        {{IoResult::ioError, EBADF}, PortCause::failed},
        {{IoResult::openFailed, EMFILE}, PortCause::failed},
        {{IoResult::badName, ENAMETOOLONG}, PortCause::nameTooLong},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.failure.osError);
        SCOPED_TRACE(describeIoResult(row.failure.result));
        EXPECT_EQ(portCauseOf("/dev/ttyUSB0", row.failure), row.cause);
    }
    PortProblem other;
    other.port = "/dev/ttyUSB0";
    other.osError = EMFILE;
    EXPECT_EQ(describePortProblem(other), "/dev/ttyUSB0: Too many open files.");
}

} // namespace
