/*
 * Runs a read of the router inside a modal window: ShowModal() starts the procedure, Exit and
 * closing stop it, and Retry repeats it.
 */
#pragma once

#include "device/ui/progress_dialog.h"
#include "device/read_procedure.h"

// The modal progress window of the Read command.
class ReadDialog : public ProgressDialog {
public:
    ReadDialog(wxWindow* parent, RouterPort& port, ConfigurationPool& pool,
               long style = wxCAPTION | wxSYSTEM_MENU);

    int ShowModal() override;
    void onExit(wxCommandEvent& event);
    void onRetry(wxCommandEvent& event);

    const ReadProcedure& procedure() const { return procedure_; }
    bool configNotRead() const { return procedure_.configNotRead(); }
    bool itemsInError() const { return procedure_.itemsInError(); }
    wxString firmwareVersion() const { return procedure_.firmwareVersion(); }
    wxString serialNumber() const { return procedure_.serialNumber(); }
    long channelCount() const { return procedure_.channelCount(); }

private:
    void onClose(wxCloseEvent& event);

    // As a member of the derived class it is built after ProgressDialog has made the controls it
    // reports through.
    ReadProcedure procedure_;
};
