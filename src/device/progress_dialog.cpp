/*
 * Builds the window in which a device procedure is shown and turns the procedure's calls into
 * changes of its controls. The constructor lays the window out with the log in view, then takes
 * detailsDelta_ off its height; the details button and showDetails add that amount or take it off
 * again, and detailsShown_ records which comes next. The controls are children of the dialog, so
 * wxWidgets destroys them with it.
 */
#include "device/progress_dialog.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "device/error_report.h"

ProgressDialog::ProgressDialog(wxWindow* parent, const wxString& title, const wxString& heading, long style)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, style)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);

    // This text is a placeholder; the real heading replaces it once the font is set, before the
    // sizer measures the control.
    heading_ = new wxStaticText(this, ID_PROGRESS_HEADING, "blah blah", wxDefaultPosition, wxDefaultSize,
                                wxALIGN_CENTRE_HORIZONTAL);
    heading_->SetFont(wxFont(14, wxFONTFAMILY_ROMAN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
    heading_->SetLabel(heading);
    sizer->Add(heading_, 0, wxALIGN_CENTRE | wxALL, 5);

    gauge_ = new wxGauge(this, ID_PROGRESS_GAUGE, 100, wxDefaultPosition, wxSize(100, -1));
    sizer->Add(gauge_, 0, wxEXPAND | wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    exit_ = new wxButton(this, ID_PROGRESS_EXIT, "E&xit");
    retry_ = new wxButton(this, ID_PROGRESS_RETRY, "&Retry");
    details_ = new wxButton(this, ID_PROGRESS_DETAILS, "Show &Details");
    for (wxButton* button : {exit_, retry_, details_})
        buttons->Add(button, 0, wxALL, 5);
    sizer->Add(buttons, 0, wxALIGN_CENTRE);

    log_ = new wxTextCtrl(this, ID_PROGRESS_LOG, "", wxDefaultPosition, wxSize(400, 100), wxTE_MULTILINE);
    sizer->Add(log_, 1, wxEXPAND | wxALL, 5);

    SetSizer(sizer);
    sizer->Fit(this);
    // The log starts folded away below the visible area.
    detailsDelta_ = log_->GetSize().GetHeight() + 10;
    // With a log 100 pixels high detailsDelta_ is 110, so a window fitted to a height of 300 opens
    // at 190.
    const wxSize size = GetSize();
    SetSize(size.GetWidth(), size.GetHeight() - detailsDelta_);

    Bind(wxEVT_BUTTON, &ProgressDialog::onShowDetails, this, ID_PROGRESS_DETAILS);
}

void ProgressDialog::showDetails(bool show)
{
    // The handler toggles, so it is called only when the state differs; otherwise a second
    // showDetails(true) would fold the log again.
    if (show != detailsShown_) {
        wxCommandEvent event;
        onShowDetails(event);
    }
}

void ProgressDialog::onShowDetails(wxCommandEvent&)
{
    const wxSize size = GetSize();
    // The change is relative to the present height, so a size the user has chosen is kept apart
    // from the log's share.
    SetSize(size.GetWidth(), size.GetHeight() + (detailsShown_ ? -detailsDelta_ : detailsDelta_));
    detailsShown_ = !detailsShown_;
}

void ProgressDialog::appendLog(const wxString& text)
{
    log_->AppendText(text);
}

void ProgressDialog::clearLog()
{
    log_->Clear();
}

void ProgressDialog::setGauge(int value)
{
    // wxGauge expects a value within its range, so 120 is shown as 100 and -5 as 0.
    gauge_->SetValue(std::clamp(value, 0, gauge_->GetRange()));
}

void ProgressDialog::enableExit(bool enable)
{
    exit_->Enable(enable);
}

void ProgressDialog::enableRetry(bool enable)
{
    retry_->Enable(enable);
}

void ProgressDialog::showDeviceError(int number)
{
    reportDeviceError(this, number, wxOK, wxString());
}

int ProgressDialog::showMessage(const wxString& message, const wxString& caption, long style)
{
    return wxMessageBox(message, caption, style, this);
}

void ProgressDialog::endProcedure(int result)
{
    // EndModal may be called only while the dialog runs modally; otherwise just the result is
    // stored and the window stays as it is.
    if (IsModal())
        EndModal(result);
    else
        SetReturnCode(result);
}
