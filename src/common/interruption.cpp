#include "common/interruption.h"

#include <csignal>

namespace {
volatile std::sig_atomic_t pendingSignal = 0;
volatile std::sig_atomic_t requests = 0;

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

const char* const kInterruptedText = "interrupted";

void requestInterruption(int signalNumber)
{
    pendingSignal = signalNumber;
    if (requests < 1000)
        requests = requests + 1;
}

int interruptionSignal()
{
    return pendingSignal;
}

bool interruptionRequested()
{
    return pendingSignal != 0;
}

int interruptionCount()
{
    return requests;
}

void withdrawInterruption(int count)
{
    // The signals wait while the count is compared, so that one arriving meanwhile is kept.
    sigset_t signals;
    sigset_t before;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigprocmask(SIG_BLOCK, &signals, &before);
    if (requests == count)
        pendingSignal = 0;
    sigprocmask(SIG_SETMASK, &before, nullptr);
}
