#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "link/serial_port_stream.h"
#include "link/slip_stream.h"
#include "sim/simulated_router.h"
#include "sim/simulator_line.h"

class MemoryLine;

// A VQN4 router on the other end of a line: the tool opens the line as its serial port and talks
// to a SimulatedRouter, which a thread of this object answers for. The line is a pseudo-terminal
// whose terminal device (portPath()) the tool opens, or a line in memory (memoryLine()) whose near
// end it opens, in this program, by the name the line is offered under. Used in-process by the
// tests, the window's and vqn4's simulated routers (in memory) and the vqn4-router-sim program.
class RouterSimulator {
public:
    using LogSink = std::function<void(const std::string& line)>;

    struct Options {
        std::filesystem::path fileDirectory; // the router's files; must exist
        RouterIdentity identity;
        std::vector<Fault> faults;
        // Send answers no faster than a 115200 baud line would, and answer no sooner than the
        // request would have taken to arrive on one (a pseudo-terminal has no pacing).
        bool pacedLine = false;
        // Called, from the answering thread, with a readable line for every request, answer and
        // rejected frame. Empty: no log.
        LogSink log;
        // Answer on a line in memory instead of a pseudo-terminal.
        bool lineInMemory = false;
    };

    explicit RouterSimulator(Options options);
    ~RouterSimulator();
    RouterSimulator(const RouterSimulator&) = delete;
    RouterSimulator& operator=(const RouterSimulator&) = delete;

    // Makes the line and starts answering; false with a reason in *error.
    bool start(std::string* error);
    // Stops answering and closes the line: for the tool, the router goes away.
    void stop();

    // The terminal device the tool opens, for example "/dev/pts/3"; empty on a line in memory.
    const std::string& portPath() const { return portPath_; }
    // The line in memory, from start() on; nothing on a pseudo-terminal.
    const std::shared_ptr<MemoryLine>& memoryLine() const { return memoryLine_; }
    SimulatedRouter& router() { return router_; }

private:
    using Clock = std::chrono::steady_clock;
    struct Transmission {
        std::string frame; // SLIP-encoded
        std::string logLine;
    };

    void serve();
    void receive();
    // When the valid request just read has finished arriving (a copy: taking its wire form
    // stores the check byte).
    Clock::time_point requestArrival(ConfigMessage request);
    void schedule(const SimAnswer& answer, Clock::time_point due);
    void queue(Clock::time_point due, ConfigMessage message, const std::string& logLine,
               bool badCheckByte = false);
    void transmitDue();
    void transmit(const std::string& frame);
    void log(const std::string& line) const;

    Options options_;
    SimulatedRouter router_;
    std::shared_ptr<MemoryLine> memoryLine_;
    std::unique_ptr<SimulatorLine> line_;
    std::string portPath_;
    std::unique_ptr<PortInputStream> portInput_;
    std::unique_ptr<SLIPInputStream> slipInput_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::multimap<Clock::time_point, Transmission> outgoing_;
    Clock::time_point lineFree_{}; // paced line: when the last byte sent has left
    bool frameStarted_ = false;    // bytes of a request frame have been seen since the last one
    Clock::time_point frameStart_{}; // when they were first seen
};
