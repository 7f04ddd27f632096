#pragma once

#include <wx/dialog.h>

#include "device/procedure_view.h"

class wxButton;
class wxGauge;
class wxStaticText;
class wxTextCtrl;

// Control identifiers of the progress layout shared by the read and write dialogs.
enum ProgressDialogId {
    ID_PROGRESS_HEADING = 10012,
    ID_PROGRESS_GAUGE = 10013,
    ID_PROGRESS_EXIT = 10014,
    ID_PROGRESS_RETRY = 10015,
    ID_PROGRESS_DETAILS = 10016,
    ID_PROGRESS_LOG = 10017,
};

// The read and write dialogs' common window: a heading, a gauge, "E&xit", "&Retry" and
// "Show &Details", and a log that unfolds below. It shows a device procedure through the
// procedure's view interface.
class ProgressDialog : public wxDialog, public ProcedureView {
public:
    ProgressDialog(wxWindow* parent, const wxString& title, const wxString& heading, long style);

    void showDetails(bool show);
    void onShowDetails(wxCommandEvent& event);
    bool isDetailsShown() const { return detailsShown_; }
    int getDetailsDelta() const { return detailsDelta_; }

    // ProcedureView
    void appendLog(const wxString& text) override;
    void clearLog() override;
    void setGauge(int value) override;
    void enableExit(bool enable) override;
    void enableRetry(bool enable) override;
    void showDeviceError(int number) override;
    int showMessage(const wxString& message, const wxString& caption, long style) override;
    void endProcedure(int result) override;

protected:
    wxStaticText* heading_ = nullptr;
    wxGauge* gauge_ = nullptr;
    wxButton* exit_ = nullptr;
    wxButton* retry_ = nullptr;
    wxButton* details_ = nullptr;
    wxTextCtrl* log_ = nullptr;

private:
    bool detailsShown_ = false;
    int detailsDelta_ = 0;
};
