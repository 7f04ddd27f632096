#include "link/serial_port.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/ioctl.h>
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
    default:
        return "unknown error";
    }
}

SerialSettings routerLinkSettings()
{
    SerialSettings settings;
    settings.baudRate = 115200;
    settings.parity = SerialParity::None;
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
    if (settings.parity != SerialParity::None)
        tio.c_cflag |= PARENB | (settings.parity == SerialParity::Odd ? PARODD : 0);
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

int TermiosSerialPort::Open(const wxString& deviceName, const SerialSettings& settings)
{
    if (IsOpen())
        Close();
    if (deviceName.empty())
        return ioERR_NAME;

    const int fd = ::open(deviceName.utf8_str().data(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == EBUSY ? ioERR_BUSY : ioERR_OPEN;
    if (!isatty(fd)) {
        ::close(fd);
        return ioERR_OPEN;
    }
    // Exclusive use: further opens fail with EBUSY (except for root) until Close.
    if (ioctl(fd, TIOCEXCL) != 0 || !applySettings(fd, settings)) {
        ioctl(fd, TIOCNXCL);
        ::close(fd);
        return ioERR_SETTINGS;
    }
    // DTR and RTS on. A pseudo-terminal has no modem lines and answers ENOTTY: harmless.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd, TIOCMBIS, &lines);
    tcflush(fd, TCIFLUSH);

    fd_ = fd;
    baudRate_ = settings.baudRate;
    return ioOK;
}

int TermiosSerialPort::Read(char* buffer, std::size_t count)
{
    if (!IsOpen())
        return ioERR_NOT_OPEN;
    return posixio::readAvailable(fd_, buffer, count);
}

int TermiosSerialPort::Write(const char* buffer, std::size_t count)
{
    if (!IsOpen())
        return ioERR_NOT_OPEN;
    return posixio::writeWithin(fd_, buffer, count, writeTimeoutMs_ + lineTimeMs(count, baudRate_));
}

int TermiosSerialPort::Close()
{
    if (!IsOpen())
        return ioOK;
    // Exclusive mode would outlive close() on a device whose other side stays open (a
    // pseudo-terminal), and every later Open by a normal user would then fail.
    ioctl(fd_, TIOCNXCL);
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
        return ioERR_NAME;
    return TermiosSerialPort::Open(deviceName_, settings_);
}
