#include <csignal>

#include <gtest/gtest.h>

#include "common/interruption.h"

namespace {

// A program that chose to go on after an interrupt takes it back; one that came after the choice
// was made still stands, so that a second Ctrl+C sent on seeing the warning is never lost.
TEST(Interruption, ALaterRequestOutlivesTheWithdrawalOfAnEarlierOne)
{
    installInterruptHandlers();
    withdrawInterruption(interruptionCount());
    ASSERT_FALSE(interruptionRequested());

    std::raise(SIGINT);
    const int seen = interruptionCount();
    EXPECT_EQ(interruptionSignal(), SIGINT);
    std::raise(SIGTERM); // after the choice to go on
    withdrawInterruption(seen);
    EXPECT_TRUE(interruptionRequested());
    EXPECT_EQ(interruptionSignal(), SIGTERM);

    withdrawInterruption(interruptionCount());
    EXPECT_FALSE(interruptionRequested());
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

} // namespace
