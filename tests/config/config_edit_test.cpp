/*
 * Sets configuration items by key and text, and checks which entries are refused, with what
 * message, and what is stored afterwards. The tests start from a pool freshly built and reset to
 * defaults. Order matters within a test, since the protocol, the channel count and a channel's
 * enable item decide which other items take a value. The last test changes a second pool and
 * compares it with the first.
 */
#include <gtest/gtest.h>

#include "config/config_edit.h"
#include "config/config_schema.h"
#include "support/wx_print.h"

// Items set from text as the window's fields set them, and configurations compared item by item.

namespace
{

// GoogleTest makes a new fixture object for each test, so no change to the pool carries over to
// the next.
class ConfigEditTest : public testing::Test
{
protected:
    ConfigEditTest()
    {
        // The items have to exist before they can be given their defaults, hence this order.
        buildConfigurationPool(pool);
        resetToDefaults(pool, false);
    }

    ConfigurationPool pool;
};

TEST_F(ConfigEditTest, ValuesAreTakenOrRefusedWithTheValidatorsMessage)
{
    const struct {
        const char* key;
        const char* text;
        ItemSettingRefusal refusal;
        const char* message;
        const char* stored; // the value afterwards, as the file stores it
    } cases[] = {
        {"Name0", "Press", ItemSettingRefusal::none, "", "Press"},
        {"BaudRate2", "19200", ItemSettingRefusal::none, "", "19200"},
        {"EOMChar1", "", ItemSettingRefusal::none, "", ""},
        {"Description", "a^_@@_^b", ItemSettingRefusal::none, "", "a^_@@_^b"},
        {"SID3", "300", ItemSettingRefusal::invalidValue,
         "channel 3 SID is out of range.\nIt must be a number between 0 and 255", "0"},
        {"SID3", "x", ItemSettingRefusal::invalidValue, "Value for channel 3 SID is not a valid number", "0"},
        {"Parity1", "none", ItemSettingRefusal::invalidValue,
         "Value specified for channel 1 parity is not allowed.", "None"},
        {"Serial", "1234567", ItemSettingRefusal::invalidValue,
         "device serial number must be between 0 and 6 characters long.", ""},
        {"Bogus", "1", ItemSettingRefusal::unknownKey, "Unknown configuration key 'Bogus'.", nullptr},
        {"CheckSum", "abcd", ItemSettingRefusal::stampedOnSave, "", ""},
        {"RouteCount", "1", ItemSettingRefusal::routeItem, "", "0"},
        {"Route0", "1;1;0;2;", ItemSettingRefusal::routeItem, "The route A belongs to the route table", ""},
    };
    // Only a Custom channel has its packet fields edited (the editing rules have their own tests).
    ASSERT_TRUE(setItemFromText(pool, "Protocol1", "Custom").ok());
    // The rows share one pool, so a value that was taken stays for the rows after it. A refused
    // entry leaves the old value: SID3 is still "0" after both "300" and "x".
    for (const auto& c : cases) {
        SCOPED_TRACE(wxString(c.key) + "=" + c.text);
        const ItemSetting setting = setItemFromText(pool, c.key, c.text);
        EXPECT_EQ(setting.refusal, c.refusal);
        EXPECT_EQ(setting.ok(), c.refusal == ItemSettingRefusal::none);
        if (c.refusal == ItemSettingRefusal::invalidValue) {
            EXPECT_EQ(setting.message, c.message) << "exactly the validator's words";
        } else {
            // Only the beginning is compared here, and an empty message matches any text, so the
            // CheckSum and RouteCount rows check the kind of refusal and not its words.
            EXPECT_TRUE(setting.message.StartsWith(c.message)) << setting.message;
        }
        // Bogus has no item to look up, so its row carries a null here and the dereference below
        // is skipped.
        if (c.stored) {
            EXPECT_EQ(storedItemValue(*pool.findItem(c.key)), c.stored);
        }
    }
    // Checking an entry against the item alone gives the same words as trying to set it.
    EXPECT_EQ(entryProblem(*pool.findItem("SID3"), "300"), setItemFromText(pool, "SID3", "300").message);
}

// As the window: fewer channels leave the others out of the file; channels brought back return
// at their defaults, disabled.
TEST_F(ConfigEditTest, TheChannelCountDecidesWhichChannelsAreInUse)
{
    ASSERT_TRUE(setItemFromText(pool, "Name5", "Radio").ok());
    // Channels are numbered from 0, so a count of 4 keeps channels 0 to 3: Name3 stays active,
    // Name4 and Name5 do not.
    ASSERT_TRUE(setItemFromText(pool, "ChannelCount", "4").ok());
    EXPECT_FALSE(pool.findItem("Name5")->isActive());
    EXPECT_FALSE(pool.findItem("Name4")->isActive());
    EXPECT_TRUE(pool.findItem("Name3")->isActive());
    const ItemSetting unused = setItemFromText(pool, "Name4", "x");
    EXPECT_EQ(unused.refusal, ItemSettingRefusal::unusedChannel);
    EXPECT_EQ(unused.message, "The channel 4 name is not in use: the configuration has 4 channels.");

    ASSERT_TRUE(setItemFromText(pool, "ChannelCount", "6").ok());
    EXPECT_TRUE(pool.findItem("Name5")->isActive());
    EXPECT_EQ(poolText(pool, "Name5"), "") << "back at its default";
    EXPECT_EQ(poolInt(pool, "Enable5"), 0) << "and disabled";
    EXPECT_EQ(poolInt(pool, "Enable3"), 1) << "channels in use all along keep their values";
    EXPECT_EQ(setItemFromText(pool, "Name5", "Radio").refusal, ItemSettingRefusal::notEditable)
        << "a disabled channel takes nothing but its enable box";
    // Enabling comes first: the Name5 entry refused just above is taken once Enable5 is 1.
    EXPECT_TRUE(setItemFromText(pool, "Enable5", "1").ok());
    EXPECT_TRUE(setItemFromText(pool, "Name5", "Radio").ok());
    EXPECT_EQ(setItemFromText(pool, "ChannelCount", "7").refusal, ItemSettingRefusal::invalidValue);
}

TEST_F(ConfigEditTest, ComparingNamesEachDifferingItemOnceInFileOrder)
{
    ConfigurationPool other;
    buildConfigurationPool(other);
    resetToDefaults(other, false);
    EXPECT_TRUE(compareItems(pool, other).empty());

    // The edits are made out of file order, BaudRate2 before Description, so the order expected
    // below cannot come from the order of the edits.
    setItemFromText(other, "BaudRate2", "19200");
    setItemFromText(other, "Description", "line 4");
    setItemFromText(other, "ChannelCount", "5");
    // These three are written straight into the pool because setItemFromText refuses them, as the
    // first test shows.
    setPoolText(other, "CheckSum", "abcd");
    setPoolInt(other, "RouteCount", 1);
    setPoolText(other, "Route0", "1;1;0;2;");
    setItemFromText(other, "Serial", "R9");

    const std::vector<ItemDifference> differences = compareItems(pool, other, {"Serial"});
    std::vector<wxString> keys;
    for (const ItemDifference& difference : differences)
        keys.push_back(difference.key);
    std::vector<wxString> expected = {"Description", "ChannelCount", "BaudRate2"};
    // With a count of 5, channel 5 is in use in the first pool only, so all its items differ, even
    // those whose values were never touched. Its 16 keys follow the three edited ones.
    for (const char* stem :
         {"IRQ", "IOAddress", "Handle", "Enable", "Name", "Application", "SID", "CharTimer", "EOMChar",
          "FrameSize", "Protocol", "StreamType", "BaudRate", "DataBits", "StopBits", "Parity"})
        expected.push_back(channelKey(stem, 5));
    EXPECT_EQ(keys, expected) << "route table, checksum and the skipped keys are not compared";
    EXPECT_EQ(differences[0].first, wxString());
    EXPECT_EQ(differences[0].second, wxString("line 4"));
    // The last difference is Parity5: the first pool still has its default, the second has no
    // value at all, which is not the same as an empty one.
    EXPECT_EQ(differences.back().first, wxString("None"));
    EXPECT_FALSE(differences.back().second.has_value()) << "a channel out of use has no value";
}

} // namespace
