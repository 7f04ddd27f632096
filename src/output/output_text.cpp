/*
 * Builds the text of generated router files and compares such a text with the one a router holds.
 * Lines are collected as bytes with CR LF ends and written out in one go. The comparison walks
 * both texts line by line and ignores a differing generation date, which would otherwise make
 * every newly generated file look changed.
 */
#include "output/output_text.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "common/line_reader.h"

const char kGeneratedOnText[] = "This file was automatically generated on ";

namespace {

// The line of text that starts at `at`, with its line end; empty past the end.
std::string_view lineAt(std::string_view text, size_t at)
{
    if (at >= text.size())
        return {};
    const size_t end = text.find('\n', at);
    // The line feed stays in the result, so its size is the step to the next line and only a
    // position past the end gives an empty view.
    return text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at + 1);
}

// Two date lines: the same up to and including the words before the date.
bool sameUpToDate(std::string_view a, std::string_view b)
{
    const size_t words = a.find(kGeneratedOnText);
    if (words == std::string_view::npos)
        return false;
    const size_t length = words + std::string_view(kGeneratedOnText).size();
    // Whatever follows the words is ignored, the line end included.
    return a.substr(0, length) == b.substr(0, length);
}

// A line of a router's file as text to show: without its line end, 8-bit as the router keeps
// it, and no longer than anyone reads.
wxString shownLine(std::string_view line)
{
    constexpr size_t kShownBytes = 200;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    const bool cut = line.size() > kShownBytes;
    line = line.substr(0, kShownBytes);
    // Latin-1 maps each byte to one character, so the cut at 200 bytes cannot split one.
    wxString text(line.data(), wxConvISO8859_1, line.size());
    return cut ? text + "..." : text;
}

} // namespace

wxString formatGenerationDate(const wxDateTime& when)
{
    static const char* const kWeekDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // An invalid date falls back to the current time. The names come from fixed tables, so the
    // text does not vary with the locale.
    wxDateTime::Tm local = (when.IsValid() ? when : wxDateTime::Now()).GetTm();
    return wxString::Format("%s %s %2d %02d:%02d:%02d %04d", kWeekDays[local.GetWeekDay()],
                            kMonths[local.mon], local.mday, local.hour, local.min, local.sec,
                            local.year);
}

wxString decimalText(int number)
{
    return bytesToText(std::to_string(number));
}

wxString hexText(unsigned number)
{
    // Ample room: a 32-bit number needs at most 8 digits. There is no "0x" prefix, so 1016 gives
    // "3f8".
    char digits[16];
    const int length = std::snprintf(digits, sizeof digits, "%x", number);
    return bytesToText(digits, static_cast<std::size_t>(length));
}

void DeviceTextLines::add(const wxString& line)
{
    appendBytes(bytes_, line);
    bytes_ += "\r\n";
}

void DeviceTextLines::add(const char* line)
{
    bytes_ += line;
    bytes_ += "\r\n";
}

bool DeviceTextLines::writeTo(wxOutputStream& output) const
{
    output.Write(bytes_.data(), bytes_.size());
    // A short write counts as failure even if the stream still reports itself good.
    return output.IsOk() && output.LastWrite() == bytes_.size();
}

std::optional<LineDifference> firstDifference(const std::string& generated, const std::string& held)
{
    size_t a = 0;
    size_t b = 0;
    for (int line = 1; a < generated.size() || b < held.size(); ++line) {
        const std::string_view mine = lineAt(generated, a);
        const std::string_view theirs = lineAt(held, b);
        // Line ends count: "x\r\n" and "x\n" differ, although both are shown as "x".
        if (mine != theirs && !sameUpToDate(mine, theirs))
            return LineDifference{line, shownLine(mine), shownLine(theirs), mine.empty(), theirs.empty()};
        // Each side advances by its own length, since matching date lines may differ in size.
        a += mine.size();
        b += theirs.size();
    }
    return std::nullopt;
}
