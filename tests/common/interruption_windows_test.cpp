#include <chrono>
#include <csignal>
#include <thread>

#include <gtest/gtest.h>
#include <windows.h>

#include "common/interruption.h"
#include "common/interruption_windows.h"

namespace
{

// Ctrl+C and Ctrl+Break are what Ctrl+C is on Linux; closing the console, logging off and
// shutting down are what SIGTERM is there.
TEST(InterruptionOnWindows, ConsoleEventsRequestTheSignalsOfTheSameWish)
{
    const struct {
        DWORD event;
        int signalNumber;
    } rows[] = {
        {CTRL_C_EVENT, SIGINT},       {CTRL_BREAK_EVENT, SIGINT},     {CTRL_CLOSE_EVENT, SIGTERM},
        {CTRL_LOGOFF_EVENT, SIGTERM}, {CTRL_SHUTDOWN_EVENT, SIGTERM}, {CTRL_SHUTDOWN_EVENT + 1, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.event);
        EXPECT_EQ(signalForConsoleEvent(row.event), row.signalNumber);
    }
}

// A real Ctrl+C on a console of the test's own: Windows runs the handler on a thread of its own.
TEST(InterruptionOnWindows, CtrlCOnTheConsoleRequestsSigint)
{
    ::FreeConsole();
    ASSERT_TRUE(::AllocConsole()) << ::GetLastError();
    installInterruptHandlers();
    withdrawInterruption(interruptionCount());
    const int before = interruptionCount();
    ASSERT_TRUE(::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) << ::GetLastError();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!interruptionRequested() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(interruptionSignal(), SIGINT);
    EXPECT_EQ(interruptionCount(), before + 1);
    withdrawInterruption(interruptionCount());
    ::FreeConsole();
}

} // namespace
