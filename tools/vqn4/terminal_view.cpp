/*
 * Puts a device procedure's log, boxes and questions on the console. appendLog cuts the log text
 * into lines and keeps an unfinished one in openLine_ with its severity; logLine sends each
 * finished line to the console method for that severity. finish has to be called after the last
 * text, or a line still open is never printed. Questions are answered from the policies given at
 * construction.
 */
#include "vqn4/terminal_view.h"

#include <algorithm>
#include <utility>

#include "device/device_errors.h"

wxString captioned(const wxString& caption, const wxString& text)
{
    wxString trimmed = text;
    while (trimmed.EndsWith("\n"))
        trimmed.RemoveLast();
    return caption + ": " + trimmed;
}

int answerQuestion(Console& console, const wxString& caption, const wxString& question, const QuestionPolicy& policy)
{
    // An accepted question is only a note, while a refusal is printed as an error, because it
    // tells why the command goes no further.
    if (policy.accept) {
        console.note(captioned(caption, question));
        console.note("Answered Yes.");
        return wxYES;
    }
    console.error(captioned(caption, question));
    console.error("Answered No: give " + policy.option + " (or --yes) to answer Yes.");
    return wxNO;
}

TerminalView::TerminalView(Console& console, QuestionPolicies questions)
    : console_(console), questions_(std::move(questions))
{
}

void TerminalView::appendLog(const wxString& text, LogSeverity severity)
{
    // Texts without a line end run on into the next one, as in the window's log; the line tells
    // the gravest of them.
    size_t start = 0;
    size_t end;
    while ((end = text.find('\n', start)) != wxString::npos) {
        // "Port " as info, then "lost\nRetry" as failure, prints "Port lost" as a failure and
        // leaves "Retry" open with that severity.
        logLine(openLine_ + text.Mid(start, end - start), std::max(openSeverity_, severity));
        openLine_.clear();
        openSeverity_ = LogSeverity::info;
        start = end + 1;
    }
    if (start < text.length()) {
        openLine_ += text.Mid(start);
        openSeverity_ = std::max(openSeverity_, severity);
    }
}

void TerminalView::clearLog()
{
    // Lines already printed stay on a terminal; only the open line is completed, so that it does
    // not run into the next log.
    finish();
}

void TerminalView::logLine(const wxString& line, LogSeverity severity)
{
    switch (severity) {
    case LogSeverity::failure:
    case LogSeverity::cause:
        console_.error(line);
        break;
    case LogSeverity::warning:
        console_.warning(line);
        break;
    case LogSeverity::info:
        console_.detail(line);
        break;
    }
}

void TerminalView::finish()
{
    if (!openLine_.empty())
        logLine(openLine_, openSeverity_);
    openLine_.clear();
    openSeverity_ = LogSeverity::info;
    console_.endProgress();
}

void TerminalView::setGauge(int value)
{
    console_.progress(value);
}

void TerminalView::showDeviceError(DeviceError error)
{
    // Kept as well as printed, so that the caller can ask for it after the run; a later error
    // replaces it.
    deviceError_ = error;
    console_.error(captioned(deviceErrorCaption(error), deviceErrorMessage(error, wxString())));
}

void TerminalView::showMessage(const wxString& message, const wxString& caption, BoxKind kind)
{
    if (kind == BoxKind::error)
        console_.error(captioned(caption, message));
    else
        console_.note(captioned(caption, message));
}

bool TerminalView::askQuestion(Question question, const wxString& message, const wxString& caption)
{
    const auto policy = questions_.find(question);
    return answerQuestion(console_, caption, message, policy == questions_.end() ? QuestionPolicy() : policy->second) ==
           wxYES;
}

void TerminalView::setDescription(const wxString& text)
{
    console_.note(captioned("Description", text));
}

void TerminalView::setPackageName(const wxString& name)
{
    console_.note(captioned("Package File", name));
}

void showPackageOutcome(Console& console, const PackageOutcome& outcome)
{
    TerminalView view(console, QuestionPolicies());
    if (!outcome.logText.empty())
        view.appendLog(outcome.logText, outcome.logSeverity);
    // A log text without a final line end is still open in view and would be lost with it.
    view.finish();
    if (!outcome.boxCaption.empty())
        console.error(captioned(outcome.boxCaption, outcome.boxMessage));
}
