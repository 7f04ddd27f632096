// Interrupt requests on POSIX: SIGINT and SIGTERM handlers.

#include "common/interruption.h"

#include <csignal>

namespace
{

extern "C" void onInterrupt(int signalNumber)
{
    requestInterruption(signalNumber);
}

} // namespace

void installInterruptHandlers()
{
    struct sigaction action = {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}
