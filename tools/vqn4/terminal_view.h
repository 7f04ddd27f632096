#pragma once

#include <map>
#include <optional>

#include <wx/string.h>

#include "vqn4/console.h"
#include "device/firmware_procedure.h"

// How a question is answered: Yes only when the option that accepts it was given.
struct QuestionPolicy {
    bool accept = false;
    wxString option; // the narrow option that accepts the question, e.g. "--accept-serial"
};

// How each question a procedure may ask is answered.
using QuestionPolicies = std::map<Question, QuestionPolicy>;

// Prints a question with the answer it got, and returns that answer (wxYES or wxNO). Nothing is
// read from the terminal: a script gets the same answer every time, and nothing waits for input.
int answerQuestion(Console& console, const wxString& caption, const wxString& question, const QuestionPolicy& policy);

// A device procedure shown on the terminal. The log goes to standard error line by line, by the
// severity the procedure gave it: failures and the port's cause always, warnings unless quiet,
// the rest when verbose. Device errors and boxes print as "caption: text"; each question is
// answered by its policy (refused when it has none).
class TerminalView : public FirmwareView {
public:
    TerminalView(Console& console, QuestionPolicies questions);

    void appendLog(const wxString& text, LogSeverity severity) override;
    void clearLog() override;
    void setGauge(int value) override;
    void enableExit(bool) override {}
    void enableRetry(bool) override {}
    void showDeviceError(DeviceError error) override;
    void showMessage(const wxString& message, const wxString& caption, BoxKind kind) override;
    bool askQuestion(Question question, const wxString& message, const wxString& caption) override;
    void endProcedure(int) override { ended_ = true; }
    void setDescription(const wxString& text) override;
    void setPackageName(const wxString& name) override;

    // The end of a run: a log line still open is printed, the progress display ends.
    void finish();

    bool ended() const { return ended_; }
    // The last device error the run showed, if any.
    std::optional<DeviceError> deviceError() const { return deviceError_; }

private:
    void logLine(const wxString& line, LogSeverity severity);

    Console& console_;
    QuestionPolicies questions_;
    // A line not ended yet, and the gravest severity of the texts it is made of.
    wxString openLine_;
    LogSeverity openSeverity_ = LogSeverity::info;
    bool ended_ = false;
    std::optional<DeviceError> deviceError_;
};

// A line as printed: caption, ": " and the text, without the text's trailing line ends.
wxString captioned(const wxString& caption, const wxString& text);

// A package check's log text and box, as the firmware window would show them.
void showPackageOutcome(Console& console, const PackageOutcome& outcome);
