#pragma once

#include "device/firmware_procedure.h"
#include "device/ui/procedure_dialog.h"

class wxStaticText;

// Control identifiers of the firmware update dialog.
constexpr int ID_FIRMWARE_EXIT = 10014;
constexpr int ID_FIRMWARE_PACKAGE = 10024;
constexpr int ID_FIRMWARE_DESCRIPTION = 10025;
constexpr int ID_FIRMWARE_GAUGE = 10026;
constexpr int ID_FIRMWARE_WRITE = 10027;
constexpr int ID_FIRMWARE_DETAILS = 10028;
constexpr int ID_FIRMWARE_LOG = 10029;

// The modal window of the Firmware Update command: the package's name and description, a gauge,
// "E&xit", "&Write" and "Show &Details", and a log that unfolds below. The update itself is a
// FirmwareProcedure shown through this window.
class FirmwareUpdateDialog : public ProcedureDialog<FirmwareView> {
public:
    // The file dialog of the command that chooses the package.
    static const char* const kSelectTitle;
    static const char* const kPackageFilter;

    // The port is the main window's, set up with the chosen port; it must outlive the dialog.
    FirmwareUpdateDialog(wxWindow* parent, RouterPort& port, const wxString& packagePath,
                         long style = wxDEFAULT_DIALOG_STYLE);

    // Loads the package first: when it cannot be used (its boxes have been shown) returns 0
    // without showing the window.
    int ShowModal() override;

    void onWriteButton(wxCommandEvent& event);
    void onExit(wxCommandEvent& event);

    const FirmwareProcedure& procedure() const { return procedure_; }

    // FirmwareView (the rest of the view is the common window's; its second button is Write)
    void setDescription(const wxString& text) override;
    void setPackageName(const wxString& name) override;

private:
    void onClose(wxCloseEvent& event);

    wxStaticText* packageName_ = nullptr;
    wxTextCtrl* description_ = nullptr;
    FirmwareProcedure procedure_;
};
