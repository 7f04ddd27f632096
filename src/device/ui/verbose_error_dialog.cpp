/*
 * Shows a message with either Yes and No or a single OK, and a list of detail lines that starts
 * folded away. Folding is done purely by changing the window's height: the layout is fitted with
 * the details in it, then the window is cut short by detailsDelta_, and onDetails() adds or takes
 * away that same amount. The addErrorDetails() calls append to the list and work in either state.
 */
#include "device/ui/verbose_error_dialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/artwork.h"
#include "config/config_pool.h"

namespace {
const wxSize kDetailsSize(420, 70);
constexpr int kBorder = 5;
} // namespace

// OK has no entry: wxDialog's own handling closes the dialog with wxID_OK.
wxBEGIN_EVENT_TABLE(VerboseErrorDialog, wxDialog)
    EVT_BUTTON(ID_VERBOSE_DETAILS_BUTTON, VerboseErrorDialog::onDetails)
    EVT_BUTTON(wxID_YES, VerboseErrorDialog::onYes)
    EVT_BUTTON(wxID_NO, VerboseErrorDialog::onNo)
wxEND_EVENT_TABLE()

VerboseErrorDialog::VerboseErrorDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                                       const wxString& message, long buttons, const wxPoint& position,
                                       const wxSize& size, long style)
    : wxDialog(parent, id, title, position, size, style), buttons_(buttons)
{
    auto* messageRow = new wxBoxSizer(wxHORIZONTAL);
    messageRow->Add(new wxStaticBitmap(this, ID_VERBOSE_ALERT_BITMAP, artworkBitmap(Artwork::Alert)), 0,
                    wxALL, kBorder);
    messageRow->Add(new wxStaticText(this, wxID_ANY, message), 1, wxALL | wxEXPAND, kBorder);

    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    wxButton* defaultButton = nullptr;
    // The test is for equality, so wxYES_NO must be passed alone; combined with another flag it
    // would give the OK button.
    if (buttons_ == wxYES_NO) {
        defaultButton = new wxButton(this, wxID_YES, "&Yes");
        buttonRow->Add(defaultButton, 0, wxALL, kBorder);
        buttonRow->Add(new wxButton(this, wxID_NO, "&No"), 0, wxALL, kBorder);
    } else {
        defaultButton = new wxButton(this, wxID_OK, "&OK");
        buttonRow->Add(defaultButton, 0, wxALL, kBorder);
    }
    defaultButton->SetDefault();
    buttonRow->Add(new wxButton(this, ID_VERBOSE_DETAILS_BUTTON, "&Details >>"), 0, wxALL, kBorder);

    details_ = new wxTextCtrl(this, ID_VERBOSE_DETAILS, wxEmptyString, wxDefaultPosition, kDetailsSize,
                              wxTE_MULTILINE | wxTE_READONLY);

    auto* layout = new wxFlexGridSizer(1, 0, 0);
    layout->Add(messageRow, 0, wxALL | wxEXPAND, kBorder);
    layout->Add(buttonRow, 0, wxALL, kBorder);
    layout->Add(details_, 0, wxALL, kBorder);
    // No size hints: the folded dialog is deliberately smaller than its contents.
    SetSizer(layout);
    Fit();

    // The 10 is the details control's border above and below, twice kBorder, and has to follow it
    // if that changes. With a control 70 high the delta is 80, so a window fitted at 230 folds to
    // 150.
    detailsDelta_ = details_->GetSize().GetHeight() + 10;
    const wxSize fitted = GetSize();
    SetSize(fitted.GetWidth(), fitted.GetHeight() - detailsDelta_);
    detailsShown_ = false;
    CentreOnParent();
}

void VerboseErrorDialog::addErrorDetails(const wxArrayString& messages)
{
    // Each message is copied, which leaves the caller's array as it was. Line breaks become spaces
    // so that one message takes one line; "a\r\nb" ends up with two spaces between the letters.
    for (wxString message : messages) {
        message.Replace("\n", " ");
        message.Replace("\r", " ");
        details_->AppendText(message);
        details_->AppendText("\n");
    }
}

void VerboseErrorDialog::addErrorDetails(const ConfigurationPool& pool)
{
    addErrorDetails(pool.getErrors());
}

void VerboseErrorDialog::showDetails(bool show)
{
    // onDetails() can only toggle, so it is called just when the wanted state differs; it ignores
    // its event, and an empty one will do.
    if (show != detailsShown_) {
        wxCommandEvent unused;
        onDetails(unused);
    }
}

void VerboseErrorDialog::onDetails(wxCommandEvent&)
{
    // Starts from the present size, so a change of size made in the meantime is kept.
    const wxSize size = GetSize();
    const int height = detailsShown_ ? size.GetHeight() - detailsDelta_ : size.GetHeight() + detailsDelta_;
    SetSize(size.GetWidth(), height);
    detailsShown_ = !detailsShown_;
}

void VerboseErrorDialog::onYes(wxCommandEvent&)
{
    finish(wxYES);
}

void VerboseErrorDialog::onNo(wxCommandEvent&)
{
    finish(wxID_NO);
}

// Callers compare the modal result with wxYES (not wxID_YES). The code is kept for a dialog
// shown without a modal loop as well.
void VerboseErrorDialog::finish(int result)
{
    SetReturnCode(result);
    EndDialog(result);
}
