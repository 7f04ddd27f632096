/*
 * Builds a small modal-style form for a row count and an insertion side, then answers two queries
 * about it. The count travels through a validator into a member string, while the side is read
 * straight from the radio box.
 */
#include "routing/ui/add_dialog.h"

#include <algorithm>
#include <climits>
#include <cwchar>

#include <wx/button.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

namespace {
constexpr int kBorder = 5;
constexpr int kCountWidth = 40;
} // namespace

AddDialog::AddDialog(wxWindow* parent, const wxString& title, const wxPoint& position, const wxSize& size,
                     long style)
    : wxDialog(parent, wxID_ANY, title, position, size, style)
{
    auto* countRow = new wxBoxSizer(wxHORIZONTAL);
    countRow->Add(new wxStaticText(this, wxID_ANY, "Number of Routes"), 0, wxALL | wxALIGN_CENTER_VERTICAL,
                  kBorder);
    // The validator fills the field from countText_ when the dialog opens and copies it back on
    // OK, so getCount sees typed text after that transfer, not during typing.
    countRow->Add(new wxTextCtrl(this, ID_ADD_COUNT, countText_, wxDefaultPosition, wxSize(kCountWidth, -1), 0,
                                 wxTextValidator(wxFILTER_NUMERIC, &countText_)),
                  0, wxALL | wxALIGN_CENTER_VERTICAL, kBorder);

    const wxString choices[] = {"&Before cursor", "&After cursor"};
    position_ = new wxRadioBox(this, ID_ADD_POSITION, "Position", wxDefaultPosition, wxDefaultSize,
                               WXSIZEOF(choices), choices, 1, wxRA_SPECIFY_COLS);
    // Index 1 is "After cursor"; isBefore relies on this order of the choices.
    position_->SetSelection(1);

    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, wxID_OK, "&OK");
    ok->SetDefault();
    buttonRow->Add(ok, 0, wxALL, kBorder);
    buttonRow->Add(new wxButton(this, wxID_CANCEL, "&Cancel"), 0, wxALL, kBorder);

    auto* layout = new wxBoxSizer(wxVERTICAL);
    layout->Add(countRow, 0, wxALL, kBorder);
    layout->Add(position_, 0, wxALL | wxEXPAND, kBorder);
    layout->Add(buttonRow, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, kBorder);
    // Fitting replaces the size passed in, and centring comes afterwards because it needs the
    // final size.
    SetSizerAndFit(layout);
    Centre();
}

int AddDialog::getCount() const
{
    // The numeric filter lets signs, points and exponents through; a huge number saturates.
    const long count = std::wcstol(countText_.wc_str(), nullptr, 10);
    // Where long is wider than int, 3000000000 becomes INT_MAX here instead of wrapping. "1e3"
    // gives 1 and "-3" gives -3, so callers can receive zero or negative counts.
    return static_cast<int>(std::clamp<long>(count, INT_MIN, INT_MAX));
}

bool AddDialog::isBefore() const
{
    return position_->GetSelection() == 0;
}
