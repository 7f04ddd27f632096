#include "device/ui/read_dialog.h"

#include <wx/button.h>
#include <wx/msgdlg.h>

ReadDialog::ReadDialog(wxWindow* parent, RouterPort& port, ConfigurationPool& pool, long style)
    : ProgressDialog(parent, "Reading Router", "Reading Router Configuration...", style),
      procedure_(port, pool, *this)
{
    CentreOnParent();
    Bind(wxEVT_BUTTON, &ReadDialog::onExit, this, ID_PROGRESS_EXIT);
    Bind(wxEVT_BUTTON, &ReadDialog::onRetry, this, ID_PROGRESS_RETRY);
    Bind(wxEVT_CLOSE_WINDOW, &ReadDialog::onClose, this);
    // Escape leaves the way Exit does.
    SetEscapeId(ID_PROGRESS_EXIT);
}

int ReadDialog::ShowModal()
{
    procedure_.start();
    return wxDialog::ShowModal();
}

void ReadDialog::onExit(wxCommandEvent&)
{
    procedure_.stop();
}

void ReadDialog::onRetry(wxCommandEvent&)
{
    procedure_.retry();
}

void ReadDialog::onClose(wxCloseEvent&)
{
    // Closing through the frame ends the run as Exit does: timers stopped, port closed.
    procedure_.stop();
}

