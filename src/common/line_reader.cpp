#include "common/line_reader.h"

#include <algorithm>

namespace {

constexpr std::size_t kChunk = 4096;

// A block, or less for an input that says it is shorter: the block is cleared when it is made,
// and most configurations are read from memory. An input that goes on past what it said gets the
// whole block from its second read on (fill).
std::size_t blockFor(const wxInputStream& input)
{
    const wxFileOffset length = input.GetLength();
    return length >= 0 && static_cast<unsigned long long>(length) < kChunk
               ? static_cast<std::size_t>(length) + 1
               : kChunk;
}

bool isTrailingBlank(wxUint32 c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

} // namespace

LineReader::LineReader(wxInputStream& input, Limits limits)
    : input_(input), limits_(limits), buffer_(blockFor(input))
{
}

bool LineReader::fill()
{
    if (limit_ != Limit::none)
        return false;
    if (position_ < size_)
        return true;
    if (ended_)
        return false;
    if (size_ == buffer_.size() && buffer_.size() < kChunk)
        buffer_.resize(kChunk);
    input_.Read(buffer_.data(), buffer_.size());
    size_ = input_.LastRead();
    position_ = 0;
    if (size_ == 0) {
        ended_ = true;
        const wxStreamError error = input_.GetLastError();
        failed_ = error != wxSTREAM_NO_ERROR && error != wxSTREAM_EOF;
        return false;
    }
    return true;
}

int LineReader::peekByte()
{
    return fill() ? buffer_[position_] : -1;
}

// Counts bytes taken against the largest total; false once it is crossed.
bool LineReader::take(std::size_t count)
{
    position_ += count;
    consumed_ += count;
    if (consumed_ <= limits_.largestTotal)
        return true;
    limit_ = Limit::largeInput;
    return false;
}

bool LineReader::atEnd()
{
    return !fill();
}

bool LineReader::readLineBytes(std::string& line)
{
    line.clear();
    if (!fill())
        return false;
    for (;;) {
        if (!fill())
            return limit_ == Limit::none;
        // The bytes up to the next terminator in the block, in one step.
        const unsigned char* begin = buffer_.data() + position_;
        const unsigned char* end = buffer_.data() + size_;
        const unsigned char* stop = std::find_if(begin, end, [](unsigned char c) { return c == '\n' || c == '\r'; });
        const std::size_t count = static_cast<std::size_t>(stop - begin);
        if (count > limits_.longestLine - line.size()) {
            limit_ = Limit::longLine;
            return false;
        }
        line.append(reinterpret_cast<const char*>(begin), count);
        if (!take(count))
            return false;
        if (stop == end)
            continue;
        const bool carriageReturn = *stop == '\r';
        if (!take(1))
            return false;
        if (carriageReturn && peekByte() == '\n' && !take(1))
            return false;
        return limit_ == Limit::none;
    }
}

bool LineReader::readLine(wxString& line)
{
    std::string bytes;
    const bool read = readLineBytes(bytes);
    line = read ? bytesToText(bytes.data(), bytes.size()) : wxString();
    return read;
}

wxString bytesToText(const void* data, std::size_t length)
{
    wxString text;
    assignBytes(text, data, length);
    return text;
}

void assignBytes(wxString& text, const void* data, std::size_t length)
{
    // Byte n is character n, so the characters are made directly: the toolkit's converter
    // measures the text and converts it in two passes, with buffers of its own.
    const auto* bytes = static_cast<const unsigned char*>(data);
    text.clear();
    text.reserve(length);
    for (std::size_t i = 0; i < length; ++i)
        text.append(1, static_cast<wchar_t>(bytes[i]));
}

std::string textToBytes(const wxString& text)
{
    std::string bytes;
    bytes.reserve(text.length());
    appendBytes(bytes, text);
    return bytes;
}

void appendBytes(std::string& bytes, const wxString& text)
{
    const std::size_t start = bytes.size();
    bytes.resize(start + text.length());
    copyBytes(text, &bytes[start]);
}

char* copyBytes(const wxString& text, char* out)
{
    const wchar_t* characters = text.wc_str();
    const std::size_t length = text.length();
    for (std::size_t i = 0; i < length; ++i) {
        const auto code = static_cast<wxUint32>(characters[i]);
        *out++ = code <= 0xFF ? static_cast<char>(code) : '?';
    }
    return out;
}

wxString trimRight(const wxString& text)
{
    size_t end = text.length();
    while (end > 0 && isTrailingBlank(text[end - 1].GetValue()))
        --end;
    return text.Left(end);
}

void trimRightBytes(std::string& bytes)
{
    std::size_t end = bytes.size();
    while (end > 0 && isTrailingBlank(static_cast<unsigned char>(bytes[end - 1])))
        --end;
    bytes.resize(end);
}
