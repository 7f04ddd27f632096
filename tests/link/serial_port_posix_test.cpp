#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "link/serial_port.h"
#include "sim/pty_port.h"

// The serial port on a POSIX terminal device, produced for real on a pseudo-terminal.

namespace {

using Clock = std::chrono::steady_clock;

long elapsedMs(Clock::time_point since)
{
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// Reads from a device until `expected` bytes came, waiting for each arrival (2 s at most).
std::string readArriving(ByteDevice& device, int fd, std::size_t expected)
{
    std::string got;
    const auto start = Clock::now();
    char buffer[256];
    while (got.size() < expected && elapsedMs(start) < 2000) {
        const int count = device.read(buffer, sizeof buffer);
        if (count < 0)
            break;
        got.append(buffer, static_cast<std::size_t>(count));
        pollfd arriving{fd, POLLIN, 0};
        if (count == 0)
            ::poll(&arriving, 1, 100);
    }
    return got;
}

// Opens the device as an ordinary user would: from a child process that gave up root, since
// the kernel lets root past exclusive mode. Returns 0 or the errno of the failed open.
int openAsOrdinaryUser(const std::string& device)
{
    if (getuid() != 0) {
        const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd < 0)
            return errno;
        ::close(fd);
        return 0;
    }
    const pid_t child = fork();
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(255);
        const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        _exit(fd < 0 ? errno : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class SerialPortTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(master.create(&error)) << error;
    }

    PtyPort master;
    RouterPort port;
};

TEST_F(SerialPortTest, OpensAPseudoTerminalAndCarriesBytesBothWays)
{
    port.configurePort(master.slavePath(), routerLinkSettings());
    EXPECT_EQ(port.getDeviceName(), master.slavePath());
    ASSERT_EQ(port.open(), IoResult::ok);
    EXPECT_TRUE(port.isOpen());

    EXPECT_EQ(port.write("\x00\xBB\x12\x56\xFF\xC0", 6), 6);
    EXPECT_EQ(readArriving(master, master.fd(), 6), std::string("\x00\xBB\x12\x56\xFF\xC0", 6));

    ASSERT_EQ(master.write("\xC0\x11\x13\n\r", 5), 5); // raw: no flow control, no line editing
    EXPECT_EQ(readArriving(port, static_cast<int>(port.nativeHandle()), 5), "\xC0\x11\x13\n\r");
    EXPECT_EQ(port.close(), IoResult::ok);
    EXPECT_FALSE(port.isOpen());
}

TEST_F(SerialPortTest, ReadWithNothingWaitingReturnsAtOnce)
{
    port.configurePort(master.slavePath(), routerLinkSettings());
    ASSERT_EQ(port.open(), IoResult::ok);
    // A read can wait only on a descriptor that blocks; the port's never does.
    ASSERT_GE(port.nativeHandle(), 0);
    EXPECT_NE(fcntl(static_cast<int>(port.nativeHandle()), F_GETFL) & O_NONBLOCK, 0);
    char buffer[16];
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(port.read(buffer, sizeof buffer), 0);
}

TEST_F(SerialPortTest, BytesLeftFromAnEarlierUserAreDiscardedOnOpen)
{
    ASSERT_EQ(master.write("stale", 5), 5);
    // The bytes wait at the terminal's side before the port is opened.
    const int earlier = ::open(master.slavePath().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(earlier, 0);
    pollfd waiting{earlier, POLLIN, 0};
    EXPECT_EQ(::poll(&waiting, 1, 5000), 1);
    ::close(earlier);
    port.configurePort(master.slavePath(), routerLinkSettings());
    ASSERT_EQ(port.open(), IoResult::ok);
    char buffer[16];
    EXPECT_EQ(port.read(buffer, sizeof buffer), 0);
}

TEST_F(SerialPortTest, RefusesAMissingDevice)
{
    port.configurePort("/dev/vqn4-no-such-port", routerLinkSettings());
    EXPECT_EQ(port.open(), IoResult::openFailed);
    EXPECT_FALSE(port.isOpen());
    port.configurePort("", routerLinkSettings());
    EXPECT_EQ(port.open(), IoResult::badName);
}

TEST_F(SerialPortTest, RefusesAFileThatIsNoTerminal)
{
    port.configurePort("/dev/null", routerLinkSettings());
    EXPECT_NE(port.open(), IoResult::ok);
}

TEST_F(SerialPortTest, RefusesUnsupportedSettings)
{
    SerialSettings settings = routerLinkSettings();
    settings.baudRate = 12345;
    port.configurePort(master.slavePath(), settings);
    EXPECT_EQ(port.open(), IoResult::badSettings);
    EXPECT_FALSE(port.isOpen());
}

TEST_F(SerialPortTest, ANameLongerThanTheFieldIsNeverTruncated)
{
    // A link whose name is exactly as long as the field opens; the same name with one more
    // character would, cut to the field, name that link: it must fail instead.
    char pattern[] = "/tmp/vq-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string directory = pattern;
    std::string link = directory + "/";
    link += std::string(RouterPort::kMaxDeviceNameLength - link.size(), 'p');
    ASSERT_EQ(link.size(), RouterPort::kMaxDeviceNameLength);
    ASSERT_EQ(symlink(master.slavePath().c_str(), link.c_str()), 0);

    port.configurePort(link, routerLinkSettings());
    EXPECT_EQ(port.open(), IoResult::ok);
    port.close();

    port.configurePort(link + "x", routerLinkSettings());
    EXPECT_EQ(port.getDeviceName(), link + "x");
    EXPECT_EQ(port.open(), IoResult::badName);
    EXPECT_FALSE(port.isOpen());

    unlink(link.c_str());
    rmdir(directory.c_str());
}

TEST_F(SerialPortTest, ExclusiveWhileOpenAndFreeAfterClose)
{
    chmod(master.slavePath().c_str(), 0666); // so that the ordinary user may open it at all
    port.configurePort(master.slavePath(), routerLinkSettings());
    ASSERT_EQ(port.open(), IoResult::ok);
    EXPECT_EQ(openAsOrdinaryUser(master.slavePath()), EBUSY);
    port.close();
    // Exclusive mode would outlive the close on a pseudo-terminal whose other side stays open.
    EXPECT_EQ(openAsOrdinaryUser(master.slavePath()), 0);
}

TEST_F(SerialPortTest, AWriteToAStalledPeerGivesUp)
{
    // Nobody reads the other side: the pseudo-terminal's buffers fill, and a write must then
    // end by its deadline instead of blocking.
    port.configurePort(master.slavePath(), routerLinkSettings());
    port.setWriteTimeout(200);
    ASSERT_EQ(port.open(), IoResult::ok);
    const std::string block(1024, 'x');
    int result = 0;
    long slowest = 0;
    for (int i = 0; i < 1000; ++i) {
        const auto start = Clock::now();
        result = port.write(block.data(), block.size());
        slowest = std::max(slowest, elapsedMs(start));
        if (result != static_cast<int>(block.size()))
            break;
    }
    // Every write returned (a blocking one would never have), the last one short, after waiting
    // out its deadline.
    EXPECT_LT(result, static_cast<int>(block.size()));
    EXPECT_GE(slowest, 200);
    EXPECT_EQ(port.write("y", 1), ioCode(IoResult::timeout));
}

} // namespace
