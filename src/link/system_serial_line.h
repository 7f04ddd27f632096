#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "link/serial_port.h"

// The system's half of SystemSerialPort, one per operating system: serial_port_posix.cpp (termios)
// and serial_port_windows.cpp (a COM port) each define makeSystemSerialLine(); the build compiles
// one of them.
class SystemSerialLine : public SerialLine {
public:
    virtual void setWriteTimeout(int milliseconds) = 0;
    virtual std::intptr_t nativeHandle() const = 0;
};

std::unique_ptr<SystemSerialLine> makeSystemSerialLine();

// Time the bytes need on the line: 10 bits a byte (start, 8 data, stop) at the baud rate.
int lineTimeMs(std::size_t count, int baudRate);
