#pragma once

#include <optional>
#include <vector>

#include <wx/string.h>

#include "config/config_pool.h"
#include "config/editing_rules.h"

// Changing a configuration item by item, with the rules of the window's controls, and comparing
// two configurations item by item.

// The caption of the box a control's validator shows for a value its item refuses.
extern const wxString kInvalidEntryCaption;

// What a control's validator tells the user of a value typed for the item: the item's own message
// ("channel 3 SID is out of range.\nIt must be a number between 0 and 255"), or the empty text when
// the item takes the value. Nothing is stored.
wxString entryProblem(ConfigurationItem& item, const wxString& text);

// The item's value as its file line carries it, after the "=" (line breaks as their marker).
wxString storedItemValue(const ConfigurationItem& item);

// Why an item was not set from a text.
enum class ItemSettingRefusal {
    none,
    unknownKey,    // no item has the key
    stampedOnSave, // "CheckSum": computed from the other items whenever the file is saved
    routeItem,     // "RouteCount" and the route items: the route table is edited route by route
    unusedChannel, // a channel at or beyond "ChannelCount": the window greys it out, files leave it out
    notEditable,   // the editing rules: the window greys the field in the channel's state
    invalidValue,  // the item refuses the text: message is its validator's message
};

struct ItemSetting {
    ItemSettingRefusal refusal = ItemSettingRefusal::none;
    wxString message; // a sentence for the user when refused
    std::vector<ImpliedChange> changes; // what the editing rules made of other items, in order
    bool ok() const { return refusal == ItemSettingRefusal::none; }
};

// Sets the item of a key from a text, as the window does with the item's control: refused where
// the editing rules grey the control, checked as Validate checks it, then stored with what the
// rules make follow from it (a protocol's preset, SLIP for a trunk). A text the item already
// holds implies nothing, as a choice the user leaves as it was sends no event. A new
// "ChannelCount" also does what the window does with the channels: those beyond it are left out
// (inactive), and those it brings back return at their defaults, disabled, as a configuration
// read from a router with fewer channels has them.
ItemSetting setItemFromText(ConfigurationPool& pool, const wxString& key, const wxString& text);

// One item whose values differ; a side without a value is an item its configuration leaves out
// (a channel beyond its channel count).
struct ItemDifference {
    wxString key;
    std::optional<wxString> first;
    std::optional<wxString> second;
};

// The items whose stored values differ between two pools of the same schema, in file order. The
// route table ("RouteCount" and the route items) and "CheckSum" are not compared, nor the keys in
// skipped.
std::vector<ItemDifference> compareItems(ConfigurationPool& first, ConfigurationPool& second,
                                         const std::vector<wxString>& skipped = {});
