/*
 * Decides which channel fields may be edited and what an edit changes in other fields. Two tables
 * drive it: one gives the channel state each field needs, the other the packet texts each protocol
 * brings. editPermission finds a key's row and tests the channel against it, while applyEdit
 * stores a text and then whatever follows from it. Both reach field values through the virtual
 * methods of EditedValues, which here work on the pool, so an override can put other storage
 * behind the same rules. applyEdit does not check permission itself, so editPermission has to be
 * asked first.
 */
#include "config/editing_rules.h"

#include <algorithm>
#include <memory>

#include "config/config_schema.h"

namespace {

// What a channel field needs, besides its channel being in use, to be edited; and the reason
// given when the channel's state does not allow it.
enum class Needs { nothing, enabledChannel, userStream, customProtocol };

// Shared by the refusal to edit a trunk channel's protocol and by the change that sets it, so both
// give the same reason.
constexpr const char* kTrunkCarriesSlip = "a trunk channel carries SLIP";

struct FieldRule {
    const wxString& stem;
    Needs needs;
    const char* reason; // for userStream and customProtocol
};

// The hardware items have no control: they follow the router's boards, not the channel's use.
const FieldRule kFieldRules[] = {
    {ConfigKey::IRQ, Needs::nothing, ""},
    {ConfigKey::IOAddress, Needs::nothing, ""},
    {ConfigKey::Handle, Needs::nothing, ""},
    {ConfigKey::Enable, Needs::nothing, ""},
    {ConfigKey::Name, Needs::enabledChannel, ""},
    {ConfigKey::Application, Needs::enabledChannel, ""},
    {ConfigKey::StreamType, Needs::enabledChannel, ""},
    {ConfigKey::BaudRate, Needs::enabledChannel, ""},
    {ConfigKey::DataBits, Needs::enabledChannel, ""},
    {ConfigKey::StopBits, Needs::enabledChannel, ""},
    {ConfigKey::Parity, Needs::enabledChannel, ""},
    {ConfigKey::SID, Needs::userStream, "only a User stream sets it"},
    {ConfigKey::Protocol, Needs::userStream, kTrunkCarriesSlip},
    {ConfigKey::CharTimer, Needs::customProtocol, "only a Custom protocol sets it"},
    {ConfigKey::FrameSize, Needs::customProtocol, "only a Custom protocol sets it"},
    {ConfigKey::EOMChar, Needs::customProtocol, "only a Custom protocol sets it"},
};

// What choosing a protocol writes into the channel's packet fields. Only "Custom" leaves them
// editable, so these texts are what MODBUS and SLIP channels send to the device.
struct ProtocolPreset {
    const wxString& protocol;
    const char* charTimer;
    const char* frameSize;
    const char* eomChar;
};
const ProtocolPreset kProtocolPresets[] = {
    {ConfigWord::Modbus, "4", "255", ""},
    {ConfigWord::Custom, "10", "20", "13"},
    {ConfigWord::Slip, "", "", ""},
};

// Builds each row's full key for this channel and compares it whole. Null means that no rule
// covers the key.
const FieldRule* ruleOf(const wxString& key, int channel)
{
    for (const FieldRule& rule : kFieldRules) {
        if (key == channelKey(rule.stem, channel))
            return &rule;
    }
    return nullptr;
}

// Clamped so that an odd stored count still gives a usable limit: 9 acts as 6 and -2 as 0.
int channelsInUse(const ConfigurationPool& pool)
{
    return std::clamp(poolInt(pool, ConfigKey::ChannelCount), 0, kChannelCount);
}

EditPermission blocked(EditBlock block, const wxString& message)
{
    return {block, message};
}

// Goes one step only: the SLIP that Trunk brings is not treated as a choice of SLIP, so its preset
// does not clear the packet fields. Choosing MODBUS gives three changes: "4", "255" and an empty
// text.
std::vector<ImpliedChange> impliedChanges(const wxString& key, const wxString& text)
{
    const int n = channelOfKey(key);
    std::vector<ImpliedChange> changes;
    if (key == channelKey(ConfigKey::Protocol, n)) {
        const wxString reason = "choosing " + text + " presets it";
        for (const ProtocolPreset& preset : kProtocolPresets) {
            if (text == preset.protocol) {
                changes.push_back({channelKey(ConfigKey::CharTimer, n), preset.charTimer, reason});
                changes.push_back({channelKey(ConfigKey::FrameSize, n), preset.frameSize, reason});
                changes.push_back({channelKey(ConfigKey::EOMChar, n), preset.eomChar, reason});
            }
        }
    } else if (key == channelKey(ConfigKey::StreamType, n) && text == ConfigWord::Trunk) {
        // Going back to User implies nothing, so the protocol stays SLIP until another is chosen.
        changes.push_back({channelKey(ConfigKey::Protocol, n), ConfigWord::Slip, kTrunkCarriesSlip});
    }
    return changes;
}

} // namespace

wxString EditedValues::text(const wxString& key) const
{
    return poolText(pool_, key);
}

bool EditedValues::holds(const wxString& key, const wxString& text) const
{
    const ConfigurationItem* item = pool_.findItem(key);
    if (!item)
        return false;
    // Compared as stored: an empty frame size is the 0 it already holds.
    const std::unique_ptr<ConfigurationItem> changed(item->clone());
    // Tried on a clone, so the pool's item keeps its value; a text the item refuses counts as not
    // held.
    if (changed->parseValue(text, true) != ConfigPoolStatus::noError)
        return false;
    wxString before;
    wxString after;
    return item->getValue(before) == changed->getValue(after);
}

void EditedValues::setText(const wxString& key, const wxString& text)
{
    if (ConfigurationItem* item = pool_.findItem(key))
        item->parseValue(text, true);
}

// The order of the tests matters. An unused channel blocks even the hardware items and the enable
// box, while the enable test comes after the fields that need nothing, or a disabled channel could
// never be enabled again.
EditPermission editPermission(const EditedValues& values, const wxString& key)
{
    const int n = channelOfKey(key);
    const FieldRule* rule = n < 0 ? nullptr : ruleOf(key, n);
    if (!rule)
        return {};
    const ConfigurationPool& pool = values.pool();
    const wxString description = pool.findItem(key)->getDescription();
    const int inUse = channelsInUse(pool);
    // The index starts at 0 and the count at 1: with 2 channels in use, indexes 0 and 1 pass and
    // index 2 is blocked.
    if (n >= inUse)
        return blocked(EditBlock::unusedChannel,
                       wxString::Format("The %s is not in use: the configuration has %d channels.", description,
                                        inUse));
    if (rule->needs == Needs::nothing)
        return {};
    if (values.text(channelKey(ConfigKey::Enable, n)) == "0")
        return blocked(EditBlock::disabledChannel, description + ": only an enabled channel sets it");
    if (rule->needs == Needs::userStream && values.text(channelKey(ConfigKey::StreamType, n)) == ConfigWord::Trunk)
        return blocked(EditBlock::trunkChannel, description + ": " + rule->reason);
    // Tests for anything but Custom, so a blank or unknown protocol also locks the packet fields.
    if (rule->needs == Needs::customProtocol && values.text(channelKey(ConfigKey::Protocol, n)) != ConfigWord::Custom)
        return blocked(EditBlock::notCustom, description + ": " + rule->reason);
    return {};
}

wxString describeChange(const ConfigurationPool& pool, const ImpliedChange& change)
{
    const ConfigurationItem* item = pool.findItem(change.key);
    const wxString field = item ? item->getDescription() : change.key;
    const wxString made = change.text.empty() ? wxString(" cleared") : " set to " + change.text;
    return field + made + ": " + change.reason;
}

std::vector<ImpliedChange> applyEdit(EditedValues& values, const wxString& key, const wxString& text)
{
    values.setText(key, text);
    std::vector<ImpliedChange> made;
    for (const ImpliedChange& change : impliedChanges(key, text)) {
        // Asked just before each write, so the returned list names real changes only: choosing
        // Trunk on a channel already set to SLIP returns nothing.
        if (values.holds(change.key, change.text))
            continue;
        values.setText(change.key, change.text);
        made.push_back(change);
    }
    return made;
}
