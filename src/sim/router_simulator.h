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
#include "sim/pty_port.h"
#include "sim/simulated_router.h"

// A VQN4 router on the other end of a pseudo-terminal: the tool opens portPath() as its serial
// port and talks to a SimulatedRouter, which a thread of this object answers for. Used in-process
// by the tests and by the vqn4-router-sim program.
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
    };

    explicit RouterSimulator(Options options);
    ~RouterSimulator();
    RouterSimulator(const RouterSimulator&) = delete;
    RouterSimulator& operator=(const RouterSimulator&) = delete;

    // Creates the pseudo-terminal and starts answering; false with a reason in *error.
    bool start(std::string* error);
    // Stops answering and closes the pseudo-terminal.
    void stop();

    // The terminal device the tool opens, for example "/dev/pts/3".
    const std::string& portPath() const { return pty_.slavePath(); }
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
    PtyPort pty_;
    PortInputStream portInput_{&pty_};
    SLIPInputStream slipInput_{portInput_};
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    int wake_[2] = {-1, -1}; // written to by stop() to end the wait of the thread
    std::multimap<Clock::time_point, Transmission> outgoing_;
    Clock::time_point lineFree_{}; // paced line: when the last byte sent has left
    bool frameStarted_ = false;    // bytes of a request frame have been seen since the last one
    Clock::time_point frameStart_{}; // when they were first seen
};
