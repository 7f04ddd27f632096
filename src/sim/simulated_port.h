#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "sim/router_simulator.h"

class MemoryLineOffer;

// A simulated router that a program runs inside itself and uses as its serial port: the window's
// "Simulated router" and vqn4's "--port sim". Each is named by a port name of its own, "sim" or
// "sim:NAME", and keeps its files between runs in the user's data directory, so that what one
// run wrote, the next one (of either program) reads back. One program at a time drives a
// simulated router: while a program has it open as its port, another that opens the same name is
// refused as a port in use, and told which program holds it.

// The port name of the user's simulated router, as the settings and the command line give it.
extern const char* const kSimulatedPortName; // "sim"

// Whether a port name is meant for a simulated router: "sim", or "sim:" and anything.
bool isSimulatedPortName(const std::string& port);

// What is wrong with such a name, or "" when it is one: after "sim:" come 1 to 32 letters, digits,
// '.', '-' or '_', the first not a '.'.
std::string simulatedPortNameProblem(const std::string& port);

// Where a simulated router keeps its files: USERDATA/vqn4/simulated-router for "sim",
// .../simulated-router-NAME for "sim:NAME", USERDATA being this user's data folder (see
// sim/user_data.h: $XDG_DATA_HOME or ~/.local/share on POSIX, %LOCALAPPDATA% on Windows).
std::filesystem::path simulatedRouterDirectory(const std::string& port);

// What the router says of itself: the simulator's own identity for "sim"; for "sim:NAME" a serial
// number of its own, made from the name, so that routers of a many-router run tell apart.
RouterIdentity simulatedRouterIdentity(const std::string& port);

// The file in a simulated router's folder whose lock the program driving it holds (see
// common/owner_lock.h); it names that program.
extern const char* const kSimulatedRouterOwnerFile; // ".owner.lock"

// A simulated router answering on a line in memory, which this program offers under the port name
// for as long as the object lives: a RouterPort set up with that name opens the line.
class SimulatedPort {
public:
    // Starts the router a port name stands for, its files directory made when missing. Nothing,
    // with a reason in *error, for a name that is not one or a router that cannot start.
    static std::unique_ptr<SimulatedPort> start(const std::string& port, std::string* error);
    ~SimulatedPort();
    SimulatedPort(const SimulatedPort&) = delete;
    SimulatedPort& operator=(const SimulatedPort&) = delete;

    // The name to open as the serial port: "sim" or "sim:NAME".
    const std::string& portName() const { return portName_; }
    const std::filesystem::path& fileDirectory() const { return fileDirectory_; }
    SimulatedRouter& router() { return simulator_->router(); }

private:
    SimulatedPort() = default;

    std::string portName_;
    std::filesystem::path fileDirectory_;
    std::unique_ptr<RouterSimulator> simulator_;
    std::unique_ptr<MemoryLineOffer> offer_; // withdrawn before the router stops
};
