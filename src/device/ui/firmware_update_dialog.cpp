/*
 * Builds the firmware update window and joins it to its FirmwareProcedure in both directions:
 * button and close events become calls on the procedure, and the procedure fills in the labels,
 * gauge and log through the view interface. ShowModal() starts the procedure first, which loads
 * the package, and enters the modal loop only if that did not end in Result::exited. Write, Exit
 * and closing each ask the procedure whether the action is allowed at that moment, so its state
 * decides and not the look of the buttons.
 */
#include "device/ui/firmware_update_dialog.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "common/display_text.h"
#include "device/device_procedure.h"

const char* const FirmwareUpdateDialog::kSelectTitle = "Select Firmware Package";
const char* const FirmwareUpdateDialog::kPackageFilter = "Vesk Firmware Packages(*.vpk)|*.vpk|All Files|*.*";

// The procedure takes the window as its view in the initializer list, when the control pointers
// are still null, so no view call that touches a control may come before the body has built them.
FirmwareUpdateDialog::FirmwareUpdateDialog(wxWindow* parent, RouterPort& port, const wxString& packagePath,
                                           long style)
    : ProcedureDialog<FirmwareView>(parent, wxID_ANY, "Firmware Update", wxDefaultPosition, wxDefaultSize, style),
      procedure_(port, *this, fileNameBytes(packagePath))
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);

    auto* heading = new wxStaticText(this, wxID_ANY, "Firmware Update", wxDefaultPosition, wxDefaultSize,
                                     wxALIGN_CENTRE_HORIZONTAL);
    heading->SetFont(wxFont(14, wxFONTFAMILY_ROMAN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
    sizer->Add(heading, 0, wxALIGN_CENTRE | wxALL, 5);

    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(this, wxID_ANY, "Package File:"), 0, wxALIGN_RIGHT | wxALL, 5);
    // The label is a placeholder until setPackageName() replaces it.
    packageName_ = new wxStaticText(this, ID_FIRMWARE_PACKAGE, "text");
    grid->Add(packageName_, 0, wxEXPAND | wxALL, 5);
    grid->Add(new wxStaticText(this, wxID_ANY, "Description:"), 0, wxALIGN_RIGHT | wxALL, 5);
    description_ = new wxTextCtrl(this, ID_FIRMWARE_DESCRIPTION, "", wxDefaultPosition, wxSize(80, 60),
                                  wxTE_MULTILINE | wxTE_READONLY);
    grid->Add(description_, 0, wxEXPAND | wxALL, 5);
    sizer->Add(grid, 0, wxEXPAND);

    gauge_ = new wxGauge(this, ID_FIRMWARE_GAUGE, DeviceProcedure::kGaugeRange, wxDefaultPosition, wxSize(100, -1));
    sizer->Add(gauge_, 0, wxEXPAND | wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    exit_ = new wxButton(this, ID_FIRMWARE_EXIT, "E&xit");
    retry_ = new wxButton(this, ID_FIRMWARE_WRITE, "&Write");
    auto* details = new wxButton(this, ID_FIRMWARE_DETAILS, "Show &Details");
    for (wxButton* button : {exit_, retry_, details})
        buttons->Add(button, 0, wxALL, 5);
    sizer->Add(buttons, 0, wxALIGN_CENTRE);

    // The log is the one control not added to a sizer: foldLog() puts it below the visible area,
    // and must be called after the sizer with the other controls is set.
    log_ = new wxTextCtrl(this, ID_FIRMWARE_LOG, "", wxDefaultPosition, wxSize(400, 100), wxTE_MULTILINE);

    SetSizer(sizer);
    foldLog();
    CentreOnScreen();

    gauge_->SetRange(DeviceProcedure::kGaugeRange);
    // In this window retry_ holds the Write button; it stays disabled until enableRetry() turns it
    // on through the view.
    retry_->Disable();
    Bind(wxEVT_BUTTON, &FirmwareUpdateDialog::onExit, this, ID_FIRMWARE_EXIT);
    Bind(wxEVT_BUTTON, &FirmwareUpdateDialog::onWriteButton, this, ID_FIRMWARE_WRITE);
    Bind(wxEVT_BUTTON, &FirmwareUpdateDialog::onShowDetails, this, ID_FIRMWARE_DETAILS);
    Bind(wxEVT_CLOSE_WINDOW, &FirmwareUpdateDialog::onClose, this);
    // Escape acts as Exit, and only while Exit is enabled.
    SetEscapeId(ID_FIRMWARE_EXIT);
}

int FirmwareUpdateDialog::ShowModal()
{
    {
        // Loading reads every file of the package once; a large one takes a moment.
        const wxBusyCursor busy;
        procedure_.start();
    }
    // An endProcedure() during start() finds no modal loop and can only set the return code, so
    // the result has to be tested here to keep the window from opening.
    if (procedure_.result() == DeviceProcedure::Result::exited)
        return 0;
    return wxDialog::ShowModal();
}

void FirmwareUpdateDialog::onWriteButton(wxCommandEvent&)
{
    if (procedure_.mayWrite())
        procedure_.write();
}

void FirmwareUpdateDialog::onExit(wxCommandEvent&)
{
    if (procedure_.mayExit())
        procedure_.stop();
}

void FirmwareUpdateDialog::onClose(wxCloseEvent& event)
{
    // While an update runs the router must not be left half written.
    if (!procedure_.canClose() && event.CanVeto()) {
        // A forced close, for which CanVeto() is false, is not held back and goes on to stop().
        event.Veto();
        return;
    }
    // Closing is leaving by Exit: the port closed, the modal loop ended.
    procedure_.stop();
}

void FirmwareUpdateDialog::setDescription(const wxString& text)
{
    description_->SetValue(text);
}

void FirmwareUpdateDialog::setPackageName(const wxString& name)
{
    packageName_->SetLabel(name);
}
