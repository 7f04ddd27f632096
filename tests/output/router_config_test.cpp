/*
 * Checks the part of the router configuration file that writeRouterConfiguration produces: a dated
 * comment header, the port map and the opening line of the route map. The fixture writes the
 * default pool, changed by each test, into a memory stream and splits it into lines; a second
 * helper cuts out the port lines. The date format has its own test.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/mstream.h>

#include "output/device_text.h"
#include "output/output_text.h"
#include "output/router_config.h"

namespace {

// A fixed moment keeps the date line, and so the whole header, the same on every run.
const wxDateTime kWhen(14, wxDateTime::Dec, 2026, 10, 25, 56);

class RouterConfigurationTest : public DefaultPoolTest {
protected:
    std::vector<std::string> writeLines()
    {
        wxMemoryOutputStream output;
        EXPECT_TRUE(writeRouterConfiguration(pool, output, kWhen));
        return crLfLines(writtenBytes(output));
    }

    // The lines between "[PortMap]" and the empty line before "[RouteMap]".
    std::vector<std::string> portLines()
    {
        // Ten header lines, at least one port line, the empty line and "[RouteMap]" make the
        // minimum of 13, so this helper needs at least one enabled channel.
        const std::vector<std::string> lines = writeLines();
        EXPECT_GE(lines.size(), 13u);
        EXPECT_EQ(lines.back(), "[RouteMap]");
        EXPECT_EQ(lines[lines.size() - 2], "");
        return std::vector<std::string>(lines.begin() + 10, lines.end() - 2);
    }
};

TEST_F(RouterConfigurationTest, HeaderIsDatedAndFixed)
{
    const std::vector<std::string> lines = writeLines();
    const std::string rule = ";" + std::string(73, '-');
    const std::vector<std::string> header = {
        rule,
        "; VQN4 Router Configuration File.",
        ";",
        "; This file was automatically generated on Mon Dec 14 10:25:56 2026",
        ";",
        "; Do not manually edit this file, changes will not be preserved",
        "; by the router configuration tool",
        rule,
        "",
        "[PortMap]",
    };
    // Stops the test before the copy below could run past the end of a short file.
    ASSERT_GE(lines.size(), header.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + header.size()), header);
}

TEST_F(RouterConfigurationTest, PortLinesForUserTrunkAndDisabledChannels)
{
    setChannel(ConfigKey::SID, 0, "12");
    setChannel(ConfigKey::StreamType, 1, "Trunk");
    setChannel(ConfigKey::SID, 1, "40");
    setChannel(ConfigKey::Enable, 2, "0");
    setChannel(ConfigKey::Handle, 3, "255");
    setChannel(ConfigKey::StreamType, 5, "Trunk");
    // The third field is the handle, by default 60 plus the slot. A user channel ends with its
    // SID; a trunk has none, so the 40 set for channel 2 does not appear. Channel 3 is disabled
    // and leaves a gap in the numbers.
    EXPECT_EQ(portLines(), (std::vector<std::string>{"1 0 60 U 12", "2 0 61 T", "4 0 255 U 0", "5 0 64 U 0",
                                                     "6 0 65 T"}));
}

TEST_F(RouterConfigurationTest, OnlySlotsBelowTheChannelCountAreVisited)
{
    // Channels 5 and 6 are still enabled here, so it is the count that drops them.
    setPoolInt(pool, ConfigKey::ChannelCount, 4);
    EXPECT_EQ(portLines(), (std::vector<std::string>{"1 0 60 U 0", "2 0 61 U 0", "3 0 62 U 0", "4 0 63 U 0"}));

    setPoolInt(pool, ConfigKey::ChannelCount, 1);
    EXPECT_EQ(portLines(), (std::vector<std::string>{"1 0 60 U 0"}));

    // A count the schema would refuse still never reaches beyond the six channels.
    setPoolInt(pool, ConfigKey::ChannelCount, 9);
    EXPECT_EQ(portLines().size(), 6u);
}

TEST_F(RouterConfigurationTest, AllChannelsDisabledLeavesAnEmptyPortMap)
{
    for (int slot = 0; slot < kChannelCount; ++slot)
        setChannel(ConfigKey::Enable, slot, "0");
    wxMemoryOutputStream output;
    ASSERT_TRUE(writeRouterConfiguration(pool, output, kWhen));
    const std::string bytes = writtenBytes(output);
    // With no port lines, the empty line before the route map still has to be there.
    const std::string tail = "[PortMap]\r\n\r\n[RouteMap]\r\n";
    ASSERT_GE(bytes.size(), tail.size());
    EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail);
}

TEST(GenerationDate, ClassicTwentyFourCharacterForm)
{
    EXPECT_EQ(formatGenerationDate(kWhen), "Mon Dec 14 10:25:56 2026");
    // A one-digit day is padded with a space, but hours, minutes and seconds with zeros, which
    // keeps the length at 24.
    EXPECT_EQ(formatGenerationDate(wxDateTime(7, wxDateTime::Mar, 2026, 9, 5, 3)), "Sat Mar  7 09:05:03 2026");
    EXPECT_EQ(formatGenerationDate(wxDateTime(31, wxDateTime::Jan, 2027, 23, 59, 59)), "Sun Jan 31 23:59:59 2027");
    EXPECT_EQ(formatGenerationDate(wxDateTime::Now()).length(), 24u);
}

} // namespace
