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
    IoResult readError = IoResult::ok;                                // when not ok, read fails with it
    IoResult writeError = IoResult::ok;                               // when not ok, write fails with it
    std::size_t writeLimit = std::numeric_limits<std::size_t>::max(); // bytes taken in all
    bool open = true;

    bool isOpen() const override { return open; }

    int read(char* buffer, std::size_t count) override
    {
        if (readError != IoResult::ok)
            return ioCode(readError);
        const std::size_t taken = std::min(count, incoming.size());
        std::memcpy(buffer, incoming.data(), taken);
        incoming.erase(0, taken);
        return static_cast<int>(taken);
    }

    int write(const char* buffer, std::size_t count) override
    {
        ++writeCalls;
        if (writeError != IoResult::ok)
            return ioCode(writeError);
        const std::size_t taken = std::min(count, writeLimit - std::min(writeLimit, written.size()));
        written.append(buffer, taken);
        return taken == 0 && count > 0 ? ioCode(IoResult::timeout) : static_cast<int>(taken);
    }

    IoResult close() override
    {
        open = false;
        return IoResult::ok;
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
