/*
 * Names, checks and starts the simulated routers a program runs inside itself. The part of the
 * port name after the colon decides a router's folder and serial number, through routerName.
 * SimulatedPort::start checks the name first, then makes the folder, starts the simulator on a
 * line in memory and last offers that line under the port name.
 */
#include "sim/simulated_port.h"

#include <cctype>
#include <cstdio>

#include "common/crc16.h"
#include "link/memory_line.h"
#include "sim/user_data.h"

namespace fs = std::filesystem;

const char* const kSimulatedPortName = "sim";
const char* const kSimulatedRouterOwnerFile = ".owner.lock";

namespace {

constexpr std::size_t kMaxNameLength = 32;

// The name after "sim:", or "" for plain "sim".
std::string routerName(const std::string& port)
{
    const std::string prefix = std::string(kSimulatedPortName) + ":";
    return port.rfind(prefix, 0) == 0 ? port.substr(prefix.size()) : std::string();
}

} // namespace

bool isSimulatedPortName(const std::string& port)
{
    return port == kSimulatedPortName || port.rfind(std::string(kSimulatedPortName) + ":", 0) == 0;
}

std::string simulatedPortNameProblem(const std::string& port)
{
    const std::string name = routerName(port);
    // routerName gives an empty name for sim, for sim: and for COM3 alike, so the port text itself
    // has to decide which of these is valid.
    bool valid = port == kSimulatedPortName || (isSimulatedPortName(port) && !name.empty() &&
                                                name.size() <= kMaxNameLength && name[0] != '.');
    for (const char c : name)
        valid = valid && (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_');
    if (valid)
        return {};
    return "'" + port +
           "' names no simulated router: give sim, or sim: and a name of letters, digits, '.', '-' or '_' "
           "(at most 32)";
}

fs::path simulatedRouterDirectory(const std::string& port)
{
    const std::string name = routerName(port);
    return userDataDirectory() / "vqn4" / (name.empty() ? "simulated-router" : "simulated-router-" + name);
}

RouterIdentity simulatedRouterIdentity(const std::string& port)
{
    RouterIdentity identity;
    const std::string name = routerName(port);
    if (!name.empty()) {
        char serial[8];
        // SM and four hex digits make six characters, seven with the terminator, so they fit both
        // the buffer and the six-character serial item.
        std::snprintf(serial, sizeof serial, "SM%04X", crc16(name.data(), name.size()));
        identity.serialNumber = serial;
    }
    return identity;
}

std::unique_ptr<SimulatedPort> SimulatedPort::start(const std::string& port, std::string* error)
{
    *error = simulatedPortNameProblem(port);
    if (!error->empty())
        return nullptr;
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<SimulatedPort> simulated(new SimulatedPort);
    simulated->portName_ = port;
    simulated->fileDirectory_ = simulatedRouterDirectory(port);
    std::error_code made;
    fs::create_directories(simulated->fileDirectory_, made);
    std::error_code ignored;
    // The folder's presence decides, not the result of making it; made only adds the reason to the
    // message.
    if (!fs::is_directory(simulated->fileDirectory_, ignored)) {
        *error = "cannot make the simulated router's folder " + simulated->fileDirectory_.u8string() +
                 (made ? ": " + made.message() : std::string());
        return nullptr;
    }
    RouterSimulator::Options options;
    options.fileDirectory = simulated->fileDirectory_;
    options.identity = simulatedRouterIdentity(port);
    options.lineInMemory = true;
    simulated->simulator_ = std::make_unique<RouterSimulator>(options);
    if (!simulated->simulator_->start(error))
        return nullptr;
    const std::shared_ptr<MemoryLine>& line = simulated->simulator_->memoryLine();
    // The lock file is set before the offer, so whoever opens the line by name finds it in place.
    line->setOwnerLock(simulated->fileDirectory_ / kSimulatedRouterOwnerFile);
    simulated->offer_ = std::make_unique<MemoryLineOffer>(port, line);
    return simulated;
}

// Defined here, where MemoryLineOffer is a complete type, as unique_ptr needs to destroy it; the
// header only declares it.
SimulatedPort::~SimulatedPort() = default;
