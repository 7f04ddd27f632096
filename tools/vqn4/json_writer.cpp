/*
 * Builds a JSON text piece by piece in one string. Keys, values and opening brackets pass through
 * beforeValue, which writes the comma, line break and indent that are due. empty_ has one entry
 * per open level: their number gives the indent, and the last one tells whether a comma is needed.
 * Callers keep the order themselves, with a key before each value in an object and a closing call
 * for each opening one.
 */
#include "vqn4/json_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

std::string jsonString(const wxString& text)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    std::string quoted = "\"";
    for (size_t i = 0; i < utf8.length(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(utf8.data()[i]);
        switch (byte) {
        case '"':
            quoted += "\\\"";
            break;
        case '\\':
            quoted += "\\\\";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\r':
            quoted += "\\r";
            break;
        case '\t':
            quoted += "\\t";
            break;
        default:
            if (byte < 0x20 || byte == 0x7F) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
                quoted += escaped;
            } else {
                quoted += static_cast<char>(byte);
            }
        }
    }
    return quoted + "\"";
}

void JsonWriter::newLine()
{
    text_ += '\n';
    text_.append(2 * empty_.size(), ' ');
}

void JsonWriter::beforeValue()
{
    // The comma and line break were written before the key, so its value follows on the same line.
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!empty_.empty()) {
        if (!empty_.back())
            text_ += ',';
        empty_.back() = false;
        newLine();
    }
}

void JsonWriter::open(char bracket)
{
    beforeValue();
    text_ += bracket;
    empty_.push_back(true);
}

void JsonWriter::close(char bracket)
{
    // Read before the level is removed. An empty level closes on the line it opened on, as {} or
    // [].
    const bool wasEmpty = empty_.empty() || empty_.back();
    if (!empty_.empty())
        empty_.pop_back();
    if (!wasEmpty)
        newLine();
    text_ += bracket;
}

JsonWriter& JsonWriter::beginObject()
{
    open('{');
    return *this;
}

JsonWriter& JsonWriter::endObject()
{
    close('}');
    return *this;
}

JsonWriter& JsonWriter::beginArray()
{
    open('[');
    return *this;
}

JsonWriter& JsonWriter::endArray()
{
    close(']');
    return *this;
}

JsonWriter& JsonWriter::key(const char* name)
{
    beforeValue();
    text_ += jsonString(wxString::FromUTF8(name)) + ": ";
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::value(const wxString& text)
{
    beforeValue();
    text_ += jsonString(text);
    return *this;
}

JsonWriter& JsonWriter::value(long long number)
{
    beforeValue();
    text_ += std::to_string(number);
    return *this;
}

JsonWriter& JsonWriter::value(double number, int decimals)
{
    beforeValue();
    // Not through the locale: a decimal comma would not be JSON. Room for the largest double's
    // 309 digits and the decimals (at most 16).
    char text[330];
    // JSON has no form for infinity or NaN, so they are written as 0.
    const double shown = std::isfinite(number) ? number : 0.0;
    const auto written =
        std::to_chars(text, text + sizeof text, shown, std::chars_format::fixed, std::clamp(decimals, 0, 16));
    text_.append(text, written.ec == std::errc() ? written.ptr : text);
    return *this;
}

JsonWriter& JsonWriter::value(bool flag)
{
    beforeValue();
    text_ += flag ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::null()
{
    beforeValue();
    text_ += "null";
    return *this;
}

std::string JsonWriter::text() const
{
    // The line end is added only when every level is closed; an unfinished document comes back as
    // it is.
    return empty_.empty() && !text_.empty() ? text_ + "\n" : text_;
}
