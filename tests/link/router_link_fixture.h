#pragma once

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "link/memory_line.h"
#include "link/router_slip_driver.h"
#include "link/serial_port.h"
#include "sim/router_simulator.h"
#include "support/event_loop.h"
#include "support/manual_clock.h"
#include "support/temp_dir.h"

// The whole link against the router simulator: the program's port, streams, framing, messages
// and driver on the toolkit's timers, over each kind of line the simulator answers on (the tests
// in router_link_test.cpp, the kinds each system has in its instantiations).

inline Fault fault(const std::string& written)
{
    Fault parsed;
    std::string error;
    EXPECT_TRUE(parseFault(written, &parsed, &error)) << error;
    return parsed;
}

// Where the simulator answers: a line in memory (every system) or a pseudo-terminal (POSIX).
enum class SimulatorLineKind { memory, pseudoTerminal };

class RouterLinkTest : public testing::TestWithParam<SimulatorLineKind> {
protected:
    void SetUp() override
    {
        RouterSimulator::Options options;
        options.fileDirectory = files.path();
        options.identity.firmwareVersion = "VQN4 2.1.7";
        options.identity.serialNumber = "A1234";
        options.log = [this](const std::string& line) {
            std::lock_guard<std::mutex> lock(logMutex);
            log.push_back(line);
        };
        options.lineInMemory = GetParam() == SimulatorLineKind::memory;
        simulator = std::make_unique<RouterSimulator>(options);
        std::string error;
        ASSERT_TRUE(simulator->start(&error)) << error;
        if (options.lineInMemory) {
            offer = std::make_unique<MemoryLineOffer>("sim:link-test", simulator->memoryLine());
            port.configurePort(offer->name(), routerLinkSettings());
        } else {
            port.configurePort(simulator->portPath(), routerLinkSettings());
        }
        ASSERT_EQ(port.open(), IoResult::ok);
        driver = std::make_unique<RouterSlipDriver>(port, clock);
        driver->start();
    }

    void TearDown() override
    {
        driver.reset();
        port.close();
        offer.reset();
        simulator.reset();
    }

    ConfigMessage request(char code)
    {
        ConfigMessage message;
        message.setCommand(code);
        message.setSequence(sequence++);
        return message;
    }

    // Sends and runs the toolkit's loop until the driver has an outcome.
    RequestStatus exchange(const ConfigMessage& message, int timeoutMs = 4000)
    {
        driver->sendRequest(message, true, timeoutMs);
        runEventLoopUntil([this] { return driver->isComplete(); }, timeoutMs + 2000);
        return driver->getStatus();
    }

    wxString payloadText(int start = 0)
    {
        wxString text;
        driver->getResponse().getPayloadString(text, start);
        return text;
    }

    std::vector<std::string> logLines()
    {
        std::lock_guard<std::mutex> lock(logMutex);
        return log;
    }

    // Whether the simulator has written a line containing `part` to its log.
    bool logged(const std::string& part)
    {
        std::lock_guard<std::mutex> lock(logMutex);
        return std::any_of(log.begin(), log.end(),
                           [&](const std::string& line) { return line.find(part) != std::string::npos; });
    }

    TempDir files;
    std::unique_ptr<RouterSimulator> simulator;
    std::unique_ptr<MemoryLineOffer> offer;
    RouterPort port;
    ManualClock clock;
    std::unique_ptr<RouterSlipDriver> driver;
    int sequence = 0x40;
    std::mutex logMutex;
    std::vector<std::string> log;
};
