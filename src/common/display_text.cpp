/*
 * Makes text and raw bytes showable by writing control characters and broken UTF-8 as \x escapes,
 * and converts between UTF-8 and UTF-16. utf8Sequence is the one judge of what counts as a
 * sequence; the byte loops advance by the length it returns, or by a single byte when it returns
 * 0, so they always move on and pick up again after damage.
 */
#include "common/display_text.h"

namespace {

bool isControl(wxUint32 code)
{
    return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

void appendEscape(wxString& text, wxUint32 code)
{
    text += wxString::Format("\\x%02x", static_cast<unsigned>(code));
}

constexpr wxUint32 kReplacement = 0xFFFD;

bool isSurrogate(wxUint32 code)
{
    return code >= 0xD800 && code <= 0xDFFF;
}

// The length of the UTF-8 sequence that starts at bytes[at], or 0 when it is not one; *code is
// the character's number. With surrogates, the three bytes of a surrogate's number count too.
std::size_t utf8Sequence(const std::string& bytes, std::size_t at, wxUint32* code = nullptr, bool surrogates = false)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    wxUint32 value = 0;
    // The lead byte sets the length. C0 and C1 could only start overlong forms, and F5 upwards
    // only numbers above 10FFFF, so they are refused here.
    if (lead < 0x80)
        length = 1, value = lead;
    else if (lead >= 0xC2 && lead <= 0xDF)
        length = 2, value = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, value = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, value = lead & 0x07;
    else
        return 0;
    if (at + length > bytes.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (byte(at + i) & 0x3F);
    }
    // E0 80 80 decodes to 0, which needs one byte, and is refused as overlong. Two-byte forms need
    // no such check, since their lead starts at C2.
    const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
    if (overlong || (isSurrogate(value) && !surrogates) || value > 0x10FFFF)
        return 0;
    if (code)
        *code = value;
    return length;
}

void appendUtf8(std::string& bytes, wxUint32 code)
{
    // For 20AC the length is 3: the lead is E0 | 2 = E2, then shifts 6 and 0 give 82 and AC. A
    // lone surrogate is written as three bytes in the same way.
    if (code < 0x80) {
        bytes += static_cast<char>(code);
        return;
    }
    const int length = code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    static const unsigned char leads[] = {0, 0, 0xC0, 0xE0, 0xF0};
    bytes += static_cast<char>(leads[length] | (code >> (6 * (length - 1))));
    for (int shift = 6 * (length - 2); shift >= 0; shift -= 6)
        bytes += static_cast<char>(0x80 | ((code >> shift) & 0x3F));
}

} // namespace

wxString escapeControls(const wxString& text, bool keepLineEnds)
{
    wxString shown;
    shown.reserve(text.length());
    for (const wxUniChar c : text) {
        const wxUint32 code = c.GetValue();
        // A carriage return is escaped even with keepLineEnds, unlike in escapeControlBytes, which
        // keeps one that stands before a line feed.
        if (isControl(code) && !(keepLineEnds && (code == '\n' || code == '\t')))
            appendEscape(shown, code);
        else
            shown += c;
    }
    return shown;
}

std::string escapeControlBytes(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string shown;
    shown.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        std::size_t length = utf8Sequence(bytes, at);
        // C1 controls as UTF-8 (U+0080 to U+009F) are escaped like the bytes that are no UTF-8.
        if (length == 2 && byte == 0xC2 && static_cast<unsigned char>(bytes[at + 1]) <= 0x9F)
            length = 0;
        const bool lineEnd = byte == '\n' || byte == '\t' ||
                             (byte == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n');
        if (length > 1 || (length == 1 && ((byte >= 0x20 && byte != 0x7F) || lineEnd))) {
            shown.append(bytes, at, length);
            at += length;
            continue;
        }
        // Only one byte is escaped before looking again: C2 85 becomes \xc2, then 85, which cannot
        // start a sequence, becomes \x85.
        shown += "\\x";
        shown += digits[byte >> 4];
        shown += digits[byte & 0x0F];
        ++at;
    }
    return shown;
}

// Line ends and tabs are escaped too, so a name stays on one line. The text is for showing only:
// the stray byte 85 and the character U+0085 both come out as \x85.
wxString fileNameText(const std::string& bytes)
{
    wxString text;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = utf8Sequence(bytes, at);
        if (length == 0) {
            appendEscape(text, static_cast<unsigned char>(bytes[at]));
            ++at;
            continue;
        }
        const wxString character = wxString::FromUTF8(bytes.data() + at, length);
        text += escapeControls(character, false);
        at += length;
    }
    return text;
}

std::string utf8FromUtf16(const std::u16string& units)
{
    std::string bytes;
    bytes.reserve(units.size());
    for (std::size_t at = 0; at < units.size(); ++at) {
        wxUint32 code = units[at];
        // D83D DE00 gives 10000 + (3D << 10) + 200 = 1F600, and ++at skips the second half. A
        // surrogate without its partner goes through as its own number.
        const bool pair = code >= 0xD800 && code <= 0xDBFF && at + 1 < units.size() && units[at + 1] >= 0xDC00 &&
                          units[at + 1] <= 0xDFFF;
        if (pair)
            code = 0x10000 + ((code - 0xD800) << 10) + (units[++at] - 0xDC00);
        appendUtf8(bytes, code);
    }
    return bytes;
}

std::u16string utf16FromUtf8(const std::string& bytes)
{
    std::u16string units;
    units.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        // utf8Sequence writes code only on success, so each byte that fits no sequence becomes one
        // replacement character. Surrogates are let in so that a lone one written by utf8FromUtf16
        // comes back unchanged.
        wxUint32 code = kReplacement;
        const std::size_t length = utf8Sequence(bytes, at, &code, true);
        at += length == 0 ? 1 : length;
        if (code >= 0x10000) {
            units += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            units += static_cast<char16_t>(code);
        }
    }
    return units;
}
