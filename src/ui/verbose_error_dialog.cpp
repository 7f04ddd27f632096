#include "ui/verbose_error_dialog.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "ui/artwork.h"
#include "config/config_pool.h"

namespace {
const wxSize kDetailsSize(420, 70);
constexpr int kBorder = 5;
// The text's margins inside the details box and its frame, both sides together.
constexpr int kDetailsTextMargins = 16;
} // namespace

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
    messageRow->Add(new wxStaticBitmap(this, ID_VERBOSE_ALERT_BITMAP, artworkBitmap(Artwork::alert)), 0,
                    wxALL, kBorder);
    messageRow->Add(new wxStaticText(this, wxID_ANY, message), 1, wxALL | wxEXPAND, kBorder);

    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    wxButton* defaultButton = nullptr;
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

    // One message, one line: lines never wrap (see widenDetailsFor).
    detailsText_ = new wxTextCtrl(this, ID_VERBOSE_DETAILS, wxEmptyString, wxDefaultPosition, kDetailsSize,
                                  wxTE_MULTILINE | wxTE_READONLY | wxHSCROLL);

    auto* layout = new wxFlexGridSizer(1, 0, 0);
    layout->Add(messageRow, 0, wxALL | wxEXPAND, kBorder);
    layout->Add(buttonRow, 0, wxALL, kBorder);
    // No size hints: the folded dialog is deliberately smaller than its contents.
    SetSizer(layout);
    details_.attach(this, detailsText_);
    CentreOnParent();
}

void VerboseErrorDialog::addErrorDetails(const wxArrayString& messages)
{
    for (wxString message : messages) {
        message.Replace("\n", " ");
        message.Replace("\r", " ");
        detailsText_->AppendText(message);
        detailsText_->AppendText("\n");
        widenDetailsFor(message);
    }
    detailsText_->ShowPosition(0); // the first error first
}

// The details grow wider (and the dialog with them) until the line fits, up to three quarters
// of the screen; a longer line scrolls sideways.
void VerboseErrorDialog::widenDetailsFor(const wxString& line)
{
    const int padding = kDetailsTextMargins + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, detailsText_);
    const int limit = std::max(kDetailsSize.GetWidth(), wxGetDisplaySize().GetWidth() * 3 / 4);
    const int wanted = std::min(detailsText_->GetTextExtent(line).GetWidth() + padding, limit);
    if (wanted <= detailsText_->GetMinSize().GetWidth())
        return;
    detailsText_->SetMinSize(wxSize(wanted, kDetailsSize.GetHeight()));
    details_.refit();
    CentreOnParent();
}

void VerboseErrorDialog::addErrorDetails(const ConfigurationPool& pool)
{
    addErrorDetails(pool.getErrors());
}

void VerboseErrorDialog::showDetails(bool show)
{
    details_.show(show);
}

void VerboseErrorDialog::onDetails(wxCommandEvent&)
{
    details_.toggle();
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
