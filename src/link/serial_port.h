#pragma once

#include <cstddef>

#include <wx/string.h>

#include "link/io_result.h"

// The serial port layer, written for POSIX termios. Four classes, from the most general:
//   ByteDevice         a byte device: non-blocking Read, Write that waits until the bytes are
//                      sent (never forever), Close. Streams and the link driver see only this.
//   SerialLine         a serial line: opened by device name with line settings.
//   TermiosSerialPort  that line on a POSIX terminal device (real UART, USB adapter, pty).
//   RouterPort         the program's port object: remembers the device chosen in the main window
//                      and the settings, and opens with them.
// Every operation returns 0 (or a byte count) on success and a negative IoResult on failure;
// callers that only need to know "did it work" test for a negative result, and lastFailure()
// keeps what the system said, for telling the user why.

enum class SerialParity { none, odd, even };

// Line settings of a serial port.
struct SerialSettings {
    int baudRate = 115200;
    SerialParity parity = SerialParity::none;
    int wordLength = 8; // data bits, 5 to 8
    int stopBits = 1;   // 1 or 2
    bool rtsCts = false;
    bool xonXoff = false;
};

// The settings of the link to a router: 115200 baud, 8 data bits, no parity, 1 stop bit, no flow
// control of either kind.
SerialSettings routerLinkSettings();

class ByteDevice {
public:
    virtual ~ByteDevice() = default;

    virtual bool IsOpen() const = 0;
    // Returns at once: the number of bytes already received (up to count), 0 when none are
    // waiting, negative on a device error or when the port is closed.
    virtual int Read(char* buffer, std::size_t count) = 0;
    // Waits until the bytes are handed to the device, but at most until the write deadline:
    // returns count, fewer when the deadline passed after some bytes went, negative when none
    // could be sent.
    virtual int Write(const char* buffer, std::size_t count) = 0;
    // Releases the device; harmless when it is not open.
    virtual int Close() = 0;
    // The last failure of Open, Read or Write, with the system's errno; nothing when the device
    // cannot tell.
    virtual IoFailure lastFailure() const { return {}; }
    // A descriptor that polls readable when bytes arrive (or the line hangs up), for an event loop
    // to watch; -1 when the device has none and must be read on a timer.
    virtual int descriptor() const { return -1; }
};

class SerialLine : public ByteDevice {
public:
    virtual int Open(const wxString& deviceName, const SerialSettings& settings) = 0;
};

class TermiosSerialPort : public SerialLine {
public:
    // How long one Write may wait for a peer that takes no bytes, on top of the time the bytes
    // need on the line at the configured baud rate.
    static constexpr int kDefaultWriteTimeoutMs = 1000;

    TermiosSerialPort() = default;
    ~TermiosSerialPort() override;
    TermiosSerialPort(const TermiosSerialPort&) = delete;
    TermiosSerialPort& operator=(const TermiosSerialPort&) = delete;

    // Opens the device for exclusive reading and writing, raw (binary), with the settings, and
    // asserts DTR and RTS where the device has them. Bytes left in the device's input queue by
    // an earlier user are discarded. Nothing but a terminal device is opened, and nothing waits:
    // a file, a directory or a FIFO fails with ioERR_NOT_SERIAL before anything can block.
    // Exclusive for every user, root included: the device is locked with flock(), which other
    // serial programs take as well, besides the terminal's exclusive mode (which root passes);
    // a device held either way fails with ioERR_BUSY.
    int Open(const wxString& deviceName, const SerialSettings& settings) override;
    bool IsOpen() const override { return fd_ >= 0; }
    int Read(char* buffer, std::size_t count) override;
    int Write(const char* buffer, std::size_t count) override;
    int Close() override;
    IoFailure lastFailure() const override { return failure_; }
    int descriptor() const override { return fd_; }

    void setWriteTimeout(int milliseconds) { writeTimeoutMs_ = milliseconds; }

protected:
    // Records the failure and returns its result.
    int fail(int result, int osError);

private:
    int claim(int fd, const SerialSettings& settings);

    int fd_ = -1;
    IoFailure failure_;
    int baudRate_ = 115200;
    int writeTimeoutMs_ = kDefaultWriteTimeoutMs;
};

// The program's port object: the main window owns one for its whole life, sets it up before each
// device operation, and the operation opens and closes it.
class RouterPort : public TermiosSerialPort {
public:
    // The device name field holds at most this many bytes (UTF-8) and a terminator: room for
    // the stable names the system gives adapters (/dev/serial/by-id/...).
    static constexpr std::size_t kMaxDeviceNameLength = 255;

    // Stores the device name and the settings; does not open the port. A name longer than the
    // field is never truncated (the shortened name could be another device): Open then fails
    // with ioERR_NAME.
    void configurePort(const wxString& deviceName, const SerialSettings& settings);
    // The stored device name, as given.
    wxString getDeviceName() const { return deviceName_; }
    // Opens the stored device with the stored settings; 0 on success, negative on failure.
    int Open();
    using TermiosSerialPort::Open;

private:
    wxString deviceName_;
    SerialSettings settings_;
};
