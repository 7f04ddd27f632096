/*
 * Ties a configuration write to a modal progress window that owns the procedure and starts it from
 * ShowModal().
 */
#pragma once

#include "device/ui/progress_dialog.h"
#include "device/write_procedure.h"

// The modal progress window of the Write command.
class WriteDialog : public ProgressDialog {
public:
    // The order is meta, router, script, each with its length; the three pointers share a type, so
    // a swap would still compile.
    WriteDialog(wxWindow* parent, RouterPort& port, ConfigurationPool& pool, const char* metaConfig,
                long metaLength, const char* routerConfig, long routerLength, const char* driverScript,
                long scriptLength, long style = wxDEFAULT_DIALOG_STYLE);

    int ShowModal() override;
    void onExit(wxCommandEvent& event);
    void onRetry(wxCommandEvent& event);
    void showInternalError(InternalError error);

    const WriteProcedure& procedure() const { return procedure_; }

private:
    void onClose(wxCloseEvent& event);

    WriteProcedure procedure_;
};
