#include <gtest/gtest.h>

#include "link/port_discovery.h"
#include "link/port_problem.h"
#include "support/wx_print.h"

// The causes of a port's failures and their sentences, the same on every system (what the system
// itself reports is tried in port_problem_posix_test.cpp and port_problem_windows_test.cpp).

namespace {

TEST(PortCauses, APortThatIsNotPresentIsToldWithThePortsThatAre)
{
    PortProblem problem;
    problem.cause = PortCause::notPresent;
    problem.port = "COM7";
    EXPECT_EQ(describePortProblem(problem), "COM7 is not present: unplugged, or a different name? No serial ports found.");
    problem.present.Add("COM1");
    problem.present.Add("COM3");
    EXPECT_EQ(describePortProblem(problem),
              "COM7 is not present: unplugged, or a different name? Ports found: COM1, COM3.");
    for (const char* more : {"COM4", "COM5", "COM6", "COM8", "COM9"})
        problem.present.Add(more);
    EXPECT_EQ(describePortProblem(problem), "COM7 is not present: unplugged, or a different name? "
                                            "Ports found: COM1, COM3, COM4, COM5, COM6, COM8 and 1 more.");

    // A name is told as it is, whatever it holds.
    problem.port = "/tmp/%found%";
    EXPECT_TRUE(describePortProblem(problem).StartsWith("/tmp/%found% is not present: "));
}

// The failures that need no word from the system: each has its cause and its sentence.
TEST(PortCauses, EachFailureOfThePortLayerHasItsCause)
{
    const struct {
        wxString port;
        IoResult result;
        PortCause cause;
        const char* text;
    } cases[] = {
        {"", IoResult::badName, PortCause::noPort, "No serial port is chosen. "},
        {"COM3", IoResult::badName, PortCause::nameTooLong, "The port name COM3 is too long."},
        {"COM3", IoResult::busy, PortCause::inUse, "COM3 is in use by another program. Close it, then retry."},
        {"COM3", IoResult::badSettings, PortCause::settings, "COM3 refused the line settings."},
        {"COM3", IoResult::gone, PortCause::gone, "COM3 went away: unplugged, or closed at the other end."},
        {"COM3", IoResult::timeout, PortCause::stalled, "COM3 takes no bytes: the line is blocked."},
        {"COM3", IoResult::ioError, PortCause::failed, "COM3: failed."},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(describeIoResult(row.result));
        EXPECT_EQ(portCauseOf(row.port, IoFailure{row.result, 0}), row.cause);
        PortProblem problem;
        problem.cause = row.cause;
        problem.port = row.port;
        EXPECT_EQ(describePortProblem(problem).utf8_string().rfind(row.text, 0), 0u) << describePortProblem(problem);
    }
}

// With no port chosen, the sentence names the ports this computer has.
TEST(PortCauses, NoPortChosenListsThePortsThereAre)
{
    const PortProblem problem = diagnosePortFailure("", IoFailure{IoResult::badName, 0});
    EXPECT_EQ(problem.cause, PortCause::noPort);
    EXPECT_EQ(problem.present, listSystemSerialPorts());
}

} // namespace
