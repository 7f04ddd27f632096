#include <string>

#include <poll.h>

#include <gtest/gtest.h>
#include <wx/time.h>

#include "link/router_link_fixture.h"

// The link's tests over a real pseudo-terminal, and a line paced like a 115200 baud one.

namespace {

INSTANTIATE_TEST_SUITE_P(OverAPseudoTerminal, RouterLinkTest, testing::Values(SimulatorLineKind::pseudoTerminal));

TEST(RouterLinkPaced, AnswersTakeTheirTimeOnTheLine)
{
    // 1 + 511 bytes of a file piece make a frame of 518 bytes on the line: 45 ms at 115200 baud,
    // and the request itself some more.
    TempDir files;
    writeFileBytes(files.file("big"), std::string(511, 'a'));
    RouterSimulator::Options options;
    options.fileDirectory = files.path();
    options.pacedLine = true;
    RouterSimulator simulator(options);
    std::string error;
    ASSERT_TRUE(simulator.start(&error)) << error;
    RouterPort port;
    port.configurePort(simulator.portPath(), routerLinkSettings());
    ASSERT_EQ(port.open(), IoResult::ok);
    // Taken directly from the port, without the driver's ticks, to time the line alone.
    ConfigMessage get;
    get.setCommand('G');
    get.setSequence(1);
    get.appendFlags(ConfigMessage::kFirstPiece);
    get.appendString("\\big");
    PortOutputStream output(&port);
    SLIPOutputStream slipOutput(output);
    PortInputStream input(&port);
    SLIPInputStream slipInput(input);
    const wxLongLong start = wxGetLocalTimeMillis();
    get.writeToStream(slipOutput);
    ConfigMessage answer;
    while (!answer.readFromStream(slipInput) && (wxGetLocalTimeMillis() - start).ToLong() < 5000) {
        pollfd arriving{static_cast<int>(port.nativeHandle()), POLLIN, 0};
        ::poll(&arriving, 1, 100);
    }
    const long elapsed = (wxGetLocalTimeMillis() - start).ToLong();
    ASSERT_TRUE(answer.isValid());
    EXPECT_EQ(answer.getPayloadLength(), 512);
    EXPECT_GE(elapsed, 45);
}

} // namespace
