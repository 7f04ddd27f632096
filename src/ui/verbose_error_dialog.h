#pragma once

#include <utility>

#include <wx/arrstr.h>
#include <wx/dialog.h>

#include "ui/folding_details.h"

class wxTextCtrl;
class ConfigurationPool;

// Identifiers of the error dialog's own controls.
constexpr int ID_VERBOSE_ALERT_BITMAP = 10018;
constexpr int ID_VERBOSE_DETAILS = 10019;
constexpr int ID_VERBOSE_DETAILS_BUTTON = 22000;

// A short message with a list of detailed error lines that the user can unfold with
// "Details >>". With wxYES_NO, ShowModal returns wxYES (2) for Yes and wxID_NO for No; with any
// other buttons value there is only OK, which returns wxID_OK.
class VerboseErrorDialog : public wxDialog {
public:
    VerboseErrorDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxString& message,
                       long buttons = wxOK, const wxPoint& position = wxDefaultPosition,
                       const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE);

    // Appends each message as one line of the details: CR and LF inside it become spaces.
    void addErrorDetails(const wxArrayString& messages);
    void addErrorDetails(const ConfigurationPool& pool);
    // Any list of route messages, such as a RouteCompiler's (getErrorCount / getError).
    template <class Compiler, class = decltype(std::declval<Compiler&>().getErrorCount())>
    void addErrorDetails(Compiler& compiler)
    {
        wxArrayString messages;
        for (int i = 0; i < static_cast<int>(compiler.getErrorCount()); ++i)
            messages.Add(compiler.getError(i));
        addErrorDetails(messages);
    }

    void showDetails(bool show);
    bool areDetailsShown() const { return details_.isShown(); }
    int getDetailsDelta() const { return details_.delta(); }

private:
    void widenDetailsFor(const wxString& line);
    void onDetails(wxCommandEvent& event);
    void onYes(wxCommandEvent& event);
    void onNo(wxCommandEvent& event);
    void finish(int result);

    long buttons_;
    wxTextCtrl* detailsText_ = nullptr;
    FoldingDetails details_;

    wxDECLARE_EVENT_TABLE();
};
