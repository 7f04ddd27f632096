/*
 * Checks the simulated router from the port's name to a whole configuration written and read back.
 * SimulatedPort::start() offers a line in memory under the name and keeps the router's files in a
 * folder derived from it; a RouterPort configured with the same name then opens that line. From
 * there the ordinary driver and device procedures do the talking, with the event loop run until
 * they finish. Tests that start a router create a ScopedTempHome first, so that its files land in
 * a temporary home.
 */
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "link/router_slip_driver.h"
#include "common/internal_errors.h"
#include "config/config_schema.h"
#include "device/procedure_harness.h"
#include "device/read_procedure.h"
#include "device/write_command.h"
#include "device/write_procedure.h"
#include "link/memory_line.h"
#include "link/serial_port.h"
#include "sim/simulated_port.h"
#include "support/config_bytes.h"
#include "support/event_loop.h"
#include "support/temp_dir.h"

// The simulated router a program runs inside itself ("sim", "sim:NAME"): its names, where its
// files are kept, and a router of its own behind each name.

namespace fs = std::filesystem;

namespace {

TEST(SimulatedPortNames, WhatNamesASimulatedRouter)
{
    // The prefix alone decides whether a name is meant for a simulated router; whether it is valid
    // also depends on what follows the colon. Case counts, so "SIM" is not meant for one. The
    // longest name allowed is 32 characters: 26 letters and 6 digits pass, a seventh digit does
    // not.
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
        // An empty text means that the name is valid.
        const std::string problem = simulatedPortNameProblem(row.port);
        EXPECT_EQ(problem.empty(), row.valid) << problem;
        if (!row.valid) {
            // Searching backwards from position 0 can match only at the start, so this tests the
            // opening words and leaves the rest of the reason free.
            EXPECT_EQ(problem.rfind("'" + std::string(row.port) + "' names no simulated router", 0), 0u)
                << problem;
        }
    }
}

TEST(SimulatedPortNames, FilesAreKeptInTheUsersDataDirectory)
{
    ScopedTempHome home;
    const fs::path data = fs::u8path(home.dir().file("data"));
    EXPECT_EQ(simulatedRouterDirectory("sim"), data / "vqn4" / "simulated-router");
    // The part after the colon goes into the folder's name, which keeps the files of "sim" and
    // "sim:lab" apart.
    EXPECT_EQ(simulatedRouterDirectory("sim:lab"), data / "vqn4" / "simulated-router-lab");
}

TEST(SimulatedPortNames, EachNamedRouterHasASerialNumberOfItsOwn)
{
    // Plain "sim" keeps the default identity's number; the named routers below get different ones
    // that depend on the name.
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
    port.configurePort(wxString::FromUTF8(simulated.portName()), routerLinkSettings());
    if (port.open() != IoResult::ok)
        return "cannot open " + simulated.portName();
    RouterSlipDriver driver(port);
    driver.start();
    ConfigMessage request;
    request.setCommand('S');
    request.setSequence(7);
    driver.sendRequest(request, true, 4000);
    // The answer arrives through events, so the loop has to run until the driver is done or 5
    // seconds have passed.
    runEventLoopUntil([&] { return driver.isComplete(); }, 5000);
    wxString text;
    if (driver.getStatus() == RequestStatus::ok)
        driver.getResponse().getPayloadString(text, 1);
    // The driver works on the port, so it is stopped before the port is closed.
    driver.stop();
    port.close();
    return text.utf8_string();
}

TEST(SimulatedPortStart, EachNameIsARouterOnAPortOfItsOwn)
{
    ScopedTempHome home;
    std::string error;
    const std::unique_ptr<SimulatedPort> plain = SimulatedPort::start("sim", &error);
    ASSERT_TRUE(plain) << error;
    // Started while the first one is still running, so that a mix-up between the two names would
    // show in the answers below.
    const std::unique_ptr<SimulatedPort> lab = SimulatedPort::start("sim:lab", &error);
    ASSERT_TRUE(lab) << error;
    EXPECT_TRUE(fs::is_directory(fs::u8path(home.dir().file("data")) / "vqn4" / "simulated-router"));
    EXPECT_EQ(lab->fileDirectory(), fs::u8path(home.dir().file("data")) / "vqn4" / "simulated-router-lab");
    EXPECT_EQ(plain->portName(), "sim");
    EXPECT_EQ(lab->portName(), "sim:lab");
    ASSERT_NE(findMemoryLine("sim"), nullptr) << "offered under its name";
    EXPECT_NE(findMemoryLine("sim"), findMemoryLine("sim:lab"));
    EXPECT_EQ(deviceInformation(*plain), "SIM001;6;1");
    // The two answers differ only in the serial number, which tells the routers apart.
    EXPECT_EQ(deviceInformation(*lab), simulatedRouterIdentity("sim:lab").serialNumber + ";6;1");
}

// The Write command's procedure on a port, run to its end.
class ProcedureWriteFront : public WriteCommandFront {
public:
    // Keeps references, so the port and the pool must outlive this object.
    ProcedureWriteFront(RouterPort& port, ConfigurationPool& pool) : port_(port), pool_(pool) {}

    // The configuration written here is valid, so a call to this or to showInternalError() fails
    // the test.
    void refuseRouteTable(const wxArrayString&) override { ADD_FAILURE() << "route table refused"; }
    void showInternalError(InternalError error) override { ADD_FAILURE() << "internal error " << internalErrorCode(error); }
    bool acceptPreview(const WriteBlocks&) override { return true; }
    // Turns the event-driven procedure into a blocking call: starts it and runs the event loop
    // until it has a result. After 20 seconds without one the result is still none, which counts
    // as a failed write.
    bool runWrite(const WriteBlocks& blocks) override
    {
        WriteProcedure write(port_, pool_, view, blocks.meta.get(), blocks.metaLength, blocks.router.get(),
                             blocks.routerLength, blocks.script.get(), blocks.scriptLength);
        write.start();
        runEventLoopUntil([&] { return write.result() != DeviceProcedure::Result::none; }, 20000);
        return write.result() == DeviceProcedure::Result::completed;
    }

    // Public because the test reads its log after the write, also to explain a failed check.
    RecordingView view;

private:
    RouterPort& port_;
    ConfigurationPool& pool_;
};

// What the window and vqn4 do with "sim:NAME", in this program: a configuration written through
// the line in memory and read back from the router's files.
TEST(SimulatedPortStart, AConfigurationWrittenReadsBackThroughTheLineInMemory)
{
    ScopedTempHome home;
    std::string error;
    const std::unique_ptr<SimulatedPort> simulated = SimulatedPort::start("sim:memory", &error);
    ASSERT_TRUE(simulated) << error;
    RouterPort port;
    port.configurePort("sim:memory", routerLinkSettings());
    const wxString serial = wxString::FromUTF8(simulatedRouterIdentity("sim:memory").serialNumber);

    ConfigurationPool written;
    buildConfigurationPool(written);
    resetToDefaults(written, false);
    // The serial number of the router behind "sim:memory", which is not the default one.
    setPoolText(written, ConfigKey::Serial, serial);
    setPoolText(written, ConfigKey::Description, "through memory");
    setPoolText(written, channelKey(ConfigKey::Name, 2), "modem");
    setPoolInt(written, ConfigKey::RouteCount, 1);
    // Enabled, from channel 3, stream 0, to channel 1. Channel 3 is index 2, the one named "modem"
    // above.
    setPoolText(written, routeKey(0), "1;3;0;1;to the modem");
    ProcedureWriteFront front(port, written);
    EXPECT_EQ(runWriteCommand(written, front), WriteCommandResult::written) << front.view.log;
    EXPECT_TRUE(front.view.log.StartsWith("Opening Port sim:memory\n")) << front.view.log;
    // The write must leave the port closed, since the read below works on the same port object.
    EXPECT_FALSE(port.isOpen());

    ConfigurationPool read;
    buildConfigurationPool(read);
    // The second pool starts from the defaults, so the values compared below can only have come
    // from the router.
    resetToDefaults(read, false);
    RecordingView view;
    ReadProcedure procedure(port, read, view);
    procedure.start();
    ASSERT_TRUE(runEventLoopUntil([&] { return procedure.result() != DeviceProcedure::Result::none; }, 20000));
    ASSERT_EQ(procedure.result(), DeviceProcedure::Result::completed) << view.log;
    for (const wxString& key : {wxString(ConfigKey::Description), channelKey(ConfigKey::Name, 2), routeKey(0)})
        EXPECT_EQ(poolText(read, key), poolText(written, key)) << key;
    // Compares the router's saved file byte for byte, which also covers the items that the three
    // keys above leave out.
    EXPECT_EQ(readFileBytes((simulated->fileDirectory() / "mconfig.mtb").string()),
              savedConfigurationBytes(written));
}

TEST(SimulatedPortStart, ARouterThatCannotStartSaysWhy)
{
    ScopedTempHome home;
    // A plain file where a directory is needed makes creating the folders below it fail, without
    // any change of access rights.
    writeFileBytes(home.dir().file("data"), "a file where the data directory should be");
    std::string error;
    EXPECT_FALSE(SimulatedPort::start("sim", &error));
    const fs::path folder = fs::u8path(home.dir().file("data")) / "vqn4" / "simulated-router";
    // Compared only up to the colon; what follows is the reason for the failure, whose wording is
    // left open.
    EXPECT_EQ(error.rfind("cannot make the simulated router's folder " + folder.u8string() + ": ", 0), 0u) << error;
    EXPECT_FALSE(SimulatedPort::start("sim:", &error));
    // A bad name is refused with the same text as the name check gives, and it replaces the
    // earlier message in the reused string.
    EXPECT_EQ(error, simulatedPortNameProblem("sim:"));
}

} // namespace
