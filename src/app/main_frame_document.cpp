// The configuration the main window shows as a document: the file it came from, whether it has
// changes not yet saved (both in the title), the recent files, and files named from outside the
// Open dialog.

#include <wx/filehistory.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>

#include "app/main_frame.h"

namespace
{

const wxString kUntitled = "Untitled";

} // namespace

void MainFrame::markModified()
{
    if (!modified_) {
        modified_ = true;
        updateTitle();
    }
}

// The window now shows the configuration of this file (none when empty); a file shown goes to
// the top of the recent files.
void MainFrame::showDocument(const wxString& path, bool modified)
{
    documentPath_ = path;
    modified_ = modified;
    if (!path.empty()) {
        fileHistory_->AddFileToHistory(path);
        updateRecentMenu();
    }
    updateTitle();
}

// "plant.mtb - title", "*" in front while changed; the title alone for an untouched new
// configuration.
void MainFrame::updateTitle()
{
    wxString title = baseTitle_;
    if (!documentPath_.empty() || modified_) {
        const wxString name = documentPath_.empty() ? kUntitled : wxFileName(documentPath_).GetFullName();
        title = (modified_ ? "*" : "") + name + " - " + baseTitle_;
    }
    SetTitle(title);
}

void MainFrame::updateRecentMenu()
{
    if (wxMenuItem* item = GetMenuBar()->FindItem(ID_FILE_RECENT))
        item->Enable(fileHistory_->GetCount() > 0);
}

void MainFrame::onPanelEdit(wxCommandEvent& event)
{
    event.Skip(); // the controls' own handlers run as well
    if (!refreshing_)
        markModified();
}

bool MainFrame::openNamedFile(const wxString& path)
{
    wxString problem;
    if (wxFileName::DirExists(path))
        problem = "It is a folder, not a file.";
    else if (!wxFileName::FileExists(path))
        problem = "The file does not exist.";
    else if (!wxFileName::IsFileReadable(path))
        problem = "You have no permission to read the file.";
    if (!problem.empty()) {
        wxMessageBox("Cannot open the configuration file\n" + path + "\n" + problem,
                     "Open Configuration File", wxOK | wxICON_ERROR, this);
        return false;
    }
    openConfigurationFile(path);
    return true;
}

void MainFrame::onRecentFile(wxCommandEvent& event)
{
    const size_t index = static_cast<size_t>(event.GetId() - wxID_FILE1);
    if (index >= fileHistory_->GetCount())
        return;
    const wxString path = fileHistory_->GetHistoryFile(index);
    if (!openNamedFile(path)) {
        fileHistory_->RemoveFileFromHistory(index);
        updateRecentMenu();
    }
}
