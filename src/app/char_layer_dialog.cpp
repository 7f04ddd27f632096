#include "app/char_layer_dialog.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "app/config_panel.h"
#include "config/config_schema.h"
#include "config/item_validators.h"

namespace {
constexpr int kChoiceWidth = 60;
}

CharLayerSetupDialog::CharLayerSetupDialog(ConfigurationPool& pool, int channel, wxWindow* parent, wxWindowID id,
                                           const wxString& title, const wxPoint& position, const wxSize& size,
                                           long style)
    : wxDialog(parent, id, title, position, size, style), pool_(pool), channel_(channel)
{
    auto* grid = new wxGridSizer(2, 0, 0);
    const struct {
        int id;
        const char* label;
    } rows[] = {
        {ID_CHAR_LAYER_SPEED, "Speed"},
        {ID_CHAR_LAYER_PARITY, "Parity"},
        {ID_CHAR_LAYER_DATA_BITS, "Data Bits"},
        {ID_CHAR_LAYER_STOP_BITS, "Stop Bits"},
    };
    for (const auto& row : rows) {
        grid->Add(new wxStaticText(this, ID_STATIC_LABEL, row.label), 0, wxALL | wxALIGN_CENTRE_VERTICAL, 5);
        grid->Add(new wxChoice(this, row.id, wxDefaultPosition, wxSize(kChoiceWidth, -1)), 0, wxALL, 5);
    }

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK, "&OK"), 0, wxALL, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, "&Cancel"), 0, wxALL, 5);

    auto* layout = new wxBoxSizer(wxVERTICAL);
    layout->Add(grid, 0, wxALIGN_CENTRE_HORIZONTAL);
    layout->Add(buttons, 0, wxALIGN_CENTRE_HORIZONTAL);
    SetSizerAndFit(layout);
    Centre();

    bindChoice(ID_CHAR_LAYER_SPEED, ConfigKey::BaudRate);
    bindChoice(ID_CHAR_LAYER_PARITY, ConfigKey::Parity);
    bindChoice(ID_CHAR_LAYER_DATA_BITS, ConfigKey::DataBits);
    bindChoice(ID_CHAR_LAYER_STOP_BITS, ConfigKey::StopBits);
}

// A channel without items leaves its choice empty and unbound.
void CharLayerSetupDialog::bindChoice(int id, const wxString& stem)
{
    bindItemValidator(pool_.findItem(channelKey(stem, channel_)), FindWindow(id));
}
