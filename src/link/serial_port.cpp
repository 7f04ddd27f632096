/*
 * Routes port calls to one of two devices and supplies the router link's line settings.
 * RouterPort::open() picks the route: a name findMemoryLine() knows leads to that line's near end,
 * any other to the system port, which forwards to the platform's line object. The choice stays in
 * line_ until the next open(), so reads, writes, watching and close() reach the device chosen
 * last.
 */
#include "link/serial_port.h"

#include "link/memory_line.h"
#include "link/system_serial_line.h"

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

int lineTimeMs(std::size_t count, int baudRate)
{
    // Ten bits per byte: start, eight data and stop. At 115200 baud 1152 bytes give 100 ms, while
    // 11 bytes round down to 0. A baud rate of zero or less counts as 1, which avoids dividing by
    // zero.
    return static_cast<int>(count * 10 * 1000 / static_cast<std::size_t>(baudRate > 0 ? baudRate : 1));
}

SystemSerialPort::SystemSerialPort() : line_(makeSystemSerialLine()) {}

// Defined here because unique_ptr needs the complete SystemSerialLine to delete it, and the header
// only declares that class.
SystemSerialPort::~SystemSerialPort() = default;

IoResult SystemSerialPort::open(const wxString& deviceName, const SerialSettings& settings)
{
    return line_->open(deviceName, settings);
}

bool SystemSerialPort::isOpen() const
{
    return line_->isOpen();
}

int SystemSerialPort::read(char* buffer, std::size_t count)
{
    return line_->read(buffer, count);
}

int SystemSerialPort::write(const char* buffer, std::size_t count)
{
    return line_->write(buffer, count);
}

IoResult SystemSerialPort::close()
{
    return line_->close();
}

IoFailure SystemSerialPort::lastFailure() const
{
    return line_->lastFailure();
}

bool SystemSerialPort::watchInput(std::function<void()> onInput)
{
    return line_->watchInput(std::move(onInput));
}

void SystemSerialPort::unwatchInput()
{
    line_->unwatchInput();
}

void SystemSerialPort::setWriteTimeout(int milliseconds)
{
    line_->setWriteTimeout(milliseconds);
}

std::intptr_t SystemSerialPort::nativeHandle() const
{
    return line_->nativeHandle();
}

RouterPort::RouterPort() = default;

RouterPort::~RouterPort()
{
    close();
}

void RouterPort::configurePort(const wxString& deviceName, const SerialSettings& settings)
{
    deviceName_ = deviceName;
    settings_ = settings;
}

IoResult RouterPort::open()
{
    // Must precede line_.reset(): close() finds its device through line_, so the other order would
    // close the system port and leave the memory line open.
    close();
    refusal_ = IoFailure();
    line_.reset();
    const std::string name = deviceName_.utf8_string();
    // Counts UTF-8 bytes, not characters: 255 pass, 256 are refused.
    if (name.size() > kMaxDeviceNameLength) {
        refusal_ = IoFailure{IoResult::badName, 0};
        return refusal_.result;
    }
    line_ = findMemoryLine(name);
    if (!line_)
        return systemPort_.open(deviceName_, settings_);
    // setWriteTimeout() passes a new value only to the system port, so a memory line picks up the
    // stored one here, at its next open.
    line_->nearEnd().setWriteTimeout(writeTimeoutMs_);
    return line_->nearEnd().open();
}

ByteDevice& RouterPort::device()
{
    return line_ ? static_cast<ByteDevice&>(line_->nearEnd()) : systemPort_;
}

const ByteDevice& RouterPort::device() const
{
    return line_ ? static_cast<const ByteDevice&>(line_->nearEnd()) : systemPort_;
}

bool RouterPort::isOpen() const
{
    return device().isOpen();
}

int RouterPort::read(char* buffer, std::size_t count)
{
    return device().read(buffer, count);
}

int RouterPort::write(const char* buffer, std::size_t count)
{
    return device().write(buffer, count);
}

IoResult RouterPort::close()
{
    return device().close();
}

IoFailure RouterPort::lastFailure() const
{
    // The refusal comes first because no device was tried, so the device's own record would not
    // explain it.
    return refusal_.failed() ? refusal_ : device().lastFailure();
}

bool RouterPort::watchInput(std::function<void()> onInput)
{
    return device().watchInput(std::move(onInput));
}

void RouterPort::unwatchInput()
{
    device().unwatchInput();
}

void RouterPort::setWriteTimeout(int milliseconds)
{
    writeTimeoutMs_ = milliseconds;
    systemPort_.setWriteTimeout(milliseconds);
}
