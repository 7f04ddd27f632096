/*
 * Builds the controls that the read and write windows share and hands them to the common base
 * through its gauge_, exit_, retry_ and log_ pointers. Only the details button is bound here,
 * since folding the log needs no procedure; the derived dialogs bind Exit, Retry and closing to
 * their own.
 */
#include "device/ui/progress_dialog.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

#include "device/device_procedure.h"

ProgressDialog::ProgressDialog(wxWindow* parent, const wxString& title, const wxString& heading, long style)
    : ProcedureDialog<ProcedureView>(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, style)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);

    heading_ = new wxStaticText(this, ID_PROGRESS_HEADING, "blah blah", wxDefaultPosition, wxDefaultSize,
                                wxALIGN_CENTRE_HORIZONTAL);
    heading_->SetFont(wxFont(14, wxFONTFAMILY_ROMAN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
    // Font and text are both set before the heading enters the sizer, so the layout measures the
    // real heading and not the placeholder.
    heading_->SetLabel(heading);
    sizer->Add(heading_, 0, wxALIGN_CENTRE | wxALL, 5);

    gauge_ = new wxGauge(this, ID_PROGRESS_GAUGE, DeviceProcedure::kGaugeRange, wxDefaultPosition, wxSize(100, -1));
    sizer->Add(gauge_, 0, wxEXPAND | wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    exit_ = new wxButton(this, ID_PROGRESS_EXIT, "E&xit");
    retry_ = new wxButton(this, ID_PROGRESS_RETRY, "&Retry");
    auto* details = new wxButton(this, ID_PROGRESS_DETAILS, "Show &Details");
    for (wxButton* button : {exit_, retry_, details})
        buttons->Add(button, 0, wxALL, 5);
    sizer->Add(buttons, 0, wxALIGN_CENTRE);

    log_ = new wxTextCtrl(this, ID_PROGRESS_LOG, "", wxDefaultPosition, wxSize(400, 100), wxTE_MULTILINE);

    SetSizer(sizer);
    // Needs the sizer set above; the log itself is left out of it.
    foldLog();

    Bind(wxEVT_BUTTON, &ProgressDialog::onShowDetails, this, ID_PROGRESS_DETAILS);
}
