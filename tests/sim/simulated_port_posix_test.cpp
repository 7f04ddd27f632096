#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "sim/simulated_port.h"
#include "support/temp_dir.h"

// Where a POSIX system keeps a simulated router's files: $XDG_DATA_HOME, else ~/.local/share.

namespace fs = std::filesystem;

namespace {

TEST(SimulatedPortFolder, FollowsTheDataHomeWhenItIsAnAbsolutePath)
{
    ScopedTempHome home;
    EXPECT_EQ(simulatedRouterDirectory("sim"), fs::path(home.dir().file("data")) / "vqn4/simulated-router");
    const fs::path fallback = fs::path(home.dir().path()) / ".local/share/vqn4/simulated-router";
    setenv("XDG_DATA_HOME", "relative/data", 1); // not absolute: to be ignored
    EXPECT_EQ(simulatedRouterDirectory("sim"), fallback);
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(simulatedRouterDirectory("sim"), fallback);
}

} // namespace
