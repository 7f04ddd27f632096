#pragma once

#include <vector>

#include <wx/string.h>

#include "config/config_pool.h"

// The editing rules of a configuration: which fields may be edited in the state their channel is
// in, and what a value chosen in one field makes of others. The window greys its controls and
// fills them by these rules, and `vqn4 set` refuses and changes items by the same ones, so the two
// can never make different configurations.
//
// - A channel at or beyond "ChannelCount" is not in use: none of its fields can be edited.
// - A disabled channel (its enable box unchecked) keeps every value as it is; only the enable
//   box, and the hardware items that no control edits, can change.
// - Only a "User" channel sets its SID and its protocol: a trunk channel carries SLIP, and
//   choosing "Trunk" selects SLIP (the packet fields keep their texts).
// - Only a "Custom" protocol sets the packet fields (character timer, frame size, EOM
//   character): choosing a protocol writes its preset into them.

// The values the rules look at and change. Here, the pool's own, as `vqn4 set` edits them; the
// window looks at and changes its controls instead, whose texts reach the items only when it
// saves.
class EditedValues {
public:
    explicit EditedValues(ConfigurationPool& pool) : pool_(pool) {}
    virtual ~EditedValues() = default;
    EditedValues(const EditedValues&) = delete;
    EditedValues& operator=(const EditedValues&) = delete;

    ConfigurationPool& pool() const { return pool_; }
    // The text of a field as its item takes it: "1" or "0" for an enable box, "" for a blank.
    virtual wxString text(const wxString& key) const;
    // True when the field already holds what the text would make of it.
    virtual bool holds(const wxString& key, const wxString& text) const;
    // Puts a text the item takes into the field.
    virtual void setText(const wxString& key, const wxString& text);

private:
    ConfigurationPool& pool_;
};

// Why a field cannot be edited now.
enum class EditBlock {
    none,
    unusedChannel,   // the channel is beyond "ChannelCount"
    disabledChannel, // the channel's enable box is unchecked
    trunkChannel,    // SID and protocol of a trunk channel
    notCustom,       // packet fields of a channel whose protocol is not "Custom"
};

struct EditPermission {
    EditBlock block = EditBlock::none;
    // When blocked, a sentence naming the field by its description and the state that blocks it:
    // "channel 2 character timer: only a Custom protocol sets it".
    wxString message;
    bool editable() const { return block == EditBlock::none; }
};

// Whether the field of a key may be edited in the state the values describe. Keys of no channel
// are not the rules' concern and are always editable here.
EditPermission editPermission(const EditedValues& values, const wxString& key);

// A value that a rule made follow from another field's, and why.
struct ImpliedChange {
    wxString key;
    wxString text;   // as written into the field, "" to clear it
    wxString reason; // "a trunk channel carries SLIP"
};

// "channel 2 protocol set to SLIP: a trunk channel carries SLIP" ("... cleared: ..." for "").
wxString describeChange(const ConfigurationPool& pool, const ImpliedChange& change);

// Puts a text into a field and makes what it implies for the others, in order; returns those
// changes, leaving out any field that already held its new value. The text must be one the
// field's item takes, and the field editable.
std::vector<ImpliedChange> applyEdit(EditedValues& values, const wxString& key, const wxString& text);
