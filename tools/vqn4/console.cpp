#include "console.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "common/display_text.h"

namespace {

constexpr int kBarWidth = 40;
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
    : out_(out), err_(err), errIsTerminal_(errIsTerminal), outIsTerminal_(outIsTerminal), clock_(steadyMilliseconds)
{
}

Console::~Console()
{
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
    if (verbosity_ != quiet)
        message(text);
}

void Console::note(const wxString& text)
{
    if (verbosity_ != quiet)
        message(text);
}

void Console::detail(const wxString& text)
{
    if (verbosity_ == verbose)
        message(text);
}

// A message goes on its own line; a bar being drawn is taken away first and drawn again below.
void Console::message(const wxString& text)
{
    const bool redraw = barDrawn_;
    eraseBar();
    writeUtf8(err_, text);
    err_ << '\n';
    if (redraw)
        drawBar();
    err_.flush();
}

void Console::progress(int percent)
{
    percent = std::clamp(percent, 0, 100);
    if (verbosity_ == quiet || percent <= shownPercent_)
        return;
    shownPercent_ = percent;
    if (errIsTerminal_) {
        drawBar();
        err_.flush();
        return;
    }
    // A write's 78 small steps would make 78 lines of a log: only the first, the end, and a line
    // every 10 percent or every second are kept.
    const long long now = clock_();
    const bool due = printedPercent_ < 0 || percent == 100 || percent - printedPercent_ >= kLineStepPercent ||
                     now - printedAt_ >= kLineStepMs;
    if (!due)
        return;
    printedPercent_ = percent;
    printedAt_ = now;
    err_ << percent << "%\n";
    err_.flush();
}

void Console::endProgress()
{
    if (barDrawn_)
        err_ << '\n';
    barDrawn_ = false;
    shownPercent_ = -1;
    printedPercent_ = -1;
    err_.flush();
}

void Console::drawBar()
{
    const int filled = shownPercent_ * kBarWidth / 100;
    err_ << "\r[" << std::string(filled, '#') << std::string(kBarWidth - filled, '-') << "] ";
    err_.width(3);
    err_ << shownPercent_ << '%';
    barDrawn_ = true;
}

void Console::eraseBar()
{
    if (barDrawn_)
        err_ << "\r\033[K";
    barDrawn_ = false;
}
