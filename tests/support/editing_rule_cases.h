#pragma once

#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "config/config_schema.h"
#include "support/config_bytes.h"

// The editing rules as a user meets them, one table for both fronts: the core test makes each
// case's edits with `vqn4 set`, the window test with the panel's controls, and both must come to
// the same values, refuse the same edit for the same reason and save the same bytes.

struct EditingRuleCase {
    const char* name;
    std::vector<std::string> initial;  // KEY=VALUE the file holds besides the defaults
    std::vector<std::string> edits;    // KEY=VALUE made in order, each one taken
    std::vector<std::string> changes;  // what the rules made of other items, as `vqn4 set` tells it
    std::vector<std::string> expected; // KEY=VALUE as the file stores them afterwards
    std::string refused;               // KEY=VALUE then refused (the window greys its control)
    std::string reason;                // why
};

inline const std::vector<EditingRuleCase>& editingRuleCases()
{
    static const std::vector<EditingRuleCase> cases = {
        {"MODBUS presets the packet fields and closes them",
         {},
         {"Protocol2=MODBUS"},
         {"channel 2 character timer set to 4: choosing MODBUS presets it",
          "channel 2 frame size set to 255: choosing MODBUS presets it"},
         {"Protocol2=MODBUS", "CharTimer2=4", "FrameSize2=255", "EOMChar2="},
         "CharTimer2=5",
         "channel 2 character timer: only a Custom protocol sets it"},
        {"Custom presets the packet fields, then takes what is typed",
         {},
         {"Protocol2=Custom", "CharTimer2=5"},
         {"channel 2 character timer set to 10: choosing Custom presets it",
          "channel 2 frame size set to 20: choosing Custom presets it",
          "channel 2 EOM character set to 13: choosing Custom presets it"},
         {"Protocol2=Custom", "CharTimer2=5", "FrameSize2=20", "EOMChar2=13"},
         "",
         ""},
        {"SLIP clears the packet fields",
         {"Protocol2=Custom", "CharTimer2=7", "FrameSize2=8", "EOMChar2=9"},
         {"Protocol2=SLIP"},
         {"channel 2 character timer cleared: choosing SLIP presets it",
          "channel 2 frame size cleared: choosing SLIP presets it",
          "channel 2 EOM character cleared: choosing SLIP presets it"},
         {"Protocol2=SLIP", "CharTimer2=0", "FrameSize2=0", "EOMChar2="},
         "EOMChar2=13",
         "channel 2 EOM character: only a Custom protocol sets it"},
        {"Trunk selects SLIP and the packet fields keep their values",
         {"Protocol2=Custom", "CharTimer2=7", "FrameSize2=8", "EOMChar2=9"},
         {"StreamType2=Trunk"},
         {"channel 2 protocol set to SLIP: a trunk channel carries SLIP"},
         {"StreamType2=Trunk", "Protocol2=SLIP", "CharTimer2=7", "FrameSize2=8", "EOMChar2=9"},
         "Protocol2=Custom",
         "channel 2 protocol: a trunk channel carries SLIP"},
        {"A trunk channel has no SID",
         {"StreamType2=Trunk", "SID2=3"},
         {},
         {},
         {"StreamType2=Trunk", "SID2=3"},
         "SID2=4",
         "channel 2 SID: only a User stream sets it"},
        {"Back to User opens SID and protocol again",
         {"StreamType2=Trunk"},
         {"StreamType2=User", "SID2=4", "Protocol2=MODBUS"},
         {"channel 2 character timer set to 4: choosing MODBUS presets it",
          "channel 2 frame size set to 255: choosing MODBUS presets it"},
         {"StreamType2=User", "SID2=4", "Protocol2=MODBUS", "CharTimer2=4"},
         "",
         ""},
        {"Choosing the protocol a channel has changes nothing",
         {"CharTimer2=7"},
         {"Protocol2=SLIP"},
         {},
         {"Protocol2=SLIP", "CharTimer2=7"},
         "",
         ""},
        {"A disabled channel keeps every value and takes only its enable box",
         {"Name2=radio", "Protocol2=Custom", "CharTimer2=7"},
         {"Enable2=0"},
         {},
         {"Enable2=0", "Name2=radio", "Protocol2=Custom", "CharTimer2=7"},
         "Name2=press",
         "channel 2 name: only an enabled channel sets it"},
        {"Enabling a channel opens its fields again",
         {"Enable2=0", "Protocol2=Custom"},
         {"Enable2=1", "CharTimer2=5"},
         {},
         {"Enable2=1", "CharTimer2=5"},
         "",
         ""},
        {"A channel beyond the channel count takes nothing",
         {"ChannelCount=4"},
         {},
         {},
         {"ChannelCount=4"},
         "Enable4=1",
         "The channel 4 enable is not in use: the configuration has 4 channels."},
    };
    return cases;
}

// The cases' names as test names: their words joined, each capitalised.
inline std::string editingRuleCaseName(const testing::TestParamInfo<EditingRuleCase>& info)
{
    std::string name;
    bool wordStart = true;
    for (const char c : std::string(info.param.name)) {
        if (!isalnum(static_cast<unsigned char>(c))) {
            wordStart = true;
        } else {
            name += wordStart ? static_cast<char>(toupper(static_cast<unsigned char>(c))) : c;
            wordStart = false;
        }
    }
    return name;
}

// "KEY=VALUE" as its key and value.
inline std::pair<std::string, std::string> splitSetting(const std::string& setting)
{
    const size_t equals = setting.find('=');
    return {setting.substr(0, equals), setting.substr(equals + 1)};
}

// The file a case starts from, as Save writes it: the defaults with one route from channel 1 to
// channel 2 (Save needs one; no case touches those channels) and the case's values, which the
// rules do not check (a file may hold what the window cannot make).
inline std::string editingRuleStartFile(const EditingRuleCase& rules)
{
    ConfigurationPool pool;
    buildConfigurationPool(pool);
    resetToDefaults(pool, false);
    setPoolInt(pool, ConfigKey::RouteCount, 1);
    setPoolText(pool, routeKey(0), "1;1;0;2;");
    for (const std::string& setting : rules.initial) {
        const auto [key, value] = splitSetting(setting);
        EXPECT_EQ(pool.findItem(key)->parseValue(value, true), ConfigPoolStatus::noError) << setting;
    }
    // As Open leaves it: channels beyond the count at their defaults, disabled.
    resetToDefaults(pool, true);
    return savedConfigurationBytes(pool);
}
