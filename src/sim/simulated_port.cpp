#include "sim/simulated_port.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

#include "common/crc16.h"

namespace fs = std::filesystem;

const char* const kSimulatedPortName = "sim";

namespace {

constexpr std::size_t kMaxNameLength = 32;

// The name after "sim:", or "" for plain "sim".
std::string routerName(const std::string& port)
{
    const std::string prefix = std::string(kSimulatedPortName) + ":";
    return port.rfind(prefix, 0) == 0 ? port.substr(prefix.size()) : std::string();
}

fs::path homeDirectory()
{
    const char* home = std::getenv("HOME");
    if (home && *home)
        return home;
    const passwd* user = getpwuid(getuid());
    return user && user->pw_dir ? fs::path(user->pw_dir) : fs::path("/");
}

fs::path userDataDirectory()
{
    // Relative values are to be ignored: they would depend on where the program was started.
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data == '/')
        return data;
    return homeDirectory() / ".local/share";
}

} // namespace

bool isSimulatedPortName(const std::string& port)
{
    return port == kSimulatedPortName || port.rfind(std::string(kSimulatedPortName) + ":", 0) == 0;
}

std::string simulatedPortNameProblem(const std::string& port)
{
    const std::string name = routerName(port);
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
    std::unique_ptr<SimulatedPort> simulated(new SimulatedPort);
    simulated->fileDirectory_ = simulatedRouterDirectory(port);
    std::error_code made;
    fs::create_directories(simulated->fileDirectory_, made);
    std::error_code ignored;
    if (!fs::is_directory(simulated->fileDirectory_, ignored)) {
        *error = "cannot make the simulated router's folder " + simulated->fileDirectory_.string() +
                 (made ? ": " + made.message() : std::string());
        return nullptr;
    }
    RouterSimulator::Options options;
    options.fileDirectory = simulated->fileDirectory_;
    options.identity = simulatedRouterIdentity(port);
    simulated->simulator_ = std::make_unique<RouterSimulator>(options);
    if (!simulated->simulator_->start(error))
        return nullptr;
    return simulated;
}
