#pragma once

#include <wx/dialog.h>

class wxRadioBox;

// Identifiers of the add dialog's controls.
constexpr int ID_ADD_COUNT = 10020;
constexpr int ID_ADD_POSITION = 10021;

// Asks how many routes to add and whether before or after the grid cursor.
class AddDialog : public wxDialog {
public:
    AddDialog(wxWindow* parent, const wxString& title, const wxPoint& position = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE);

    // The count text read as a decimal integer: its leading number, 0 when there is none.
    int getCount() const;
    // True when "Before cursor" is chosen.
    bool isBefore() const;

private:
    wxString countText_ = "1"; // bound to the text field by a numeric text validator
    wxRadioBox* position_ = nullptr;
};
