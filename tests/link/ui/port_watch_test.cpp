#include <string>

#include <gtest/gtest.h>

#include "device/procedure_harness.h"
#include "link/router_slip_driver.h"
#include "support/event_loop.h"

// The link driver's watch on the port in the window's event loop (the toolkit's own loop on the
// display, not the console one): an answer is taken when it arrives and a hang-up ends the wait,
// with no tick of the driver's timer.

namespace {

class PortWatchTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(rig.port.open(), IoResult::ok);
        driver.start();
        driver.Stop(); // its timer only: the watch alone takes what arrives
    }

    void TearDown() override
    {
        driver.stop();
        rig.port.close();
    }

    ConfigMessage request(char code)
    {
        ConfigMessage message;
        message.setCommand(code);
        message.setSequence(sequence++);
        return message;
    }

    SimulatedRouterRig rig;
    RouterSlipDriver driver{rig.port, rig.clock};
    int sequence = 0x30;
};

TEST_F(PortWatchTest, AnAnswerIsTakenWhenItArrives)
{
    int heard = 0;
    driver.setOutcomeListener([&] { ++heard; });
    for (char code : {'V', 'S', 'V'}) {
        const int before = heard;
        driver.sendRequest(request(code), true, 4000);
        ASSERT_TRUE(runEventLoopUntil([&] { return heard > before; }, 5000)) << code;
        EXPECT_EQ(driver.getStatus(), RequestStatus::ok);
    }
    EXPECT_EQ(heard, 3);
}

TEST_F(PortWatchTest, AHangUpEndsTheWait)
{
    rig.simulator->router().addFault(parseTestFault("V:no-answer"));
    driver.sendRequest(request('V'), true, 4000);
    ASSERT_TRUE(runEventLoopUntil([&] { return rig.unansweredCount() == 1; }, 5000));
    rig.simulator->stop();
    ASSERT_TRUE(runEventLoopUntil([&] { return driver.isComplete(); }, 5000));
    EXPECT_EQ(driver.getStatus(), RequestStatus::portGone);
    EXPECT_FALSE(driver.isWatchingInput());
}

} // namespace
