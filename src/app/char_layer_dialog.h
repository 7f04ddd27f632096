#pragma once

#include <wx/dialog.h>

class wxChoice;
class ConfigurationPool;

// Identifiers of the character layer dialog's choices.
constexpr int ID_CHAR_LAYER_SPEED = 10004;
constexpr int ID_CHAR_LAYER_PARITY = 10005;
constexpr int ID_CHAR_LAYER_DATA_BITS = 10006;
constexpr int ID_CHAR_LAYER_STOP_BITS = 10007;

// Edits one channel's serial line settings (speed, parity, data bits, stop bits). The choices
// are bound to the channel's items, so the items change only when the dialog ends with OK.
class CharLayerSetupDialog : public wxDialog {
public:
    CharLayerSetupDialog(ConfigurationPool& pool, int channel, wxWindow* parent, wxWindowID id,
                         const wxString& title, const wxPoint& position = wxDefaultPosition,
                         const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE);

private:
    wxChoice* addChoice(int id, const wxString& stem);

    ConfigurationPool& pool_;
    int channel_;
};
