#pragma once

#include <algorithm>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include "device/ui/error_report.h"
#include "ui/folding_details.h"
#include "device/procedure_view.h"

// What the progress windows of the device procedures share: a gauge, "E&xit", a second button
// (Retry or Write), a log that unfolds below the visible area, and the procedure's view on them.
// View is the procedure's view interface (ProcedureView or one derived from it). A derived
// window creates the controls, lays out those above the log in its sizer and then calls
// foldLog().
template <class View>
class ProcedureDialog : public wxDialog, public View {
public:
    using wxDialog::wxDialog;

    void showDetails(bool show) { logFold_.show(show); }
    void onShowDetails(wxCommandEvent&) { logFold_.toggle(); }
    bool isDetailsShown() const { return logFold_.isShown(); }
    int getDetailsDelta() const { return logFold_.delta(); }

    void appendLog(const wxString& text, LogSeverity severity) override
    {
        log_->AppendText(text);
        if (severity == LogSeverity::cause) // the one line that tells the user what to do about the port
            showDetails(true);
    }
    void clearLog() override { log_->Clear(); }
    // A value beyond the gauge's range (folders created during a firmware update add to the
    // files' share) shows as full.
    void setGauge(int value) override { gauge_->SetValue(std::clamp(value, 0, gauge_->GetRange())); }
    void enableExit(bool enable) override { exit_->Enable(enable); }
    void enableRetry(bool enable) override { retry_->Enable(enable); }
    void showDeviceError(DeviceError error) override { reportDeviceError(this, error, wxOK, wxString()); }
    void showMessage(const wxString& message, const wxString& caption, BoxKind kind) override
    {
        wxMessageBox(message, caption, wxOK | (kind == BoxKind::error ? wxICON_ERROR : wxICON_QUESTION), this);
    }
    bool askQuestion(Question, const wxString& message, const wxString& caption) override
    {
        return wxMessageBox(message, caption, wxYES_NO | wxICON_WARNING, this) == wxYES;
    }
    void endProcedure(int result) override
    {
        if (IsModal())
            EndModal(result);
        else
            SetReturnCode(result);
    }

protected:
    // Called once the controls above the log are in the window's sizer: the log starts folded
    // away below the visible area.
    void foldLog() { logFold_.attach(this, log_); }

    wxGauge* gauge_ = nullptr;
    wxButton* exit_ = nullptr;
    wxButton* retry_ = nullptr;
    wxTextCtrl* log_ = nullptr;

private:
    FoldingDetails logFold_;
};
