// SystemSerialPort on POSIX: a terminal device through termios.

#include "link/serial_port.h"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <wx/evtloop.h>
#include <wx/evtloopsrc.h>

#include "link/posix_io.h"
#include "link/system_serial_line.h"

namespace {

bool baudConstant(int rate, speed_t* speed)
{
    static const struct {
        int rate;
        speed_t speed;
    } kRates[] = {{1200, B1200},     {2400, B2400},     {4800, B4800},    {9600, B9600},
                  {19200, B19200},   {38400, B38400},   {57600, B57600},  {115200, B115200},
                  {230400, B230400}, {460800, B460800}, {921600, B921600}};
    for (const auto& entry : kRates) {
        if (entry.rate == rate) {
            *speed = entry.speed;
            return true;
        }
    }
    return false;
}

bool applySettings(int fd, const SerialSettings& settings)
{
    speed_t speed;
    if (!baudConstant(settings.baudRate, &speed))
        return false;
    if (settings.wordLength < 5 || settings.wordLength > 8)
        return false;
    if (settings.stopBits != 1 && settings.stopBits != 2)
        return false;

    termios tio{};
    if (tcgetattr(fd, &tio) != 0)
        return false;
    cfmakeraw(&tio);
    if (cfsetispeed(&tio, speed) != 0 || cfsetospeed(&tio, speed) != 0)
        return false;

    static const tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    tio.c_cflag |= kSizes[settings.wordLength - 5] | CLOCAL | CREAD;
    if (settings.parity != SerialParity::none)
        tio.c_cflag |= PARENB | (settings.parity == SerialParity::odd ? PARODD : 0);
    if (settings.stopBits == 2)
        tio.c_cflag |= CSTOPB;
    if (settings.rtsCts)
        tio.c_cflag |= CRTSCTS;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (settings.xonXoff)
        tio.c_iflag |= IXON | IXOFF;
    // Reads never wait: with non-blocking descriptors these only matter if that flag is lost.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    return tcsetattr(fd, TCSANOW, &tio) == 0;
}

// Hands the event loop's news of the descriptor to the watcher. A hang-up arrives as an exception
// on some loops and as readable input on others; both are read the same way. The watcher may end
// the watch while it is being called.
class DescriptorWatch : public wxEventLoopSourceHandler {
public:
    void OnReadWaiting() override { tell(); }
    void OnWriteWaiting() override {}
    void OnExceptionWaiting() override { tell(); }

    std::function<void()> onInput;

private:
    void tell()
    {
        const std::function<void()> call = onInput;
        if (call)
            call();
    }
};

} // namespace

// A terminal device.
class TermiosSerialLine : public SystemSerialLine {
public:
    ~TermiosSerialLine() override { close(); }

    IoResult open(const wxString& deviceName, const SerialSettings& settings) override;
    bool isOpen() const override { return fd_ >= 0; }
    int read(char* buffer, std::size_t count) override;
    int write(const char* buffer, std::size_t count) override;
    IoResult close() override;
    IoFailure lastFailure() const override { return failure_; }
    bool watchInput(std::function<void()> onInput) override;
    void unwatchInput() override;
    void setWriteTimeout(int milliseconds) override { writeTimeoutMs_ = milliseconds; }
    std::intptr_t nativeHandle() const override { return fd_; }

private:
    IoResult fail(IoResult result, int osError)
    {
        failure_ = IoFailure{result, osError};
        return result;
    }
    IoResult claim(int fd, const SerialSettings& settings);

    int fd_ = -1;
    IoFailure failure_;
    int baudRate_ = 115200;
    int writeTimeoutMs_ = SystemSerialPort::kDefaultWriteTimeoutMs;
    DescriptorWatch watch_;
    std::unique_ptr<wxEventLoopSource> watchSource_; // while the descriptor is watched
};

IoResult TermiosSerialLine::open(const wxString& deviceName, const SerialSettings& settings)
{
    if (fd_ >= 0)
        close();
    failure_ = IoFailure();
    if (deviceName.empty())
        return fail(IoResult::badName, 0);

    // Only a character device is opened at all: opening a FIFO may wait for a writer, and a
    // regular file or a directory is no port whatever it holds.
    const std::string path(deviceName.utf8_str().data());
    struct stat info {
    };
    if (::stat(path.c_str(), &info) != 0)
        return fail(IoResult::openFailed, errno);
    if (!S_ISCHR(info.st_mode))
        return fail(IoResult::notSerial, S_ISDIR(info.st_mode) ? EISDIR : ENOTTY);

    const int opened = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (opened < 0)
        return fail(errno == EBUSY ? IoResult::busy : IoResult::openFailed, errno);
    const IoResult claimed = claim(opened, settings);
    if (claimed != IoResult::ok) {
        ::close(opened); // releases the lock, if it was taken
        return claimed;
    }
    // DTR and RTS on. A pseudo-terminal has no modem lines and answers ENOTTY: harmless.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(opened, TIOCMBIS, &lines);
    tcflush(opened, TCIFLUSH);

    fd_ = opened;
    baudRate_ = settings.baudRate;
    return IoResult::ok;
}

// Makes the opened device ours: a terminal, not held by another program, with our settings.
IoResult TermiosSerialLine::claim(int opened, const SerialSettings& settings)
{
    struct stat info {
    };
    if (fstat(opened, &info) != 0 || !S_ISCHR(info.st_mode) || !isatty(opened))
        return fail(IoResult::notSerial, ENOTTY);
    // Root passes the terminal's exclusive mode, so two root programs would share the line
    // without this lock.
    if (flock(opened, LOCK_EX | LOCK_NB) != 0)
        return fail(errno == EWOULDBLOCK ? IoResult::busy : IoResult::openFailed, errno);
#ifdef TIOCGEXCL
    // A program that holds the line by exclusive mode alone: root got past it, but must not
    // use the line, nor clear that mode on its own close.
    int exclusive = 0;
    if (ioctl(opened, TIOCGEXCL, &exclusive) == 0 && exclusive != 0)
        return fail(IoResult::busy, EBUSY);
#endif
    // Exclusive use: further opens fail with EBUSY (except for root) until close.
    if (ioctl(opened, TIOCEXCL) != 0 || !applySettings(opened, settings)) {
        const int osError = errno;
        ioctl(opened, TIOCNXCL);
        return fail(IoResult::badSettings, osError);
    }
    return IoResult::ok;
}

int TermiosSerialLine::read(char* buffer, std::size_t count)
{
    if (fd_ < 0)
        return ioCode(fail(IoResult::notOpen, 0));
    return posixio::readAvailable(fd_, buffer, count, &failure_);
}

int TermiosSerialLine::write(const char* buffer, std::size_t count)
{
    if (fd_ < 0)
        return ioCode(fail(IoResult::notOpen, 0));
    const int timeoutMs = writeTimeoutMs_ + lineTimeMs(count, baudRate_);
    return posixio::writeWithin(fd_, buffer, count, timeoutMs, &failure_);
}

IoResult TermiosSerialLine::close()
{
    unwatchInput();
    if (fd_ < 0)
        return IoResult::ok;
    // Exclusive mode would outlive close() on a device whose other side stays open (a
    // pseudo-terminal), and every later open by a normal user would then fail.
    ioctl(fd_, TIOCNXCL);
    flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
    return IoResult::ok;
}

bool TermiosSerialLine::watchInput(std::function<void()> onInput)
{
    if (fd_ < 0)
        return false;
    watch_.onInput = std::move(onInput);
    if (!watchSource_) {
        watchSource_.reset(
            wxEventLoopBase::AddSourceForFD(fd_, &watch_, wxEVENT_SOURCE_INPUT | wxEVENT_SOURCE_EXCEPTION));
    }
    return watchSource_ != nullptr;
}

void TermiosSerialLine::unwatchInput()
{
    watchSource_.reset();
    watch_.onInput = nullptr;
}

std::unique_ptr<SystemSerialLine> makeSystemSerialLine()
{
    return std::make_unique<TermiosSerialLine>();
}
