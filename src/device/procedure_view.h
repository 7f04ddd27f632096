#pragma once

#include <wx/string.h>

#include "device/device_errors.h"

// A cause line of the log begins with this: why the port failed (who holds it, which group may
// open it, that it went away).
constexpr const char* kCauseLogPrefix = "Cause : ";

// What a log text tells, besides its words. A line made of several texts (texts that do not end
// in "\n" run on into the next) tells the gravest of them.
enum class LogSeverity {
    info,    // progress and engineering detail
    warning, // the run goes on, but the user should know ("WARNING : ...")
    failure, // the run failed here ("**FAILED** : ...", "**ERROR** : ...")
    cause,   // why the port failed ("Cause : ..."): shown even where the log is hidden
};

// The Yes/No questions a procedure asks, each with its own way to be answered ahead (the
// command line's options).
enum class Question {
    serialMismatch,       // write: the configuration comes from another router
    firmwareConfirmation, // firmware update: about to proceed
};

// How a box that only informs looks.
enum class BoxKind {
    error,      // OK and the error icon: a failure, a refusal
    completion, // OK and the question icon: the run is complete
};

// What a device procedure asks of whoever shows it: the progress dialogs implement it with their
// controls, the command-line front on the terminal, tests with a recording view that answers
// questions from a script.
class ProcedureView {
public:
    virtual ~ProcedureView() = default;

    // Texts appear exactly as given; one without "\n" at its end runs on into the next.
    virtual void appendLog(const wxString& text, LogSeverity severity) = 0;
    virtual void clearLog() = 0;
    virtual void setGauge(int value) = 0;
    virtual void enableExit(bool enable) = 0;
    // "&Retry" of the read and write dialogs, "&Write" of the firmware dialog.
    virtual void enableRetry(bool enable) = 0;

    // The numbered device error box, with OK only and no detail text.
    virtual void showDeviceError(DeviceError error) = 0;
    // A box with OK only.
    virtual void showMessage(const wxString& message, const wxString& caption, BoxKind kind) = 0;
    // A question with Yes and No (and the warning icon); true for Yes.
    virtual bool askQuestion(Question question, const wxString& message, const wxString& caption) = 0;

    // The procedure has reached a final state that closes its window, with this result.
    virtual void endProcedure(int result) = 0;
};
