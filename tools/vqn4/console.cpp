#include "vqn4/console.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "common/display_text.h"

namespace {

constexpr int kBarWidth = 40;
// The bars of several operations at once, each after its label (at most this long).
constexpr int kLabelledBarWidth = 20;
constexpr size_t kLabelWidth = 32;
// Progress lines off a terminal: one per this many percent, or after this long.
constexpr int kLineStepPercent = 10;
constexpr long long kLineStepMs = 1000;

long long steadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void writeUtf8(std::ostream& stream, const wxString& text)
{
    const wxString shown = escapeControls(text);
    const wxScopedCharBuffer bytes = shown.utf8_str();
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.length()));
}

} // namespace

Console::Console(std::ostream& out, std::ostream& err, bool errIsTerminal, bool outIsTerminal)
    : out_(out), err_(err), errIsTerminal_(errIsTerminal), outIsTerminal_(outIsTerminal), clock_(steadyMilliseconds),
      lines_(1)
{
}

Console::Console(Console& parent, const wxString& label)
    : root_(parent.root_), out_(parent.out_), err_(parent.err_), errIsTerminal_(parent.errIsTerminal_),
      outIsTerminal_(parent.outIsTerminal_), verbosity_(parent.verbosity_), clock_(parent.clock_)
{
    root_->lines_.emplace_back();
    root_->lines_.back().label = label;
    line_ = root_->lines_.size() - 1;
}

Console::~Console()
{
    if (root_ == this)
        endProgress();
}

bool Console::result(const wxString& text)
{
    const wxString shown = escapeControls(text);
    const wxScopedCharBuffer bytes = shown.utf8_str();
    return writeResult(std::string(bytes.data(), bytes.length()));
}

bool Console::resultBytes(const std::string& bytes)
{
    return writeResult(outIsTerminal_ ? escapeControlBytes(bytes) : bytes);
}

bool Console::writeResult(const std::string& bytes)
{
    out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out_.flush();
    if (out_.good())
        return true;
    error("vqn4: standard output does not take the result");
    return false;
}

void Console::error(const wxString& text)
{
    message(text);
}

void Console::warning(const wxString& text)
{
    if (verbosity_ != Verbosity::quiet)
        message(text);
}

void Console::note(const wxString& text)
{
    if (verbosity_ != Verbosity::quiet)
        message(text);
}

void Console::detail(const wxString& text)
{
    if (verbosity_ == Verbosity::verbose)
        message(text);
}

// A message goes on its own line; bars being drawn are taken away first and drawn again below.
void Console::message(const wxString& text)
{
    if (root_ != this) {
        const wxString lead = root_->lines_[line_].label + ": ";
        wxString labelled = text;
        labelled.Replace("\n", "\n" + lead);
        root_->message(lead + labelled);
        return;
    }
    const bool redraw = barsDrawn_ > 0;
    eraseBars();
    writeUtf8(err_, text);
    err_ << '\n';
    if (redraw)
        drawBars();
    err_.flush();
}

void Console::progress(int percent)
{
    if (verbosity_ != Verbosity::quiet)
        root_->showProgress(line_, std::clamp(percent, 0, 100));
}

void Console::showProgress(size_t index, int percent)
{
    ProgressLine& line = lines_[index];
    if (percent <= line.shown)
        return;
    line.shown = percent;
    if (errIsTerminal_) {
        line.drawn = percent;
        drawBars();
        err_.flush();
        return;
    }
    // A write's 78 small steps would make 78 lines of a log: only the first, the end, and a line
    // every 10 percent or every second are kept.
    const long long now = clock_();
    const bool due = line.printed < 0 || percent == 100 || percent - line.printed >= kLineStepPercent ||
                     now - line.printedAt >= kLineStepMs;
    if (!due)
        return;
    line.printed = percent;
    line.printedAt = now;
    if (!line.label.empty())
        writeUtf8(err_, line.label + ": ");
    err_ << percent << "%\n";
    err_.flush();
}

void Console::endProgress()
{
    if (root_ != this) {
        root_->endLine(line_);
        return;
    }
    if (barsDrawn_ > 0)
        err_ << '\n';
    barsDrawn_ = 0;
    for (ProgressLine& line : lines_)
        line.shown = line.drawn = line.printed = -1;
    err_.flush();
}

void Console::endLine(size_t index)
{
    lines_[index].shown = -1;
    lines_[index].printed = -1;
}

// Each bar is redrawn in place: the cursor goes back to the first one, and every bar is written
// over the last (labels padded to one width, so that each line covers the one below it).
void Console::drawBars()
{
    size_t labelWidth = 0;
    for (const ProgressLine& line : lines_)
        labelWidth = std::max(labelWidth, std::min(line.label.length(), kLabelWidth));
    if (barsDrawn_ > 1)
        err_ << "\r\033[" << barsDrawn_ - 1 << 'A';
    size_t drawn = 0;
    for (const ProgressLine& line : lines_) {
        if (line.drawn < 0)
            continue;
        err_ << (drawn++ == 0 ? "\r" : "\n");
        const int width = line.label.empty() ? kBarWidth : kLabelledBarWidth;
        if (!line.label.empty()) {
            // A long device path keeps its end, which tells the ports apart.
            wxString label = line.label.length() > kLabelWidth ? "..." + line.label.Right(kLabelWidth - 3)
                                                                 : line.label;
            label.Pad(labelWidth - label.length());
            writeUtf8(err_, label + " ");
        }
        const int filled = line.drawn * width / 100;
        err_ << '[' << std::string(filled, '#') << std::string(width - filled, '-') << "] ";
        err_.width(3);
        err_ << line.drawn << '%';
    }
    barsDrawn_ = drawn;
}

void Console::eraseBars()
{
    if (barsDrawn_ > 1)
        err_ << "\r\033[" << barsDrawn_ - 1 << "A\033[J";
    else if (barsDrawn_ == 1)
        err_ << "\r\033[K";
    barsDrawn_ = 0;
}
