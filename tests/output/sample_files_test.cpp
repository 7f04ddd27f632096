// The two device files for one sample configuration, against copies written out by hand.

#include <string>

#include <gtest/gtest.h>
#include <wx/mstream.h>

#include "output/device_text.h"
#include "output/driver_script.h"
#include "output/router_config.h"
#include "routing/route_compiler.h"
#include "support/temp_dir.h"

namespace {

// Whole files are compared, date line included, so this must be the moment the expected files
// carry.
const wxDateTime kWhen(7, wxDateTime::Mar, 2026, 9, 5, 3);

// The directory comes from a macro set by the build, so the tests do not depend on the working
// directory. Both callers make sure the text is not empty before they compare.
std::string expectedFile(const char* name)
{
    return readFileBytes(std::string(VQN4_OUTPUT_TEST_DATA) + "/" + name);
}

// Five channel slots: a SLIP trunk, a "Custom" user channel, a disabled one, a MODBUS user
// channel with its own hardware, a fast SLIP trunk; the sixth channel lies beyond the count.
class SampleConfigurationTest : public DefaultPoolTest {
protected:
    // Only what differs from the defaults is set. Slots count from 0, so slot 1 is channel 2 in
    // the routes below.
    SampleConfigurationTest()
    {
        setPoolInt(pool, ConfigKey::ChannelCount, 5);
        setChannel(ConfigKey::StreamType, 0, "Trunk");

        setChannel(ConfigKey::SID, 1, "12");
        setChannel(ConfigKey::Protocol, 1, "Custom");
        setChannel(ConfigKey::BaudRate, 1, "19200");
        setChannel(ConfigKey::Parity, 1, "Even");
        setChannel(ConfigKey::DataBits, 1, "7");
        setChannel(ConfigKey::EOMChar, 1, "13");
        setChannel(ConfigKey::CharTimer, 1, "2");
        setChannel(ConfigKey::FrameSize, 1, "64");

        setChannel(ConfigKey::Enable, 2, "0");

        setChannel(ConfigKey::Handle, 3, "70");
        setChannel(ConfigKey::IOAddress, 3, "2748");
        setChannel(ConfigKey::IRQ, 3, "9");
        setChannel(ConfigKey::SID, 3, "7");
        setChannel(ConfigKey::Protocol, 3, "MODBUS");
        setChannel(ConfigKey::BaudRate, 3, "2400");
        setChannel(ConfigKey::Parity, 3, "Odd");
        setChannel(ConfigKey::StopBits, 3, "2");
        setChannel(ConfigKey::CharTimer, 3, "10");
        setChannel(ConfigKey::FrameSize, 3, "128");

        setChannel(ConfigKey::StreamType, 4, "Trunk");
        setChannel(ConfigKey::BaudRate, 4, "115200");

        // Streams must suit their source: channel 2 is a user channel with SID 12 and channel 4
        // one with SID 7, so their routes carry just those streams. The fourth route has lists
        // that are no numbers and a disabled source, yet compiling succeeds because a disabled
        // route is not checked.
        const char* routes[] = {
            "1;1;0-2,10;2,4-5;to pads", "1;2;12;1;", "1;4;7;5,1;user^#&_@@&_#^ notes", "0;3;x;y;off", "1;5;255;1;",
        };
        setPoolInt(pool, ConfigKey::RouteCount, 5);
        for (int i = 0; i < 5; ++i)
            setPoolText(pool, routeKey(i), routes[i]);
    }
};

TEST_F(SampleConfigurationTest, RouterConfigurationMatchesTheHandWrittenFile)
{
    // One stream takes both parts. The configuration writer stops after "[RouteMap]" and the
    // compiler appends the route lines, so the two calls must stay in this order.
    wxMemoryOutputStream output;
    ASSERT_TRUE(writeRouterConfiguration(pool, output, kWhen));
    RouteCompiler compiler(pool);
    // Loads the stored routes into the compiler; without it the table would be empty and compile
    // would fail.
    ASSERT_TRUE(compiler.readRoutesFromPool());
    ASSERT_TRUE(compiler.compile(&output)) << compiler.getError(0);

    const std::string expected = expectedFile("sample_vqn4.cfg");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(writtenBytes(output), expected);
}

TEST_F(SampleConfigurationTest, DriverScriptMatchesTheHandWrittenFile)
{
    wxMemoryOutputStream output;
    // Unlike the configuration file, the script is complete after one call and needs no route
    // compiler.
    ASSERT_TRUE(writeDriverScript(pool, output, kWhen));

    const std::string expected = expectedFile("sample_vqn4.bat");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(writtenBytes(output), expected);
}

} // namespace
