// The Open and Save commands of the main window: configuration files (".mtb") in and out.

#include <wx/file.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/wfstream.h>

#include "app/main_frame.h"
#include "config/config_schema.h"
#include "device/verbose_error_dialog.h"

#include "routing/route_compiler.h"

namespace {

const wxString kConfigurationFilter = "Router Configuration Files(*.mtb)|*.mtb";
const wxString kSaveFailed =
    "An error occured while saving configuration.\nPlease check that the file is writable.";

} // namespace

wxString MainFrame::chooseConfigurationFile(const wxString& title, long style)
{
    wxFileDialog dialog(this, title, configDirectory_, wxEmptyString, kConfigurationFilter, style);
    if (dialog.ShowModal() != wxID_OK)
        return wxString();
    wxString path = dialog.GetPath();
    if (path.empty()) // some ports report only the parts of a path that was set, not chosen
        path = wxFileName(dialog.GetDirectory(), dialog.GetFilename()).GetFullPath();
    configDirectory_ = wxFileName(path).GetPath();
    return path;
}

void MainFrame::onOpen(wxCommandEvent&)
{
    const wxString path = chooseConfigurationFile("Open Configuration File", wxFD_OPEN);
    if (path.empty())
        return;

    wxFile file;
    {
        wxLogNull quiet; // a file that cannot be opened changes nothing and says nothing
        if (!file.Open(path, wxFile::read))
            return;
    }
    wxFileInputStream input(file);
    resetToDefaults(false);
    ConfigPoolStatus status;
    {
        wxLogNull quiet; // a failing read is reported through the status
        status = pool_.readValuesFromStream(input);
    }

    if (status == cpstatNO_ERROR || status == cpstatINCOMPLETE_READ) {
        // The checksum is recomputed from the values read, so reordered lines, comments and
        // trailing blanks do not matter but any changed value does.
        const wxString calculated = formatChecksum(computeConfigurationChecksum());
        const wxString stored = poolText(pool_, ConfigKey::CheckSum);
        if (calculated != stored) {
            wxLogDebug("Bad file. calc'd_chksum=%s, file_chksum=%s", calculated, stored);
            wxMessageBox("The file is corrupt and cannot be loaded.", "Configuration File Corrupt",
                         wxOK | wxICON_ERROR, this);
            resetToDefaults(false);
        } else {
            pool_.setUnmodified();
        }
    } else {
        VerboseErrorDialog dialog(this, wxID_ANY, "File Read Error",
                                  "The configuration file contains errors.\n"
                                  "If you wish to load this file anyway, the parameters\n"
                                  "in error will be corrected by using their default values.\n"
                                  "\n"
                                  "Do you still wish to load this file?",
                                  wxYES_NO);
        dialog.addErrorDetails(pool_);
        if (dialog.ShowModal() != wxYES)
            resetToDefaults(false);
    }
    refreshFromPool();
}

void MainFrame::onSave(wxCommandEvent&)
{
    if (!Validate() || !TransferDataFromWindow())
        return; // the validator has told the user what is wrong

    if (!routeTableIsValid()) {
        wxMessageBox("The routing table contains errors.\nYou must fix the errors in the route setup window",
                     "Routing Table Invalid", wxOK | wxICON_ERROR, this);
        return;
    }
    setPoolText(pool_, ConfigKey::CheckSum, formatChecksum(computeConfigurationChecksum()));

    const wxString path = chooseConfigurationFile("Save Configuration File", wxFD_SAVE);
    if (path.empty())
        return;
    if (wxFileExists(path) &&
        wxMessageBox("Overwrite existing file?", "File Exists", wxYES_NO | wxICON_QUESTION, this) != wxYES)
        return;
    writeConfigurationFile(path);
}

// The new file is written beside the old one and renamed over it only when every line was
// written, so a failed save (full disk, lost connection) leaves the old file as it was.
void MainFrame::writeConfigurationFile(const wxString& path)
{
    bool opened = false;
    bool saved = false;
    {
        wxLogNull quiet; // failures are reported below, once
        wxTempFileOutputStream output(path);
        opened = output.IsOk();
        if (opened) {
            saved = pool_.writeValuesToStream(output) == cpstatNO_ERROR && output.Commit();
            if (!saved)
                output.Discard();
        }
    }
    if (!opened) {
        wxLogDebug("Could not open file for output");
        return;
    }
    if (!saved) {
        const wxArrayString& errors = pool_.getErrors();
        wxMessageBox(errors.empty() ? kSaveFailed : errors[0], "Write Error", wxOK | wxICON_EXCLAMATION,
                     this);
    }
}

bool MainFrame::routeTableIsValid()
{
    RouteCompiler compiler(pool_);
    compiler.readRoutesFromPool();
    return compiler.compile(nullptr);
}
