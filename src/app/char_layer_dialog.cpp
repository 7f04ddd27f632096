#include "app/char_layer_dialog.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "app/config_panel.h"
#include "config/config_schema.h"
#include "config/ui/item_validators.h"

namespace {
// The narrowest the choices get; wider when the toolkit needs more room to show "115200".
constexpr int kChoiceWidth = 60;
}

CharLayerSetupDialog::CharLayerSetupDialog(ConfigurationPool& pool, int channel, wxWindow* parent,
                                           wxWindowID id, const wxString& title, const wxPoint& position,
                                           const wxSize& size, long style)
    : wxDialog(parent, id, title, position, size, style), pool_(pool), channel_(channel)
{
    auto* grid = new wxGridSizer(2, 0, 0);
    const struct {
        int id;
        const char* label;
        const wxString& stem;
    } rows[] = {
        {ID_CHAR_LAYER_SPEED, "Speed", ConfigKey::BaudRate},
        {ID_CHAR_LAYER_PARITY, "Parity", ConfigKey::Parity},
        {ID_CHAR_LAYER_DATA_BITS, "Data Bits", ConfigKey::DataBits},
        {ID_CHAR_LAYER_STOP_BITS, "Stop Bits", ConfigKey::StopBits},
    };
    for (const auto& row : rows) {
        grid->Add(new wxStaticText(this, ID_STATIC_LABEL, row.label), 0, wxALL | wxALIGN_CENTRE_VERTICAL, 5);
        grid->Add(addChoice(row.id, row.stem), 0, wxALL | wxEXPAND, 5);
    }

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK, "&OK"), 0, wxALL, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, "&Cancel"), 0, wxALL, 5);

    auto* layout = new wxBoxSizer(wxVERTICAL);
    layout->Add(grid, 0, wxALIGN_CENTRE_HORIZONTAL);
    layout->Add(buttons, 0, wxALIGN_CENTRE_HORIZONTAL);
    SetSizerAndFit(layout);
    Centre();
}

// The choice lists the item's choices from the start, so that the layout makes room for the
// longest; the item's validator then selects and stores the value. A channel without items
// leaves its choice empty and unbound.
wxChoice* CharLayerSetupDialog::addChoice(int id, const wxString& stem)
{
    ConfigurationItem* item = pool_.findItem(channelKey(stem, channel_));
    auto* listItem = wxDynamicCast(item, StringListConfigItem);
    auto* choice = new wxChoice(this, id, wxDefaultPosition, wxDefaultSize,
                                listItem ? listItem->getChoices() : wxArrayString());
    choice->SetMinSize(wxSize(std::max(kChoiceWidth, choice->GetBestSize().GetWidth()), -1));
    bindItemValidator(item, choice);
    return choice;
}
