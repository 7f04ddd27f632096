#pragma once

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "link/serial_port.h"

// A port in memory: tests put bytes into `incoming` as if they had arrived and find what was
// written in `written`.
class FakePort : public ByteDevice {
public:
    std::string incoming;
    std::string written;
    int writeCalls = 0;
    int readError = 0;                                                // when not 0, Read returns it
    int writeError = 0;                                               // when not 0, Write returns it
    std::size_t writeLimit = std::numeric_limits<std::size_t>::max(); // bytes taken in all
    bool open = true;

    bool IsOpen() const override { return open; }

    int Read(char* buffer, std::size_t count) override
    {
        if (readError)
            return readError;
        const std::size_t taken = std::min(count, incoming.size());
        std::memcpy(buffer, incoming.data(), taken);
        incoming.erase(0, taken);
        return static_cast<int>(taken);
    }

    int Write(const char* buffer, std::size_t count) override
    {
        ++writeCalls;
        if (writeError)
            return writeError;
        const std::size_t taken = std::min(count, writeLimit - std::min(writeLimit, written.size()));
        written.append(buffer, taken);
        return taken == 0 && count > 0 ? ioERR_TIMEOUT : static_cast<int>(taken);
    }

    int Close() override
    {
        open = false;
        return ioOK;
    }
};

// Bytes from a list of numbers, for readable expectations.
inline std::string bytes(std::initializer_list<int> values)
{
    std::string result;
    for (int value : values)
        result += static_cast<char>(value);
    return result;
}
