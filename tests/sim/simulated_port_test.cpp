#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "link/router_slip_driver.h"
#include "link/serial_port.h"
#include "sim/simulated_port.h"
#include "support/event_loop.h"
#include "support/temp_dir.h"

// The simulated router a program runs inside itself ("sim", "sim:NAME"): its names, where its
// files are kept, and a router of its own behind each name.

namespace fs = std::filesystem;

namespace {

TEST(SimulatedPortNames, WhatNamesASimulatedRouter)
{
    const struct {
        const char* port;
        bool meant; // taken as meant for a simulated router
        bool valid;
    } cases[] = {
        {"sim", true, true},
        {"sim:lab", true, true},
        {"sim:Line-4_b.2", true, true},
        {"sim:abcdefghijklmnopqrstuvwxyz012345", true, true}, // 32 characters
        {"sim:abcdefghijklmnopqrstuvwxyz0123456", true, false},
        {"sim:", true, false},
        {"sim:.hidden", true, false},
        {"sim:..", true, false},
        {"sim:a/b", true, false},
        {"sim:a b", true, false},
        {"sim:caf\xC3\xA9", true, false},
        {"simulator", false, false},
        {"SIM", false, false},
        {"/dev/sim", false, false},
        {"", false, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.port);
        EXPECT_EQ(isSimulatedPortName(row.port), row.meant);
        const std::string problem = simulatedPortNameProblem(row.port);
        EXPECT_EQ(problem.empty(), row.valid) << problem;
        if (!row.valid) {
            EXPECT_EQ(problem.rfind("'" + std::string(row.port) + "' names no simulated router", 0), 0u)
                << problem;
        }
    }
}

TEST(SimulatedPortNames, FilesAreKeptInTheUsersDataDirectory)
{
    ScopedTempHome home;
    const std::string data = home.dir().file("data");
    EXPECT_EQ(simulatedRouterDirectory("sim"), fs::path(data) / "vqn4/simulated-router");
    EXPECT_EQ(simulatedRouterDirectory("sim:lab"), fs::path(data) / "vqn4/simulated-router-lab");
    const fs::path fallback = fs::path(home.dir().path()) / ".local/share/vqn4/simulated-router";
    setenv("XDG_DATA_HOME", "relative/data", 1); // not absolute: to be ignored
    EXPECT_EQ(simulatedRouterDirectory("sim"), fallback);
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(simulatedRouterDirectory("sim"), fallback);
}

TEST(SimulatedPortNames, EachNamedRouterHasASerialNumberOfItsOwn)
{
    EXPECT_EQ(simulatedRouterIdentity("sim").serialNumber, RouterIdentity().serialNumber);
    const std::string a = simulatedRouterIdentity("sim:a").serialNumber;
    const std::string b = simulatedRouterIdentity("sim:b").serialNumber;
    EXPECT_NE(a, b);
    EXPECT_NE(a, RouterIdentity().serialNumber);
    EXPECT_EQ(a, simulatedRouterIdentity("sim:a").serialNumber) << "the same from run to run";
    EXPECT_EQ(a.size(), 6u) << "fits the configuration's serial number item";
}

// What the router on the other end of a simulated port says of itself.
std::string deviceInformation(const SimulatedPort& simulated)
{
    RouterPort port;
    port.configurePort(wxString::FromUTF8(simulated.devicePath()), routerLinkSettings());
    if (port.Open() != 0)
        return "cannot open " + simulated.devicePath();
    RouterSlipDriver driver(port);
    driver.start();
    ConfigMessage request;
    request.setCommand('S');
    request.setSequence(7);
    driver.sendRequest(request, true, 4000);
    runEventLoopUntil([&] { return driver.isComplete(); }, 5000);
    wxString text;
    if (driver.getStatus() == RequestStatus::ok)
        driver.getResponse().getPayloadString(text, 1);
    driver.stop();
    port.Close();
    return text.utf8_string();
}

TEST(SimulatedPortStart, EachNameIsARouterOnAPortOfItsOwn)
{
    ScopedTempHome home;
    std::string error;
    const std::unique_ptr<SimulatedPort> plain = SimulatedPort::start("sim", &error);
    ASSERT_TRUE(plain) << error;
    const std::unique_ptr<SimulatedPort> lab = SimulatedPort::start("sim:lab", &error);
    ASSERT_TRUE(lab) << error;
    EXPECT_TRUE(fs::is_directory(home.dir().file("data/vqn4/simulated-router")));
    EXPECT_EQ(lab->fileDirectory(), fs::path(home.dir().file("data/vqn4/simulated-router-lab")));
    EXPECT_NE(plain->devicePath(), lab->devicePath());
    EXPECT_EQ(deviceInformation(*plain), "SIM001;6;1");
    EXPECT_EQ(deviceInformation(*lab), simulatedRouterIdentity("sim:lab").serialNumber + ";6;1");
}

TEST(SimulatedPortStart, ARouterThatCannotStartSaysWhy)
{
    ScopedTempHome home;
    writeFileBytes(home.dir().file("data"), "a file where the data directory should be");
    std::string error;
    EXPECT_FALSE(SimulatedPort::start("sim", &error));
    EXPECT_EQ(error.rfind("cannot make the simulated router's folder " + home.dir().file("data") +
                              "/vqn4/simulated-router: ",
                          0),
              0u)
        << error;
    EXPECT_FALSE(SimulatedPort::start("sim:", &error));
    EXPECT_EQ(error, simulatedPortNameProblem("sim:"));
}

} // namespace
