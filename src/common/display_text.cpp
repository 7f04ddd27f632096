#include "common/display_text.h"

#include <wx/strconv.h>

namespace {

bool isControl(wxUint32 code)
{
    return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

void appendEscape(wxString& text, wxUint32 code)
{
    text += wxString::Format("\\x%02x", static_cast<unsigned>(code));
}

// The length of the UTF-8 sequence that starts at bytes[at], or 0 when it is not one.
std::size_t utf8Sequence(const std::string& bytes, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    wxUint32 code = 0;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2, code = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, code = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, code = lead & 0x07;
    else
        return 0;
    if (at + length > bytes.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return overlong || surrogate || code > 0x10FFFF ? 0 : length;
}

} // namespace

wxString escapeControls(const wxString& text, bool keepLineEnds)
{
    wxString shown;
    shown.reserve(text.length());
    for (const wxUniChar c : text) {
        const wxUint32 code = c.GetValue();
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
        shown += "\\x";
        shown += digits[byte >> 4];
        shown += digits[byte & 0x0F];
        ++at;
    }
    return shown;
}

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

void keepFileNameBytes()
{
    static wxMBConvUTF8 byteExact(wxMBConvUTF8::MAP_INVALID_UTF8_TO_PUA);
    wxConvFileName = &byteExact;
}

std::string fileNameBytes(const wxString& name)
{
    const wxCharBuffer bytes = name.fn_str();
    return bytes.data() ? std::string(bytes.data(), bytes.length()) : std::string();
}

wxString fileNameString(const std::string& bytes)
{
    return wxString(bytes.data(), *wxConvFileName, bytes.size());
}
