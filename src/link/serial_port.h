#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include <wx/string.h>

#include "link/io_result.h"

class MemoryLine;
class SystemSerialLine;

// The serial port layer: one small interface, one implementation per operating system (the build
// picks serial_port_posix.cpp or serial_port_windows.cpp). Four classes, from the most general:
//   ByteDevice        a byte device: reads that never wait, writes that wait until the bytes are
//                     sent (never forever), close, and news of arriving bytes for the event loop.
//                     Streams and the link driver see only this.
//   SerialLine        a serial line: opened by device name with line settings.
//   SystemSerialPort  that line on a port of the system: a terminal device on POSIX (real UART,
//                     USB adapter, pty), a COM port on Windows.
//   RouterPort        the program's port object: remembers the port chosen in the main window and
//                     the settings, and opens with them a port of the system, or the line in
//                     memory that this program offers under that name (a simulated router).
// Opening and closing give an IoResult; a read or a write gives a byte count, or ioCode() of an
// IoResult (negative) on failure. Callers that only need to know "did it work" test for ok or a
// negative count, and lastFailure() keeps what the system said, for telling the user why.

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

    virtual bool isOpen() const = 0;
    // Returns at once: the number of bytes already received (up to count), 0 when none are
    // waiting, negative on a device error or when the port is closed.
    virtual int read(char* buffer, std::size_t count) = 0;
    // Waits until the bytes are handed to the device, but at most until the write deadline:
    // returns count, fewer when the deadline passed after some bytes went, negative when none
    // could be sent.
    virtual int write(const char* buffer, std::size_t count) = 0;
    // Releases the device; harmless when it is not open.
    virtual IoResult close() = 0;
    // The last failure of open, read or write, with the system's error number; nothing when the
    // device cannot tell.
    virtual IoFailure lastFailure() const { return {}; }
    // Asks to hear when bytes arrive (or the line goes away): onInput is then called on the event
    // loop's thread, from the loop, whichever loop runs (modal ones included), and reads what
    // came; a call may find nothing left to read. Lasts until unwatchInput() or close(). False
    // when the device cannot tell: it must then be read on a timer.
    virtual bool watchInput(std::function<void()> onInput) { return false; }
    virtual void unwatchInput() {}
};

class SerialLine : public ByteDevice {
public:
    virtual IoResult open(const wxString& deviceName, const SerialSettings& settings) = 0;
};

class SystemSerialPort : public SerialLine {
public:
    // How long one write may wait for a peer that takes no bytes, on top of the time the bytes
    // need on the line at the configured baud rate.
    static constexpr int kDefaultWriteTimeoutMs = 1000;

    SystemSerialPort();
    ~SystemSerialPort() override;
    SystemSerialPort(const SystemSerialPort&) = delete;
    SystemSerialPort& operator=(const SystemSerialPort&) = delete;

    // Opens the device for exclusive reading and writing, raw (binary), with the settings, and
    // asserts DTR and RTS where the device has them. Bytes left in the device's input queue by
    // an earlier user are discarded. Nothing but a serial device is opened, and nothing waits:
    // a file, a directory or a FIFO fails with IoResult::notSerial before anything can block.
    // Exclusive for every user, and a device another program holds fails with IoResult::busy:
    // on POSIX the device is locked with flock(), which other serial programs take as well,
    // besides the terminal's exclusive mode (which root passes); on Windows a COM port is
    // opened without sharing ("COM3" names "\\.\COM3").
    IoResult open(const wxString& deviceName, const SerialSettings& settings) override;
    bool isOpen() const override;
    int read(char* buffer, std::size_t count) override;
    int write(const char* buffer, std::size_t count) override;
    IoResult close() override;
    IoFailure lastFailure() const override;
    // POSIX: the toolkit watches the descriptor in every event loop. Windows: a thread of the
    // port's own waits for the driver's news of received bytes and posts it to the loop.
    bool watchInput(std::function<void()> onInput) override;
    void unwatchInput() override;

    void setWriteTimeout(int milliseconds);
    // The system's handle of the open port, for tests and diagnostics: the descriptor on POSIX,
    // the HANDLE on Windows; -1 when it is closed.
    std::intptr_t nativeHandle() const;

private:
    std::unique_ptr<SystemSerialLine> line_; // serial_port_posix.cpp or serial_port_windows.cpp
};

// The program's port object: the main window owns one for its whole life, sets it up before each
// device operation, and the operation opens and closes it. A name under which this program offers
// a line in memory (offerMemoryLine) opens that line's near end; any other name a port of the
// system.
class RouterPort : public ByteDevice {
public:
    // The device name field holds at most this many bytes (UTF-8) and a terminator: room for
    // the stable names the system gives adapters (/dev/serial/by-id/...).
    static constexpr std::size_t kMaxDeviceNameLength = 255;

    RouterPort();
    ~RouterPort() override;
    RouterPort(const RouterPort&) = delete;
    RouterPort& operator=(const RouterPort&) = delete;

    // Stores the device name and the settings; does not open the port. A name longer than the
    // field is never truncated (the shortened name could be another device): open() then fails
    // with IoResult::badName.
    void configurePort(const wxString& deviceName, const SerialSettings& settings);
    // The stored device name, as given.
    wxString getDeviceName() const { return deviceName_; }
    // Opens the stored device with the stored settings.
    IoResult open();

    bool isOpen() const override;
    int read(char* buffer, std::size_t count) override;
    int write(const char* buffer, std::size_t count) override;
    IoResult close() override;
    IoFailure lastFailure() const override;
    bool watchInput(std::function<void()> onInput) override;
    void unwatchInput() override;

    void setWriteTimeout(int milliseconds);
    // The system port's handle while one is open (see SystemSerialPort); -1 otherwise.
    std::intptr_t nativeHandle() const { return systemPort_.nativeHandle(); }

private:
    // The device opened last: the system's port, or the near end of a line in memory.
    ByteDevice& device();
    const ByteDevice& device() const;

    wxString deviceName_;
    SerialSettings settings_;
    SystemSerialPort systemPort_;
    std::shared_ptr<MemoryLine> line_; // the line in memory opened last, if it was one
    IoFailure refusal_;                // a refusal of this object's own (a name too long)
    int writeTimeoutMs_ = SystemSerialPort::kDefaultWriteTimeoutMs;
};
