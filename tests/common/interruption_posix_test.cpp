/*
 * Raises SIGINT and SIGTERM in the test's own process and checks that each is recorded under its
 * number and counted once.
 */
#include <csignal>

#include <gtest/gtest.h>

#include "common/interruption.h"

namespace
{

// Ctrl+C (SIGINT) and SIGTERM request an interruption that carries the signal.
TEST(Interruption, SignalsRequestAnInterruption)
{
    installInterruptHandlers();
    for (const int signalNumber : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signalNumber);
        withdrawInterruption(interruptionCount());
        const int before = interruptionCount();
        std::raise(signalNumber);
        EXPECT_EQ(interruptionSignal(), signalNumber);
        EXPECT_EQ(interruptionCount(), before + 1);
    }
    withdrawInterruption(interruptionCount());
    // Signal handlers belong to the whole process, so the default actions are put back for
    // whatever runs afterwards.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

} // namespace
