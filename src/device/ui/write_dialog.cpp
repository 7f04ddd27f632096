/*
 * Connects the progress window to a WriteProcedure and guards the ways out while files are on
 * their way to the router. The procedure is checked with isReady() twice: the constructor reports
 * a failure, and ShowModal() then returns 0 without starting it or opening the window.
 */
#include "device/ui/write_dialog.h"

#include <wx/button.h>
#include <wx/msgdlg.h>

WriteDialog::WriteDialog(wxWindow* parent, RouterPort& port, ConfigurationPool& pool, const char* metaConfig,
                         long metaLength, const char* routerConfig, long routerLength, const char* driverScript,
                         long scriptLength, long style)
    : ProgressDialog(parent, "Writing Router", "Writing Router Configuration...", style),
      procedure_(port, pool, *this, metaConfig, metaLength, routerConfig, routerLength, driverScript, scriptLength)
{
    CentreOnScreen();
    Bind(wxEVT_BUTTON, &WriteDialog::onExit, this, ID_PROGRESS_EXIT);
    Bind(wxEVT_BUTTON, &WriteDialog::onRetry, this, ID_PROGRESS_RETRY);
    Bind(wxEVT_CLOSE_WINDOW, &WriteDialog::onClose, this);
    SetEscapeId(ID_PROGRESS_EXIT);
    // Done in the body, when the base window exists to be the parent of the message box.
    if (!procedure_.isReady())
        showInternalError(InternalError::writeStreamMissing);
}

int WriteDialog::ShowModal()
{
    if (!procedure_.isReady())
        return 0;
    procedure_.start();
    return wxDialog::ShowModal();
}

void WriteDialog::onExit(wxCommandEvent&)
{
    // Escape arrives here too; while files are sent, verified or moved there is no way out.
    if (procedure_.mayExit())
        procedure_.stop();
}

void WriteDialog::onRetry(wxCommandEvent&)
{
    procedure_.retry();
}

void WriteDialog::onClose(wxCloseEvent& event)
{
    // A close that cannot be vetoed stops the procedure even during a transfer.
    if (procedure_.isTransferring() && event.CanVeto()) {
        event.Veto();
        return;
    }
    procedure_.stop();
}

void WriteDialog::showInternalError(InternalError error)
{
    const wxString code = internalErrorCode(error);
    showMessage(WriteProcedure::internalErrorText(error), "Internal Error # " + code, BoxKind::error);
}
