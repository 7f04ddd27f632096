#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <wx/string.h>

// Exit statuses of the vqn4 program: numbers the shell sees, so plain ints (an interrupted run
// ends with 128 + the signal's number besides these).
namespace ExitStatus {
constexpr int success = 0;
constexpr int failure = 1; // the operation failed or a question was refused
constexpr int usage = 2;   // the command line is wrong
} // namespace ExitStatus

// The program's two output streams and their conventions: results on standard output; messages,
// log lines and progress on standard error, filtered by the verbosity. Progress is a bar redrawn
// in place when standard error is a terminal; elsewhere (a log file, a pipe) a "NN%" line at most
// every 10 percent or every second, and the end (100%).
//
// Texts carry what files, packages and routers said, so no control character of theirs reaches
// the terminal raw: messages and text results show them as "\xNN" (line ends and tabs stay), and
// bytes on a standard output that is a terminal likewise (redirected, they go out exactly).
class Console {
public:
    enum class Verbosity { quiet, normal, verbose };

    Console(std::ostream& out, std::ostream& err, bool errIsTerminal, bool outIsTerminal = false);
    // The console of one of several operations side by side (a router of a many-router run),
    // within the console of the whole run: its messages go to the run's standard error, each line
    // led by "LABEL: ", and its progress is a line of its own, led by the label (on a terminal,
    // the run's bars stand one under the other, redrawn in place). It must not outlive the parent.
    Console(Console& parent, const wxString& label);
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    void setVerbosity(Verbosity verbosity) { verbosity_ = verbosity; }
    // The clock progress lines are spaced by, in milliseconds (a steady clock unless a test sets
    // its own).
    void setClock(std::function<long long()> clock) { clock_ = std::move(clock); }
    Verbosity verbosity() const { return verbosity_; }

    // Results on standard output: text as UTF-8, or bytes as they are. False, with a message,
    // when standard output does not take them.
    bool result(const wxString& text);
    bool resultBytes(const std::string& bytes);
    // Messages on standard error, each followed by a line end. Errors are always shown,
    // warnings and notes unless quiet, details only when verbose.
    void error(const wxString& text);
    void warning(const wxString& text);
    void note(const wxString& text);
    void detail(const wxString& text);

    // Progress of an operation, 0 to 100 (values outside are held to it). A value below the last
    // one given is not shown: the gauge of a failed run drops to 0, which says nothing new.
    void progress(int percent);
    // Ends the progress display of an operation; the next one starts from 0. An operation's bar
    // among others stays shown, at its last value, until the whole run's display ends.
    void endProgress();

private:
    // The progress of one operation.
    struct ProgressLine {
        wxString label;
        int shown = -1;   // the last value given in this operation
        int drawn = -1;   // the value its bar shows; -1: no bar
        int printed = -1; // the last value printed as a line
        long long printedAt = 0;
    };

    bool writeResult(const std::string& bytes);
    void message(const wxString& text);
    void showProgress(size_t line, int percent);
    void endLine(size_t line);
    void drawBars();
    void eraseBars();

    Console* root_ = this; // the console that owns the streams and the progress display
    size_t line_ = 0;      // this console's progress line in the root's display
    std::ostream& out_;
    std::ostream& err_;
    bool errIsTerminal_;
    bool outIsTerminal_;
    Verbosity verbosity_ = Verbosity::normal;
    std::function<long long()> clock_;
    // The root's: every operation's line, and how many bars are on the screen.
    std::vector<ProgressLine> lines_;
    size_t barsDrawn_ = 0;
};
