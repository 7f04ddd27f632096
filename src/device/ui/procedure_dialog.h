#pragma once

#include <algorithm>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "device/ui/error_report.h"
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

    void showDetails(bool show)
    {
        if (show != detailsShown_)
            toggleDetails();
    }
    void onShowDetails(wxCommandEvent&) { toggleDetails(); }
    bool isDetailsShown() const { return detailsShown_; }
    int getDetailsDelta() const { return detailsDelta_; }

    void appendLog(const wxString& text) override { log_->AppendText(text); }
    void clearLog() override { log_->Clear(); }
    // A value beyond the gauge's range (folders created during a firmware update add to the
    // files' share) shows as full.
    void setGauge(int value) override { gauge_->SetValue(std::clamp(value, 0, gauge_->GetRange())); }
    void enableExit(bool enable) override { exit_->Enable(enable); }
    void enableRetry(bool enable) override { retry_->Enable(enable); }
    void showDeviceError(int number) override { reportDeviceError(this, number, wxOK, wxString()); }
    int showMessage(const wxString& message, const wxString& caption, long style) override
    {
        return wxMessageBox(message, caption, style, this);
    }
    void endProcedure(int result) override
    {
        if (IsModal())
            EndModal(result);
        else
            SetReturnCode(result);
    }

protected:
    // Called once the controls above the log are in the window's sizer. The log is kept out of
    // the sizer, just below what it lays out, so that the window can be the log's height and 10
    // pixels shorter than its contents and hide the log without squeezing it.
    void foldLog()
    {
        detailsDelta_ = log_->GetEffectiveMinSize().GetHeight() + 2 * kLogBorder;
        detailsShown_ = false;
        Bind(wxEVT_SIZE, &ProcedureDialog::onSize, this);
        Bind(wxEVT_SHOW, &ProcedureDialog::onShow, this);
        fitToContents();
    }

    wxGauge* gauge_ = nullptr;
    wxButton* exit_ = nullptr;
    wxButton* retry_ = nullptr;
    wxTextCtrl* log_ = nullptr;

private:
    static constexpr int kLogBorder = 5;

    void toggleDetails()
    {
        const wxSize size = GetClientSize();
        SetClientSize(size.GetWidth(), size.GetHeight() + (detailsShown_ ? -detailsDelta_ : detailsDelta_));
        detailsShown_ = !detailsShown_;
    }

    // The window's size from its controls' best sizes, less the log while it is folded. Under
    // GTK a control's best size is only right once its window is shown (a heading's font is
    // applied then), so the size is taken again at that moment.
    void fitToContents()
    {
        const wxSize above = GetSizer()->CalcMin();
        const wxSize log = log_->GetEffectiveMinSize();
        const int width = std::max(above.GetWidth(), log.GetWidth() + 2 * kLogBorder);
        const int height = above.GetHeight() + (detailsShown_ ? detailsDelta_ : 0);
        SetClientSize(width, height);
    }

    void onShow(wxShowEvent& event)
    {
        if (event.IsShown())
            fitToContents();
        event.Skip();
    }

    // The sizer lays out the controls above the log (the event goes on to it); the log keeps its
    // own height below them, inside the window or beyond its lower edge.
    void onSize(wxSizeEvent& event)
    {
        const int top = GetSizer()->CalcMin().GetHeight();
        log_->SetSize(kLogBorder, top + kLogBorder, GetClientSize().GetWidth() - 2 * kLogBorder,
                      log_->GetEffectiveMinSize().GetHeight());
        event.Skip();
    }

    bool detailsShown_ = false;
    int detailsDelta_ = 0;
};
