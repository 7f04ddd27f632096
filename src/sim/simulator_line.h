#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

class ByteDevice;
class MemoryLine;

// The router's end of its line, as the simulator's answering thread uses it: a device to read and
// write, and a wait for what the tool sends. Two kinds: the controlling side of a pseudo-terminal,
// whose terminal device the tool opens as a serial port (POSIX only: simulator_line_posix.cpp),
// and the far end of a line in memory, whose near end the tool opens by name (every system).
class SimulatorLine {
public:
    enum class Wait {
        input,  // bytes are waiting
        quiet,  // the time passed, or interrupt() was called
        broken, // the line cannot be waited on any more
    };

    virtual ~SimulatorLine() = default;

    virtual ByteDevice& device() = 0;
    // Waits until bytes are waiting, interrupt() is called or `until` passes (with no `until`,
    // only the first two).
    virtual Wait waitForInput(const std::optional<std::chrono::steady_clock::time_point>& until) = 0;
    // Ends a wait, from any thread.
    virtual void interrupt() = 0;
    // The terminal device the tool opens ("/dev/pts/3"); empty for a line in memory.
    virtual std::string devicePath() const { return {}; }
};

// A new pseudo-terminal; nothing, with the reason in *error, where it cannot be made (on Windows,
// which has none).
std::unique_ptr<SimulatorLine> openPseudoTerminalLine(std::string* error);

// The far end of the line, opened; it closes (the device goes away) when the result is destroyed.
std::unique_ptr<SimulatorLine> openMemoryLineFarEnd(std::shared_ptr<MemoryLine> line);
