// The main window's device commands: Read and Write of a configuration over the serial link, and
// the firmware update.

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/mstream.h>

#include "app/main_frame.h"
#include "common/app_globals.h"
#include "device/ui/error_report.h"
#include "device/ui/firmware_update_dialog.h"
#include "device/ui/preview_config_dialog.h"
#include "device/read_acceptance.h"
#include "device/ui/read_dialog.h"
#include "ui/verbose_error_dialog.h"
#include "device/ui/write_dialog.h"
#include "device/write_command.h"
#include "output/driver_script.h"
#include "output/router_config.h"
#include "output/write_files.h"

namespace {

// The questions after a read, asked in boxes over the main window.
class ReadQuestionBoxes : public ReadQuestions {
public:
    explicit ReadQuestionBoxes(wxWindow* parent) : parent_(parent) {}

    bool keepDespiteChecksum() override
    {
        return reportDeviceError(parent_, DeviceError::configChecksum, wxYES_NO, kReadChecksumDetail) == wxYES;
    }

    bool keepItemsInError(const wxArrayString& errors) override
    {
        VerboseErrorDialog dialog(parent_, wxID_ANY, kReadItemsInErrorCaption, kReadItemsInErrorQuestion, wxYES_NO);
        dialog.addErrorDetails(errors);
        return dialog.ShowModal() == wxYES;
    }

private:
    wxWindow* parent_;
};

// The Write command in boxes and dialogs over the main window.
class WriteCommandWindows : public WriteCommandFront {
public:
    WriteCommandWindows(MainFrame* frame, RouterPort& port, ConfigurationPool& pool)
        : frame_(frame), port_(port), pool_(pool)
    {
    }

    void refuseRouteTable(const wxArrayString&) override
    {
        wxMessageBox(kRouteTableInvalidText, kRouteTableInvalidCaption, wxOK | wxICON_ERROR | wxCENTRE, frame_);
    }

    void showInternalError(InternalError error) override { frame_->showInternalError(error); }

    bool acceptPreview(const WriteBlocks& blocks) override
    {
        wxMemoryInputStream router(blocks.router.get(), static_cast<size_t>(blocks.routerLength));
        wxMemoryInputStream script(blocks.script.get(), static_cast<size_t>(blocks.scriptLength));
        wxMemoryInputStream meta(blocks.meta.get(), static_cast<size_t>(blocks.metaLength));
        PreviewConfigDialog preview(frame_, router, script, meta);
        return preview.ShowModal() == wxID_OK;
    }

    bool runWrite(const WriteBlocks& blocks) override
    {
        WriteDialog dialog(frame_, port_, pool_, blocks.meta.get(), blocks.metaLength, blocks.router.get(),
                           blocks.routerLength, blocks.script.get(), blocks.scriptLength);
        if (engineeringMode)
            dialog.showDetails(true);
        dialog.ShowModal();
        return dialog.procedure().result() == DeviceProcedure::Result::completed;
    }

private:
    MainFrame* frame_;
    RouterPort& port_;
    ConfigurationPool& pool_;
};

} // namespace

void MainFrame::onRead(wxCommandEvent&)
{
    if (!setUpSerialPort())
        return;
    resetToDefaults(false);
    {
        ReadDialog dialog(this, serialPort_, pool_);
        dialog.showDetails(engineeringMode);
        dialog.ShowModal();
        ReadQuestionBoxes questions(this);
        if (!acceptReadConfiguration(pool_, dialog.procedure(), questions))
            resetToDefaults(false);
    }
    refreshFromPool();
    // What the window shows now came from the router (or is the defaults), not from a file.
    showDocument(wxString(), true);
}

void MainFrame::onWrite(wxCommandEvent&)
{
    if (!Validate() || !TransferDataFromWindow())
        return; // the validators have told the user what is wrong
    if (!setUpSerialPort())
        return; // the simulated router could not start, and the user was told
    WriteCommandWindows front(this, serialPort_, pool_);
    runWriteCommand(pool_, front);
}

void MainFrame::onFirmwareUpdate(wxCommandEvent&)
{
    wxFileDialog chooser(this, FirmwareUpdateDialog::kSelectTitle, firmwareDirectory_, wxEmptyString,
                         FirmwareUpdateDialog::kPackageFilter, wxFD_OPEN);
    if (chooser.ShowModal() != wxID_OK)
        return;
    wxString path = chooser.GetPath();
    if (path.empty()) // some ports report only the parts of a path that was set, not chosen
        path = wxFileName(chooser.GetDirectory(), chooser.GetFilename()).GetFullPath();
    firmwareDirectory_ = wxFileName(path).GetPath();
    if (!setUpSerialPort())
        return;
    FirmwareUpdateDialog dialog(this, serialPort_, path, wxDEFAULT_DIALOG_STYLE);
    dialog.ShowModal();
}
