#include "link/serial_port.h"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "link/posix_io.h"

const char* describeIoResult(int result)
{
    if (result >= 0)
        return "no error";
    switch (result) {
    case ioERR_NAME:
        return "no device name, or a name too long";
    case ioERR_OPEN:
        return "the device could not be opened";
    case ioERR_BUSY:
        return "the device is in use by another program";
    case ioERR_SETTINGS:
        return "the device refused the line settings";
    case ioERR_NOT_OPEN:
        return "the port is not open";
    case ioERR_IO:
        return "the device reported an error";
    case ioERR_TIMEOUT:
        return "the device took no bytes before the deadline";
    case ioERR_GONE:
        return "the device went away";
    case ioERR_NOT_SERIAL:
        return "the name is not a serial port";
    default:
        return "unknown error";
    }
}

SerialSettings routerLinkSettings()
{
    SerialSettings settings;
    settings.baudRate = 115200;
    settings.parity = SerialParity::none;
    settings.wordLength = 8;
    settings.stopBits = 1;
    settings.rtsCts = false;
    settings.xonXoff = false;
    return settings;
}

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

// Time the bytes need on the line: 10 bits a byte (start, 8 data, stop) at the baud rate.
int lineTimeMs(std::size_t count, int baudRate)
{
    return static_cast<int>(count * 10 * 1000 / static_cast<std::size_t>(baudRate > 0 ? baudRate : 1));
}

} // namespace

TermiosSerialPort::~TermiosSerialPort()
{
    Close();
}

int TermiosSerialPort::fail(int result, int osError)
{
    failure_ = IoFailure{result, osError};
    return result;
}

int TermiosSerialPort::Open(const wxString& deviceName, const SerialSettings& settings)
{
    if (IsOpen())
        Close();
    failure_ = IoFailure();
    if (deviceName.empty())
        return fail(ioERR_NAME, 0);

    // Only a character device is opened at all: opening a FIFO may wait for a writer, and a
    // regular file or a directory is no port whatever it holds.
    const std::string path(deviceName.utf8_str().data());
    struct stat info {
    };
    if (::stat(path.c_str(), &info) != 0)
        return fail(ioERR_OPEN, errno);
    if (!S_ISCHR(info.st_mode))
        return fail(ioERR_NOT_SERIAL, S_ISDIR(info.st_mode) ? EISDIR : ENOTTY);

    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(errno == EBUSY ? ioERR_BUSY : ioERR_OPEN, errno);
    const int claimed = claim(fd, settings);
    if (claimed < 0) {
        ::close(fd); // releases the lock, if it was taken
        return claimed;
    }
    // DTR and RTS on. A pseudo-terminal has no modem lines and answers ENOTTY: harmless.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd, TIOCMBIS, &lines);
    tcflush(fd, TCIFLUSH);

    fd_ = fd;
    baudRate_ = settings.baudRate;
    return ioOK;
}

// Makes the opened device ours: a terminal, not held by another program, with our settings.
int TermiosSerialPort::claim(int fd, const SerialSettings& settings)
{
    struct stat info {
    };
    if (fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode) || !isatty(fd))
        return fail(ioERR_NOT_SERIAL, ENOTTY);
    // Root passes the terminal's exclusive mode, so two root programs would share the line
    // without this lock.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        return fail(errno == EWOULDBLOCK ? ioERR_BUSY : ioERR_OPEN, errno);
#ifdef TIOCGEXCL
    // A program that holds the line by exclusive mode alone: root got past it, but must not
    // use the line, nor clear that mode on its own Close.
    int exclusive = 0;
    if (ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0)
        return fail(ioERR_BUSY, EBUSY);
#endif
    // Exclusive use: further opens fail with EBUSY (except for root) until Close.
    if (ioctl(fd, TIOCEXCL) != 0 || !applySettings(fd, settings)) {
        const int osError = errno;
        ioctl(fd, TIOCNXCL);
        return fail(ioERR_SETTINGS, osError);
    }
    return ioOK;
}

int TermiosSerialPort::Read(char* buffer, std::size_t count)
{
    if (!IsOpen())
        return fail(ioERR_NOT_OPEN, 0);
    return posixio::readAvailable(fd_, buffer, count, &failure_);
}

int TermiosSerialPort::Write(const char* buffer, std::size_t count)
{
    if (!IsOpen())
        return fail(ioERR_NOT_OPEN, 0);
    const int timeoutMs = writeTimeoutMs_ + lineTimeMs(count, baudRate_);
    return posixio::writeWithin(fd_, buffer, count, timeoutMs, &failure_);
}

int TermiosSerialPort::Close()
{
    if (!IsOpen())
        return ioOK;
    // Exclusive mode would outlive close() on a device whose other side stays open (a
    // pseudo-terminal), and every later Open by a normal user would then fail.
    ioctl(fd_, TIOCNXCL);
    flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
    return ioOK;
}

void RouterPort::configurePort(const wxString& deviceName, const SerialSettings& settings)
{
    deviceName_ = deviceName;
    settings_ = settings;
}

int RouterPort::Open()
{
    if (deviceName_.utf8_str().length() > kMaxDeviceNameLength)
        return fail(ioERR_NAME, ENAMETOOLONG);
    return TermiosSerialPort::Open(deviceName_, settings_);
}
