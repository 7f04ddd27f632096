/*
 * Sets one item of a pool from a text, and lists the items in which two pools differ.
 * setItemFromText goes through its refusals in a fixed order, from the key to the editing rules to
 * the value, and reaches applyEdit only when none applies. A channel count needs a further step,
 * which resets channels and renews the active flags. compareItems relies on those flags and on the
 * text each item would write to a file.
 */
#include "config/config_edit.h"

#include <algorithm>

#include <wx/mstream.h>

#include "common/line_reader.h"
#include "config/config_schema.h"

const wxString kInvalidEntryCaption = "Invalid Entry";

wxString entryProblem(ConfigurationItem& item, const wxString& text)
{
    const ConfigPoolStatus status = item.parseValue(text, false);
    return status == ConfigPoolStatus::noError ? wxString() : item.getErrorText(status);
}

wxString storedItemValue(const ConfigurationItem& item)
{
    wxMemoryOutputStream line;
    item.writeToStream(line);
    wxString text =
        bytesToText(line.GetOutputStreamBuffer()->GetBufferStart(), static_cast<size_t>(line.GetLength()));
    // The cut is at the first "=", so a value may hold more of them: "Key=a=b" gives "a=b".
    text = text.AfterFirst('=');
    if (text.EndsWith("\r\n"))
        text.RemoveLast(2);
    return text;
}

namespace
{

// The window's channel controls follow the channel count: the channels below it are in use, those
// from it on are greyed out and left out of files.
void changeChannelCount(ConfigurationPool& pool, int before, int after)
{
    // The channels that change sides take their defaults, disabled, as Open gives the channels a
    // file leaves out; then the count decides which are written.
    setPoolInt(pool, ConfigKey::ChannelCount, std::clamp(std::min(before, after), 0, kChannelCount));
    // Going from 4 to 6 channels and from 6 to 4 both leave the count at 4 here, so channels 4 and
    // 5, counted from 0, lie beyond it during the reset.
    resetToDefaults(pool, true);
    setPoolInt(pool, ConfigKey::ChannelCount, after);
    updateActiveItems(pool);
}

ItemSetting refused(ItemSettingRefusal refusal, const wxString& message)
{
    ItemSetting setting;
    setting.refusal = refusal;
    setting.message = message;
    return setting;
}

} // namespace

ItemSetting setItemFromText(ConfigurationPool& pool, const wxString& key, const wxString& text)
{
    // The later refusals and the value check use the item, so an unknown key has to be turned away
    // first.
    ConfigurationItem* item = pool.findItem(key);
    if (!item)
        return refused(ItemSettingRefusal::unknownKey,
                       wxString::Format("Unknown configuration key '%s'.", key));
    if (key == ConfigKey::CheckSum)
        return refused(
            ItemSettingRefusal::stampedOnSave,
            "The file checksum is computed from the other items whenever the configuration is saved.");
    if (isRouteTableKey(key))
        return refused(ItemSettingRefusal::routeItem,
                       wxString::Format("The %s belongs to the route table, which is changed route by route.",
                                        item->getDescription()));
    EditedValues values(pool);
    const EditPermission permission = editPermission(values, key);
    if (permission.block == EditBlock::unusedChannel)
        return refused(ItemSettingRefusal::unusedChannel, permission.message);
    if (!permission.editable())
        return refused(ItemSettingRefusal::notEditable, permission.message);
    const wxString problem = entryProblem(*item, text);
    if (!problem.empty())
        return refused(ItemSettingRefusal::invalidValue, problem);

    ItemSetting setting;
    // Taken before the edit, which overwrites the old count that changeChannelCount needs.
    const int channelCount = poolInt(pool, ConfigKey::ChannelCount);
    if (!values.holds(key, text))
        setting.changes = applyEdit(values, key, text);
    if (key == ConfigKey::ChannelCount)
        changeChannelCount(pool, channelCount, poolInt(pool, ConfigKey::ChannelCount));
    return setting;
}

std::vector<ItemDifference> compareItems(ConfigurationPool& first, ConfigurationPool& second,
                                         const std::vector<wxString>& skipped)
{
    // The flags must be current in both pools, because isActive() decides below whether a side has
    // a value.
    updateActiveItems(first);
    updateActiveItems(second);
    std::vector<ItemDifference> differences;
    for (const ConfigurationItem* item : first.getItems()) {
        const wxString key = item->getKey();
        if (key == ConfigKey::CheckSum || isRouteTableKey(key) ||
            std::find(skipped.begin(), skipped.end(), key) != skipped.end())
            continue;
        const ConfigurationItem* other = second.findItem(key);
        // Both sides start without a value. An item left out of both pools is no difference, while
        // an empty text against a left-out item is one.
        ItemDifference difference{key, std::nullopt, std::nullopt};
        if (item->isActive())
            difference.first = storedItemValue(*item);
        if (other && other->isActive())
            difference.second = storedItemValue(*other);
        if (difference.first != difference.second)
            differences.push_back(difference);
    }
    return differences;
}
