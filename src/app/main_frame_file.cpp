// The Open and Save commands of the main window: configuration files (".mtb") in and out.

#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>

#include "app/main_frame.h"
#include "common/display_text.h"
#include "config/config_file.h"
#include "config/config_schema.h"
#include "ui/verbose_error_dialog.h"
#include "output/write_files.h"
#include "routing/route_compiler.h"

namespace {

const wxString kConfigurationFilter = "Router Configuration Files(*.mtb)|*.mtb";

// A reason of the core ("cannot open x: ...") as a sentence of a box.
wxString asSentence(const wxString& reason)
{
    if (reason.empty())
        return wxString();
    wxString text = reason;
    text[0] = wxToupper(text[0]);
    return text + ".";
}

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
    if (!path.empty())
        openConfigurationFile(path);
}

void MainFrame::openConfigurationFile(const wxString& path)
{
    configDirectory_ = wxFileName(path).GetPath();
    const ConfigFileLoad load = loadConfigurationFile(pool_, fileNameBytes(path));
    if (!load.wasRead()) {
        // A file the system will not open changes nothing and says nothing; anything that is no
        // configuration file at all (a folder, a FIFO, a huge file) is named as what it is.
        if (!load.notOpened)
            wxMessageBox(asSentence(load.fileProblem), kConfigFileRefusedCaption, wxOK | wxICON_ERROR, this);
        return;
    }
    bool loaded = true;
    if (load.isCorrupt()) {
        wxMessageBox(kCorruptFileText, kCorruptFileCaption, wxOK | wxICON_ERROR, this);
        resetToDefaults(false);
        loaded = false;
    } else if (load.hasItemsInError()) {
        VerboseErrorDialog dialog(this, wxID_ANY, kFileErrorsCaption, kFileErrorsQuestion, wxYES_NO);
        dialog.addErrorDetails(load.errors);
        if (dialog.ShowModal() != wxYES) {
            resetToDefaults(false);
            loaded = false;
        }
    } else {
        pool_.setUnmodified();
    }
    refreshFromPool();
    // Items read in error have their defaults now: the window differs from the file.
    showDocument(loaded ? path : wxString(), loaded && load.hasItemsInError());
}

void MainFrame::onSave(wxCommandEvent&)
{
    if (!Validate() || !TransferDataFromWindow())
        return; // the validator has told the user what is wrong

    if (!routeTableIsValid()) {
        wxMessageBox(kRouteTableInvalidText, kRouteTableInvalidCaption, wxOK | wxICON_ERROR, this);
        return;
    }

    const wxString path = chooseConfigurationFile("Save Configuration File", wxFD_SAVE);
    if (path.empty())
        return;
    if (wxFileExists(path) &&
        wxMessageBox("Overwrite existing file?", "File Exists", wxYES_NO | wxICON_QUESTION, this) != wxYES)
        return;
    if (writeConfigurationFile(path))
        showDocument(path, false);
}

bool MainFrame::writeConfigurationFile(const wxString& path)
{
    wxString reason;
    if (saveConfigurationFile(pool_, fileNameBytes(path), &reason) == ConfigFileSave::saved)
        return true;
    const wxArrayString& errors = pool_.getErrors();
    wxString message = errors.empty() ? kConfigSaveFailedText : errors[0];
    if (!reason.empty())
        message += "\n\n" + asSentence(reason);
    wxMessageBox(message, kConfigSaveFailedCaption, wxOK | wxICON_EXCLAMATION, this);
    return false;
}

bool MainFrame::routeTableIsValid()
{
    RouteCompiler compiler(pool_);
    compiler.readRoutesFromPool();
    return compiler.compile(nullptr);
}
