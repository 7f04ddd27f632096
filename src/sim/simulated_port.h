#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "sim/router_simulator.h"

// A simulated router that a program runs inside itself and uses as its serial port: the window's
// "Simulated router" and vqn4's "--port sim". Each is named by a port name of its own, "sim" or
// "sim:NAME", and keeps its files between runs in the user's data directory, so that what one
// run wrote, the next one (of either program) reads back.

// The port name of the user's simulated router, as the settings and the command line give it.
extern const char* const kSimulatedPortName; // "sim"

// Whether a port name is meant for a simulated router: "sim", or "sim:" and anything.
bool isSimulatedPortName(const std::string& port);

// What is wrong with such a name, or "" when it is one: after "sim:" come 1 to 32 letters, digits,
// '.', '-' or '_', the first not a '.'.
std::string simulatedPortNameProblem(const std::string& port);

// Where a simulated router keeps its files: $XDG_DATA_HOME/vqn4/simulated-router for "sim",
// .../simulated-router-NAME for "sim:NAME" ($XDG_DATA_HOME, when unset or not absolute, is
// ~/.local/share).
std::filesystem::path simulatedRouterDirectory(const std::string& port);

// What the router says of itself: the simulator's own identity for "sim"; for "sim:NAME" a serial
// number of its own, made from the name, so that routers of a many-router run tell apart.
RouterIdentity simulatedRouterIdentity(const std::string& port);

// A simulated router answering on a pseudo-terminal of its own, for as long as the object lives.
class SimulatedPort {
public:
    // Starts the router a port name stands for, its files directory made when missing. Nothing,
    // with a reason in *error, for a name that is not one or a router that cannot start.
    static std::unique_ptr<SimulatedPort> start(const std::string& port, std::string* error);

    // The terminal device to open as the serial port, for example "/dev/pts/3".
    const std::string& devicePath() const { return simulator_->portPath(); }
    const std::filesystem::path& fileDirectory() const { return fileDirectory_; }
    SimulatedRouter& router() { return simulator_->router(); }

private:
    SimulatedPort() = default;

    std::filesystem::path fileDirectory_;
    std::unique_ptr<RouterSimulator> simulator_;
};
