#pragma once

#include <wx/string.h>

#include "console.h"
#include "device/firmware_procedure.h"

// How a question is answered: Yes only when the option that accepts it was given.
struct QuestionPolicy {
    bool accept = false;
    wxString option; // the narrow option that accepts the question, e.g. "--accept-serial"
};

// Prints a question with the answer it got, and returns that answer (wxYES or wxNO). Nothing is
// read from the terminal: a script gets the same answer every time, and nothing waits for input.
int answerQuestion(Console& console, const wxString& caption, const wxString& question, const QuestionPolicy& policy);

// A device procedure shown on the terminal. The log goes to standard error line by line when
// verbose; failure lines ("**FAILED**", "**ERROR**") and the port's cause always, warnings
// unless quiet. Device errors
// and error boxes print as "caption: text"; the procedure's questions are answered by the policy.
class TerminalView : public FirmwareView {
public:
    TerminalView(Console& console, QuestionPolicy questions);

    void appendLog(const wxString& text) override;
    void clearLog() override;
    void setGauge(int value) override;
    void enableExit(bool enable) override { exitEnabled_ = enable; }
    void enableRetry(bool) override {}
    void showDeviceError(int number) override;
    int showMessage(const wxString& message, const wxString& caption, long style) override;
    void endProcedure(int result) override { ended_ = true; }
    void setDescription(const wxString& text) override;
    void setPackageName(const wxString& name) override;

    // The end of a run: a log line still open is printed, the progress display ends.
    void finish();

    bool ended() const { return ended_; }
    bool exitEnabled() const { return exitEnabled_; }

private:
    void logLine(const wxString& line);

    Console& console_;
    QuestionPolicy questions_;
    wxString openLine_;
    bool exitEnabled_ = true;
    bool ended_ = false;
};

// A line as printed: caption, ": " and the text, without the text's trailing line ends.
wxString captioned(const wxString& caption, const wxString& text);

// A package check's log text and box, as the firmware window would show them.
void showPackageOutcome(Console& console, const PackageOutcome& outcome);
