#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <wx/utils.h>

#include "link/memory_line.h"
#include "link/port_problem.h"
#include "link/router_slip_driver.h"
#include "sim/router_simulator.h"
#include "support/event_loop.h"
#include "support/manual_clock.h"
#include "support/temp_dir.h"
#include "support/wx_print.h"

// The serial line in memory that a simulated router answers on, on every system: bytes both ways
// through bounded buffers, news of arriving bytes in the event loop, a device that goes away, and
// the program's port opening it by the name it is offered under.

namespace {

using Clock = std::chrono::steady_clock;

// Reads from an end until `expected` bytes came or the other side has stopped sending (2 s).
std::string readAll(ByteDevice& end, std::size_t expected)
{
    std::string got;
    const auto deadline = Clock::now() + std::chrono::seconds(2);
    char buffer[100];
    while (got.size() < expected && Clock::now() < deadline) {
        const int count = end.read(buffer, sizeof buffer);
        if (count < 0)
            break;
        got.append(buffer, static_cast<std::size_t>(count));
        if (count == 0)
            std::this_thread::yield();
    }
    return got;
}

std::string pattern(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 37 % 256); // every byte value, the frame marker included
    return bytes;
}

class MemoryLineTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(line->farEnd().open(), IoResult::ok);
        ASSERT_EQ(line->nearEnd().open(), IoResult::ok);
    }

    std::shared_ptr<MemoryLine> line = std::make_shared<MemoryLine>(64);
    MemoryLine::End& nearEnd = line->nearEnd();
    MemoryLine::End& farEnd = line->farEnd();
};

TEST_F(MemoryLineTest, CarriesBytesBothWaysInOrder)
{
    char buffer[16];
    EXPECT_EQ(nearEnd.read(buffer, sizeof buffer), 0) << "nothing waiting: at once";
    EXPECT_EQ(farEnd.read(buffer, sizeof buffer), 0);

    // More than the buffer holds: the reader on its own thread makes room as it goes.
    const std::string request = pattern(1000);
    std::string arrived;
    std::thread reader([&] { arrived = readAll(farEnd, request.size()); });
    EXPECT_EQ(nearEnd.write(request.data(), request.size()), static_cast<int>(request.size()));
    reader.join();
    EXPECT_EQ(arrived, request);

    const std::string answer = pattern(40);
    EXPECT_EQ(farEnd.write(answer.data(), answer.size()), static_cast<int>(answer.size()));
    EXPECT_EQ(readAll(nearEnd, answer.size()), answer);
}

TEST_F(MemoryLineTest, ThePortHearsOfArrivingBytesFromTheEventLoop)
{
    const std::thread::id loopThread = std::this_thread::get_id();
    int calls = 0;
    bool onLoopThread = true;
    std::string received;
    ASSERT_TRUE(nearEnd.watchInput([&] {
        ++calls;
        onLoopThread = onLoopThread && std::this_thread::get_id() == loopThread;
        char buffer[16];
        for (int count; (count = nearEnd.read(buffer, sizeof buffer)) > 0;)
            received.append(buffer, static_cast<std::size_t>(count));
    }));

    // Sent from the device's own thread: the watcher is called later, from the loop.
    std::thread device([&] { farEnd.write("abc", 3); });
    device.join();
    EXPECT_EQ(calls, 0) << "never from inside the write";
    ASSERT_TRUE(runEventLoopUntil([&] { return received == "abc"; }, 5000));
    EXPECT_TRUE(onLoopThread);

    // Bytes that were waiting when the watch began are told of too.
    nearEnd.unwatchInput();
    farEnd.write("de", 2);
    runEventLoopFor(20);
    EXPECT_EQ(received, "abc") << "no news after the watch ended";
    nearEnd.watchInput([&] { received += readAll(nearEnd, 2); });
    ASSERT_TRUE(runEventLoopUntil([&] { return received == "abcde"; }, 5000));

    // The device going away is news as well: the read then says so.
    IoFailure told;
    nearEnd.watchInput([&] {
        char buffer[4];
        if (nearEnd.read(buffer, sizeof buffer) < 0)
            told = nearEnd.lastFailure();
    });
    farEnd.close();
    ASSERT_TRUE(runEventLoopUntil([&] { return told.failed(); }, 5000));
    EXPECT_EQ(told.result, IoResult::gone);
}

TEST_F(MemoryLineTest, AWriterWhoseReaderStallsGivesUpAtItsDeadline)
{
    nearEnd.setWriteTimeout(100);
    const std::string block = pattern(200);
    const auto start = Clock::now();
    EXPECT_EQ(nearEnd.write(block.data(), block.size()), 64) << "what fitted went";
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(), 100);
    EXPECT_EQ(nearEnd.write("x", 1), ioCode(IoResult::timeout));
    EXPECT_EQ(nearEnd.lastFailure().result, IoResult::timeout);
    EXPECT_EQ(portCauseOf("sim", nearEnd.lastFailure()), PortCause::stalled);

    // Once the device reads again, the line takes bytes again.
    EXPECT_EQ(readAll(farEnd, 64), block.substr(0, 64));
    EXPECT_EQ(nearEnd.write("y", 1), 1);
}

TEST_F(MemoryLineTest, TheDeviceGoingAwayEndsThePortsLine)
{
    farEnd.write("last", 4);
    EXPECT_EQ(farEnd.close(), IoResult::ok);
    char buffer[8];
    EXPECT_EQ(nearEnd.read(buffer, sizeof buffer), 4) << "what it sent before it went";
    EXPECT_EQ(nearEnd.read(buffer, sizeof buffer), ioCode(IoResult::gone));
    EXPECT_EQ(nearEnd.write("x", 1), ioCode(IoResult::gone));
    EXPECT_EQ(nearEnd.lastFailure().result, IoResult::gone);
    EXPECT_EQ(portCauseOf("sim", nearEnd.lastFailure()), PortCause::gone);

    EXPECT_EQ(nearEnd.close(), IoResult::ok);
    EXPECT_EQ(nearEnd.close(), IoResult::ok) << "harmless when closed";
    EXPECT_EQ(nearEnd.read(buffer, sizeof buffer), ioCode(IoResult::notOpen));
    EXPECT_EQ(nearEnd.open(), IoResult::gone) << "no device behind the line";
}

TEST_F(MemoryLineTest, ThePortOpensForOneUserAndStartsAfresh)
{
    EXPECT_EQ(nearEnd.open(), IoResult::busy) << "open already";

    // What waited for an earlier user is gone on opening; what the device sends while the port
    // is closed is lost, as on a real line, and never blocks the device.
    farEnd.write("stale", 5);
    nearEnd.close();
    const std::string lost = pattern(500);
    EXPECT_EQ(farEnd.write(lost.data(), lost.size()), 500);
    ASSERT_EQ(nearEnd.open(), IoResult::ok);
    char buffer[8];
    EXPECT_EQ(nearEnd.read(buffer, sizeof buffer), 0);
}

TEST(MemoryLineOffer, ThePortOpensTheLineOfferedUnderItsName)
{
    auto line = std::make_shared<MemoryLine>();
    ASSERT_EQ(line->farEnd().open(), IoResult::ok);
    RouterPort port;
    port.configurePort("sim:offered", routerLinkSettings());
    {
        const MemoryLineOffer offer("sim:offered", line);
        EXPECT_EQ(findMemoryLine("sim:offered"), line);
        EXPECT_EQ(findMemoryLine("sim:other"), nullptr);

        // A later offer of the name has it while both live.
        auto later = std::make_shared<MemoryLine>();
        later->farEnd().open();
        {
            const MemoryLineOffer again("sim:offered", later);
            EXPECT_EQ(findMemoryLine("sim:offered"), later);
        }
        EXPECT_EQ(findMemoryLine("sim:offered"), line);

        ASSERT_EQ(port.open(), IoResult::ok);
        EXPECT_TRUE(line->nearEnd().isOpen());
        line->farEnd().write("hi", 2);
        EXPECT_EQ(readAll(port, 2), "hi");
        EXPECT_EQ(port.write("back", 4), 4);
        EXPECT_EQ(readAll(line->farEnd(), 4), "back");
        EXPECT_EQ(port.close(), IoResult::ok);
        EXPECT_FALSE(line->nearEnd().isOpen());
    }
    // Withdrawn: the name is a device path again, which does not exist.
    EXPECT_EQ(findMemoryLine("sim:offered"), nullptr);
    EXPECT_EQ(port.open(), IoResult::openFailed);
    EXPECT_EQ(diagnosePortFailure(port.getDeviceName(), port.lastFailure()).cause, PortCause::notPresent);
}

// Two lines whose devices keep their files in one folder (two simulated routers of one name): the
// owner lock lets one port at a time open, and the one refused is told who holds it.
TEST(MemoryLineOwner, ASecondDriverIsRefusedAndToldWhoHoldsIt)
{
    TempDir folder;
    const std::filesystem::path lock = folder.file(".owner.lock");
    auto first = std::make_shared<MemoryLine>();
    auto second = std::make_shared<MemoryLine>();
    for (const auto& line : {first, second}) {
        line->setOwnerLock(lock);
        ASSERT_EQ(line->farEnd().open(), IoResult::ok);
    }
    const MemoryLineOffer offer("sim:owned", second);
    RouterPort port;
    port.configurePort("sim:owned", routerLinkSettings());

    ASSERT_EQ(first->nearEnd().open(), IoResult::ok);
    EXPECT_EQ(port.open(), IoResult::busy);
    const PortProblem problem = diagnosePortFailure(port.getDeviceName(), port.lastFailure());
    const wxString holder = wxString::Format("core_tests, process %lu", wxGetProcessId());
    EXPECT_EQ(problem.holder, holder);
    EXPECT_EQ(describePortProblem(problem),
              "sim:owned is in use by another program (" + holder + "). Close it, then retry.");
    EXPECT_TRUE(first->nearEnd().isOpen()) << "the holder keeps its line";
    EXPECT_EQ(first->nearEnd().write("x", 1), 1);

    first->nearEnd().close();
    EXPECT_EQ(port.open(), IoResult::ok) << "free once the holder closed";
    EXPECT_EQ(first->nearEnd().open(), IoResult::busy);
}

// The link driver over a simulated router in memory: the answer is taken when it arrives, and a
// router that stops ends the wait at once, without a tick of the driver's timer.
TEST(MemoryLineDriver, AnAnswerArrivesAndAStoppedRouterIsGone)
{
    TempDir files;
    RouterSimulator::Options options;
    options.fileDirectory = files.path();
    options.lineInMemory = true;
    RouterSimulator simulator(options);
    std::string error;
    ASSERT_TRUE(simulator.start(&error)) << error;
    const MemoryLineOffer offer("sim:driven", simulator.memoryLine());
    RouterPort port;
    port.configurePort("sim:driven", routerLinkSettings());
    ASSERT_EQ(port.open(), IoResult::ok);
    ManualClock clock;
    RouterSlipDriver driver(port, clock);
    driver.start();
    driver.Stop(); // its timer only: the watch alone takes what arrives

    ConfigMessage request;
    request.setCommand('V');
    request.setSequence(0x21);
    driver.sendRequest(request, true, 4000);
    EXPECT_TRUE(driver.isWatchingInput());
    ASSERT_TRUE(runEventLoopUntil([&] { return driver.isComplete(); }, 5000));
    EXPECT_EQ(driver.getStatus(), RequestStatus::ok);
    wxString version;
    driver.getResponse().getPayloadString(version, 0);
    EXPECT_EQ(version, wxString::FromUTF8(RouterIdentity().firmwareVersion));

    simulator.router().addFault(Fault{'V', 0, FaultKind::noAnswer, 0, ""});
    request.setSequence(0x22);
    driver.sendRequest(request, true, 4000);
    simulator.stop();
    ASSERT_TRUE(runEventLoopUntil([&] { return driver.isComplete(); }, 5000));
    EXPECT_EQ(driver.getStatus(), RequestStatus::portGone);
    EXPECT_FALSE(driver.isWatchingInput());
    driver.stop();
}

} // namespace
