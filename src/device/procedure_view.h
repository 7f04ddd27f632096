#pragma once

#include <wx/string.h>

// A log line that begins with this tells why the port failed (who holds it, which group may open
// it, that it went away). Views that hide the log show such a line all the same: in the window
// the log unfolds, on the terminal the line is an error.
constexpr const char* kCauseLogPrefix = "Cause : ";

// Whether a text given to the log holds such a line.
inline bool holdsCauseLine(const wxString& text)
{
    return text.StartsWith(kCauseLogPrefix) || text.Contains(wxString("\n") + kCauseLogPrefix);
}

// What a device procedure asks of whoever shows it: the progress dialogs implement it with their
// controls, the command-line front on the terminal, tests with a recording view that answers
// questions from a script. Styles and answers are the toolkit's message box values (wxOK,
// wxYES_NO, wxICON_ERROR, ... and wxOK / wxYES / wxNO).
class ProcedureView {
public:
    virtual ~ProcedureView() = default;

    virtual void appendLog(const wxString& text) = 0;
    virtual void clearLog() = 0;
    virtual void setGauge(int value) = 0;
    virtual void enableExit(bool enable) = 0;
    // "&Retry" of the read and write dialogs, "&Write" of the firmware dialog.
    virtual void enableRetry(bool enable) = 0;

    // The numbered device error box, with OK only and no detail text.
    virtual void showDeviceError(int number) = 0;
    // A message box; returns wxOK, wxYES or wxNO.
    virtual int showMessage(const wxString& message, const wxString& caption, long style) = 0;

    // The procedure has reached a final state that closes its window, with this result.
    virtual void endProcedure(int result) = 0;
};
