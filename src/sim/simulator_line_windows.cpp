// Windows has no pseudo-terminals: its simulated routers answer on lines in memory.

#include "sim/simulator_line.h"

std::unique_ptr<SimulatorLine> openPseudoTerminalLine(std::string* error)
{
    *error = "pseudo-terminals are a POSIX facility; on Windows a simulated router answers on a line in memory";
    return nullptr;
}
