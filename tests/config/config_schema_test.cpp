/*
 * Pins down the fixed layout of the configuration pool, the values a reset gives it and how the
 * channel and route counts steer the active flags. The fixture hands each test a pool already
 * filled with defaults. Tests of state then spoil some values through the setPool helpers, call
 * resetToDefaults or updateActiveItems, and look at the items again. No stream or file takes part,
 * so a failure here points at the schema and not at reading or writing.
 */
#include <gtest/gtest.h>

#include "config/config_schema.h"
#include "support/wx_print.h"

namespace {

// Googletest builds a new fixture object for each test, so values spoiled in one test never reach
// the next.
class SchemaTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The items must exist before defaults can be put into them, so the order of these two
        // calls matters. Passing false resets everything; true touches only the channels beyond
        // ChannelCount.
        buildConfigurationPool(pool);
        resetToDefaults(pool, false);
    }

    ConfigurationPool pool;
};

TEST_F(SchemaTest, HoldsEveryItemInFileOrder)
{
    // 6 general items, 52 routes, 6 channels of 16 items and the checksum: 6 + 52 + 96 + 1 = 155.
    // The assertion stops the test before the fixed indexes below could run past the end.
    ASSERT_EQ(pool.getItemCount(), 155);
    const auto& items = pool.getItems();
    ASSERT_EQ(items.size(), 155u);
    const char* head[] = {"Description", "FirmwareVersion", "Serial", "FileFormat", "ChannelCount", "RouteCount",
                          "Route0"};
    for (size_t i = 0; i < std::size(head); ++i)
        EXPECT_EQ(items[i]->getKey(), head[i]);
    // Routes begin at index 6, so the last one sits at 6 + 51 = 57 and the channels start at 58.
    EXPECT_EQ(items[57]->getKey(), "Route51");
    const char* channel[] = {"IRQ", "IOAddress", "Handle", "Enable", "Name", "Application", "SID", "CharTimer",
                             "EOMChar", "FrameSize", "Protocol", "StreamType", "BaudRate", "DataBits", "StopBits",
                             "Parity"};
    // Channels lie one after another in blocks of 16. BaudRate3, for example, is at 58 + 3 * 16 +
    // 12 = 118.
    for (int n = 0; n < 6; ++n)
        for (size_t k = 0; k < std::size(channel); ++k)
            EXPECT_EQ(items[58 + n * 16 + k]->getKey(), wxString::Format("%s%d", channel[k], n));
    EXPECT_EQ(items.back()->getKey(), "CheckSum");
    EXPECT_EQ(pool.getHeaderLines().size(), 3u);
    // The stored line has no semicolon but keeps the blank that follows it in the file.
    EXPECT_EQ(pool.getHeaderLines()[1], " Vesk Linkora Stream Router Configuration File");
}

TEST_F(SchemaTest, DescriptionsNameItemsForMessages)
{
    // Route letters count in base 26 with A as zero: 26 is 1 * 26 + 0, hence BA and not AA, and 51
    // is 1 * 26 + 25, hence BZ.
    const struct {
        const char* key;
        const char* description;
    } cases[] = {
        {"Route0", "route A"},          {"Route25", "route Z"},         {"Route26", "route BA"},
        {"Route51", "route BZ"},        {"IRQ0", "channel 0 IRQ line"}, {"BaudRate3", "channel 3 baud rate"},
        {"EOMChar5", "channel 5 EOM character"}, {"CheckSum", "file checksum"},
        {"ChannelCount", "number of available channels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const ConfigurationItem* item = pool.findItem(c.key);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->getDescription(), c.description);
    }
    EXPECT_EQ(pool.findItem("parity1"), nullptr) << "keys are case-sensitive";
    // Channel numbers run from 0 to 5, so this is the first one past the end.
    EXPECT_EQ(pool.findItem("Parity6"), nullptr);
}

TEST_F(SchemaTest, ResetGivesTheDefaultsOfANewConfiguration)
{
    // SetUp has already applied the defaults; without these changes the test would pass even if
    // the second reset did nothing.
    setPoolInt(pool, channelKey(ConfigKey::Enable, 2), 0);
    setPoolText(pool, channelKey(ConfigKey::Protocol, 1), "Custom");
    setPoolInt(pool, ConfigKey::RouteCount, 3);
    setPoolText(pool, routeKey(1), "1;1;1;2;");
    setPoolActive(pool, routeKey(1), true);
    resetToDefaults(pool, false);

    EXPECT_EQ(poolInt(pool, ConfigKey::ChannelCount), 6);
    EXPECT_EQ(poolInt(pool, ConfigKey::RouteCount), 0);
    EXPECT_EQ(poolInt(pool, ConfigKey::FileFormat), 1);
    const int irq[] = {4, 3, 5, 7, 10, 11};
    const int io[] = {0x3F8, 0x2F8, 0x3E8, 0x2E8, 0x2D0, 0x2E0};
    for (int n = 0; n < 6; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(poolInt(pool, channelKey(ConfigKey::Enable, n)), 1);
        EXPECT_EQ(poolInt(pool, channelKey(ConfigKey::IRQ, n)), irq[n]);
        EXPECT_EQ(poolInt(pool, channelKey(ConfigKey::IOAddress, n)), io[n]);
        EXPECT_EQ(poolInt(pool, channelKey(ConfigKey::Handle, n)), 60 + n);
        // An unset EOM character reads as -1 when taken as a number and as empty text otherwise.
        EXPECT_EQ(poolInt(pool, channelKey(ConfigKey::EOMChar, n)), -1);
        EXPECT_EQ(poolText(pool, channelKey(ConfigKey::EOMChar, n)), "");
        EXPECT_EQ(poolText(pool, channelKey(ConfigKey::Protocol, n)), "SLIP");
    }
    for (int i = 0; i < 52; ++i) {
        EXPECT_EQ(poolText(pool, routeKey(i)), "");
        EXPECT_FALSE(pool.findItem(routeKey(i))->isActive());
    }
    for (ConfigurationItem* item : pool.getItems())
        EXPECT_FALSE(item->isModified()) << item->getKey();
}

TEST_F(SchemaTest, ResetOfUnusedChannelsLeavesTheRestAlone)
{
    // Four channels leave numbers 4 and 5 unused. SID gets the same value on both sides of that
    // border, so only the channel number can decide which one is reset.
    setPoolInt(pool, ConfigKey::ChannelCount, 4);
    setPoolText(pool, ConfigKey::Serial, "A1");
    setPoolInt(pool, channelKey(ConfigKey::SID, 3), 9);
    setPoolInt(pool, channelKey(ConfigKey::SID, 4), 9);
    setPoolInt(pool, ConfigKey::RouteCount, 1);
    setPoolText(pool, routeKey(0), "1;1;9;2;");
    setPoolActive(pool, channelKey(ConfigKey::SID, 5), false);

    resetToDefaults(pool, true);

    // Unused channels end up disabled, unlike after a full reset, where Enable is 1 for all six.
    EXPECT_EQ(poolInt(pool, channelKey(ConfigKey::Enable, 4)), 0);
    EXPECT_EQ(poolInt(pool, channelKey(ConfigKey::Enable, 5)), 0);
    EXPECT_EQ(poolInt(pool, channelKey(ConfigKey::SID, 4)), 0);
    // The partial reset also restores the active flag, even though the channel is unused.
    EXPECT_TRUE(pool.findItem(channelKey(ConfigKey::SID, 5))->isActive());
    EXPECT_EQ(poolInt(pool, channelKey(ConfigKey::Enable, 3)), 1);
    EXPECT_EQ(poolInt(pool, channelKey(ConfigKey::SID, 3)), 9);
    EXPECT_EQ(poolText(pool, ConfigKey::Serial), "A1");
    EXPECT_EQ(poolText(pool, routeKey(0)), "1;1;9;2;");
}

TEST_F(SchemaTest, ActiveFlagsFollowTheCounts)
{
    setPoolInt(pool, ConfigKey::ChannelCount, 4);
    setPoolInt(pool, ConfigKey::RouteCount, 3);
    setPoolActive(pool, routeKey(7), true); // beyond the count: left as it is
    updateActiveItems(pool);

    int inactive = 0;
    for (ConfigurationItem* item : pool.getItems()) {
        const wxString key = item->getKey();
        // Route4, Route5, Route14 and the like end in the same digits, so routes are ruled out
        // first.
        const bool channel45 = !key.StartsWith("Route") && (key.EndsWith("4") || key.EndsWith("5"));
        if (channel45) {
            EXPECT_FALSE(item->isActive()) << key;
            ++inactive;
        }
    }
    // Two channels of 16 items each. The count also catches a filter that matches nothing, which
    // would let the loop pass unnoticed.
    EXPECT_EQ(inactive, 32);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(pool.findItem(routeKey(i))->isActive());
    // Route 3 was inactive and route 7 active before the update; neither is below the count of 3,
    // so neither changes.
    EXPECT_FALSE(pool.findItem(routeKey(3))->isActive());
    EXPECT_TRUE(pool.findItem(routeKey(7))->isActive());
    EXPECT_TRUE(pool.findItem(channelKey(ConfigKey::Parity, 3))->isActive());
}

TEST_F(SchemaTest, CountsOutsideTheirRangesIndexNothingOutside)
{
    // Both counts exceed what the pool holds, 6 channels and 52 routes, so a loop trusting them
    // would look up items that do not exist.
    setPoolInt(pool, ConfigKey::ChannelCount, 99);
    setPoolInt(pool, ConfigKey::RouteCount, 1000);
    updateActiveItems(pool);
    resetToDefaults(pool, true);
    setPoolInt(pool, ConfigKey::ChannelCount, -3);
    updateActiveItems(pool);
    resetToDefaults(pool, true);
    EXPECT_EQ(pool.getItemCount(), 155);
    // With a count of -3 no channel is in use, so the partial reset disables even channel 0, which
    // had been enabled.
    EXPECT_EQ(poolInt(pool, channelKey(ConfigKey::Enable, 0)), 0);
}

} // namespace
