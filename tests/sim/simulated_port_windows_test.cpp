#include <filesystem>

#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>
#include <wx/utils.h>

#include "sim/simulated_port.h"
#include "support/temp_dir.h"

// Where Windows keeps a simulated router's files: %LOCALAPPDATA%, else the shell's local
// application data folder.

namespace fs = std::filesystem;

namespace {

fs::path shellsLocalAppData()
{
    PWSTR folder = nullptr;
    fs::path found;
    if (SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &folder) == S_OK)
        found = folder;
    CoTaskMemFree(folder);
    return found;
}

TEST(SimulatedPortFolder, FollowsLocalAppDataWhenItIsAnAbsolutePath)
{
    ScopedTempHome home;
    EXPECT_EQ(simulatedRouterDirectory("sim"), fs::u8path(home.dir().file("data")) / "vqn4" / "simulated-router");
    const fs::path shells = shellsLocalAppData();
    ASSERT_FALSE(shells.empty());
    wxSetEnv("LOCALAPPDATA", "relative\\data"); // not absolute: to be ignored
    EXPECT_EQ(simulatedRouterDirectory("sim:lab"), shells / "vqn4" / "simulated-router-lab");
    wxUnsetEnv("LOCALAPPDATA");
    EXPECT_EQ(simulatedRouterDirectory("sim:lab"), shells / "vqn4" / "simulated-router-lab");
}

} // namespace
