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
#include "common/line_reader.h"
#include "device/error_report.h"
#include "device/firmware_update_dialog.h"
#include "device/preview_config_dialog.h"
#include "device/read_dialog.h"
#include "device/verbose_error_dialog.h"
#include "device/write_dialog.h"
#include "output/driver_script.h"
#include "output/router_config.h"
#include "routing/route_compiler.h"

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

void MainFrame::setUpSerialPort()
{
    serialPort_.configurePort(getSelectedPortName(), serialSettings_);
}

void MainFrame::onRead(wxCommandEvent&)
{
    setUpSerialPort();
    resetToDefaults(false);
    {
        ReadDialog dialog(this, serialPort_, pool_);
        dialog.showDetails(engineeringMode);
        dialog.ShowModal();
        if (!acceptReadConfiguration(dialog))
            resetToDefaults(false);
    }
    refreshFromPool();
}

// Decides whether the configuration just read stays: it must have been read, its own checksum
// must match (or the user goes on anyway), and items in error must be accepted by the user.
// Then the device's identity is stored with it.
bool MainFrame::acceptReadConfiguration(const ReadDialog& dialog)
{
    // Made before the checksum is computed, which starts a new error list in the pool.
    VerboseErrorDialog errors(this, wxID_ANY, "Internal Error # mc001",
                              "The configuration in the device appears to be invalid.\n"
                              "(Internal error # mc001)\n\n"
                              "WARNING: The configuration items in error will be reset\n"
                              "to their default values.\n\n"
                              "Do still you wish to continue reading the device?",
                              wxYES_NO);
    errors.addErrorDetails(pool_);

    if (dialog.configNotRead())
        return false;

    const wxString stored = trimRight(poolText(pool_, ConfigKey::CheckSum));
    if (!stored.empty()) {
        const wxString calculated = formatChecksum(computeConfigurationChecksum());
        if (calculated != stored) {
            wxLogDebug("Bad config data. calc'd_chksum=%s, file_chksum=%s", calculated, stored);
            if (reportDeviceError(this, 9, wxYES_NO, "Continue Anyway?") != wxYES)
                return false;
        }
    }

    if (dialog.itemsInError() && errors.ShowModal() != wxYES)
        return false;

    setPoolText(pool_, ConfigKey::FirmwareVersion, dialog.firmwareVersion());
    setPoolText(pool_, ConfigKey::Serial, dialog.serialNumber());
    setPoolInt(pool_, ConfigKey::ChannelCount, static_cast<int>(dialog.channelCount()));
    pool_.setUnmodified();
    return true;
}

void MainFrame::onWrite(wxCommandEvent&)
{
    wxMemoryOutputStream routerBuffer;
    wxMemoryOutputStream scriptBuffer;
    wxMemoryOutputStream metaBuffer;

    if (!Validate() || !TransferDataFromWindow())
        return;

    RouteCompiler compiler(pool_);
    compiler.readRoutesFromPool();
    writeRouterConfiguration(routerBuffer);
    if (!compiler.compile(&routerBuffer)) {
        wxMessageBox("The routing table contains errors.\nYou must fix the errors in the route setup window",
                     "Routing Table Invalid", wxOK | wxICON_ERROR | wxCENTRE, this);
        return;
    }
    writeDriverScript(scriptBuffer);
    setPoolText(pool_, ConfigKey::CheckSum, formatChecksum(computeConfigurationChecksum()));
    pool_.writeValuesToStream(metaBuffer);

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

    setUpSerialPort();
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
    setUpSerialPort();
    FirmwareUpdateDialog dialog(this, serialPort_, path, wxDEFAULT_DIALOG_STYLE);
    dialog.ShowModal();
}
