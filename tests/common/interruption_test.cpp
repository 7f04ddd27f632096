#include <csignal>

#include <gtest/gtest.h>

#include "common/interruption.h"

namespace {

// A program that chose to go on after an interrupt takes it back; one that came after the choice
// was made still stands, so that a second Ctrl+C sent on seeing the warning is never lost.
TEST(Interruption, ALaterRequestOutlivesTheWithdrawalOfAnEarlierOne)
{
    withdrawInterruption(interruptionCount());
    ASSERT_FALSE(interruptionRequested());

    const int before = interruptionCount();
    requestInterruption(SIGINT);
    const int seen = interruptionCount();
    EXPECT_EQ(seen, before + 1);
    EXPECT_EQ(interruptionSignal(), SIGINT);
    requestInterruption(SIGTERM); // after the choice to go on
    withdrawInterruption(seen);
    EXPECT_TRUE(interruptionRequested());
    EXPECT_EQ(interruptionSignal(), SIGTERM);

    withdrawInterruption(interruptionCount());
    EXPECT_FALSE(interruptionRequested());
    EXPECT_EQ(interruptionCount(), before + 2) << "the count is never taken back";
}

} // namespace
