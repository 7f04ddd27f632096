/*
 * Makes port names fit to show, lists the paths of the scanned ports and orders names by the
 * numbers in them. The functions keep no state between calls; the scan itself is done by
 * scanSerialPorts().
 */
#include "link/port_discovery.h"

wxString printableName(const std::string& bytes, std::size_t maxChars)
{
    wxString text = wxString::FromUTF8(bytes.data(), bytes.size());
    // FromUTF8() gives an empty string for bytes that are not valid UTF-8. The lone byte 0xE9 then
    // becomes "é" as Latin-1, where each byte maps to a character.
    if (text.empty() && !bytes.empty())
        text = wxString(bytes.data(), wxConvISO8859_1, bytes.size());
    wxString shown;
    for (wxUniChar c : text) {
        // Counts the characters kept, not those dropped; trimming afterwards may shorten the
        // result further.
        if (shown.length() >= maxChars)
            break;
        const wxUint32 code = c.GetValue();
        if (code >= 0x20 && code != 0x7F && !(code >= 0x80 && code < 0xA0))
            shown += c;
    }
    return shown.Trim(true).Trim(false);
}

wxString portLabel(const SerialPortEntry& entry)
{
    return entry.description.empty() ? entry.path
                                     : entry.path + wxString::FromUTF8(" — ") + entry.description;
}

wxArrayString listSystemSerialPorts()
{
    wxArrayString paths;
    for (const SerialPortEntry& port : scanSerialPorts())
        paths.Add(port.path);
    return paths;
}

namespace {

bool isDigit(wxUniChar c)
{
    return c >= '0' && c <= '9';
}

} // namespace

bool naturalLess(const wxString& a, const wxString& b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.length() && j < b.length()) {
        if (!isDigit(a[i]) || !isDigit(b[j])) {
            if (a[i] != b[j])
                return a[i] < b[j];
            ++i;
            ++j;
            continue;
        }
        // Two runs of digits: without their leading zeros, the longer is the larger number, and of
        // two as long the first differing digit decides.
        std::size_t endA = i;
        std::size_t endB = j;
        while (endA < a.length() && isDigit(a[endA]))
            ++endA;
        while (endB < b.length() && isDigit(b[endB]))
            ++endB;
        // The last digit is kept, so "000" compares as "0" and not as an empty run.
        while (i + 1 < endA && a[i] == '0')
            ++i;
        while (j + 1 < endB && b[j] == '0')
            ++j;
        // "COM9" against "COM10": runs of 1 and 2 digits, so "COM9" comes first.
        if (endA - i != endB - j)
            return endA - i < endB - j;
        for (; i < endA; ++i, ++j) {
            if (a[i] != b[j])
                return a[i] < b[j];
        }
        j = endB;
    }
    if (i < a.length() || j < b.length())
        return j < b.length(); // the shorter, which the longer begins with, comes first
    // Reached when both names end together, as "a01" and "a1" do; the plain comparison puts "a01"
    // first, so different names never count as equal in a sort.
    return a.compare(b) < 0;
}
