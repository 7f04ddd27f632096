#include "terminal_view.h"

#include <utility>

#include "device/device_errors.h"

namespace {

bool isFailureLine(const wxString& line)
{
    return line.Contains("**FAILED**") || line.Contains("**ERROR**") || line.StartsWith(kCauseLogPrefix);
}

} // namespace

wxString captioned(const wxString& caption, const wxString& text)
{
    wxString trimmed = text;
    while (trimmed.EndsWith("\n"))
        trimmed.RemoveLast();
    return caption + ": " + trimmed;
}

int answerQuestion(Console& console, const wxString& caption, const wxString& question, const QuestionPolicy& policy)
{
    if (policy.accept) {
        console.note(captioned(caption, question));
        console.note("Answered Yes.");
        return wxYES;
    }
    console.error(captioned(caption, question));
    console.error("Answered No: give " + policy.option + " (or --yes) to answer Yes.");
    return wxNO;
}

TerminalView::TerminalView(Console& console, QuestionPolicy questions)
    : console_(console), questions_(std::move(questions))
{
}

void TerminalView::appendLog(const wxString& text)
{
    // Texts without a line end run on into the next one, as in the window's log.
    openLine_ += text;
    size_t end;
    while ((end = openLine_.find('\n')) != wxString::npos) {
        logLine(openLine_.Left(end));
        openLine_.erase(0, end + 1);
    }
}

void TerminalView::clearLog()
{
    finish();
}

void TerminalView::logLine(const wxString& line)
{
    if (isFailureLine(line))
        console_.error(line);
    else if (line.StartsWith("WARNING"))
        console_.warning(line);
    else
        console_.detail(line);
}

void TerminalView::finish()
{
    if (!openLine_.empty())
        logLine(openLine_);
    openLine_.clear();
    console_.endProgress();
}

void TerminalView::setGauge(int value)
{
    console_.progress(value);
}

void TerminalView::showDeviceError(int number)
{
    console_.error(captioned(deviceErrorCaption(number), deviceErrorMessage(number, wxString())));
}

int TerminalView::showMessage(const wxString& message, const wxString& caption, long style)
{
    if (style & wxYES_NO)
        return answerQuestion(console_, caption, message, questions_);
    if (style & (wxICON_ERROR | wxICON_WARNING))
        console_.error(captioned(caption, message));
    else
        console_.note(captioned(caption, message));
    return wxOK;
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
    TerminalView view(console, QuestionPolicy());
    if (!outcome.logText.empty())
        view.appendLog(outcome.logText);
    view.finish();
    if (!outcome.boxCaption.empty())
        console.error(captioned(outcome.boxCaption, outcome.boxMessage));
}
