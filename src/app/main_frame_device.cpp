// The main window's device commands: Read and Write of a configuration over the serial link, and
// the firmware update.

#include <memory>
#include <new>
#include <vector>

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
#include "device/ui/verbose_error_dialog.h"
#include "device/ui/write_dialog.h"
#include "output/driver_script.h"
#include "output/router_config.h"
#include "output/write_files.h"

namespace {

// A generated file copied out of its memory buffer into a block of its own.
std::unique_ptr<char[]> copyBlock(const wxMemoryOutputStream& buffer, long& length)
{
    length = static_cast<long>(buffer.GetLength());
    std::unique_ptr<char[]> block(new (std::nothrow) char[length > 0 ? length : 1]);
    if (block && length > 0)
        buffer.CopyTo(block.get(), static_cast<size_t>(length));
    return block;
}

// The questions after a read, asked in boxes over the main window.
class ReadQuestionBoxes : public ReadQuestions {
public:
    explicit ReadQuestionBoxes(wxWindow* parent) : parent_(parent) {}

    bool keepDespiteChecksum() override
    {
        return reportDeviceError(parent_, 9, wxYES_NO, kReadChecksumDetail) == wxYES;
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

} // namespace

void MainFrame::writeRouterConfiguration(wxOutputStream& output)
{
    ::writeRouterConfiguration(pool_, output);
}

void MainFrame::writeDriverScript(wxOutputStream& output)
{
    ::writeDriverScript(pool_, output);
}

int MainFrame::characterTimerTicks(int slot)
{
    return ::characterTimerTicks(pool_, slot);
}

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
    wxMemoryOutputStream routerBuffer;
    wxMemoryOutputStream scriptBuffer;
    wxMemoryOutputStream metaBuffer;

    if (!Validate() || !TransferDataFromWindow())
        return;

    if (!writeConfigurationFiles(pool_, routerBuffer, scriptBuffer, metaBuffer)) {
        wxMessageBox(kRouteTableInvalidText, kRouteTableInvalidCaption, wxOK | wxICON_ERROR | wxCENTRE, this);
        return;
    }

    long metaLength = 0;
    long routerLength = 0;
    long scriptLength = 0;
    const std::unique_ptr<char[]> meta = copyBlock(metaBuffer, metaLength);
    if (!meta) {
        showInternalError("mc004");
        return;
    }
    const std::unique_ptr<char[]> router = copyBlock(routerBuffer, routerLength);
    if (!router) {
        showInternalError("mc002");
        return;
    }
    const std::unique_ptr<char[]> script = copyBlock(scriptBuffer, scriptLength);
    if (!script) {
        showInternalError("mc003");
        return;
    }

    if (engineeringMode) {
        wxMemoryInputStream routerPreview(router.get(), static_cast<size_t>(routerLength));
        wxMemoryInputStream scriptPreview(script.get(), static_cast<size_t>(scriptLength));
        wxMemoryInputStream metaPreview(meta.get(), static_cast<size_t>(metaLength));
        PreviewConfigDialog preview(this, routerPreview, scriptPreview, metaPreview);
        if (preview.ShowModal() != wxID_OK)
            return;
    }

    if (!setUpSerialPort())
        return;
    WriteDialog dialog(this, serialPort_, pool_, meta.get(), metaLength, router.get(), routerLength, script.get(),
                       scriptLength);
    if (engineeringMode)
        dialog.showDetails(true);
    dialog.ShowModal();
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
