#include "common/line_reader.h"

namespace {
constexpr std::size_t kChunk = 4096;
}

LineReader::LineReader(wxInputStream& input) : input_(input), buffer_(kChunk) {}

bool LineReader::fill()
{
    if (position_ < size_)
        return true;
    if (ended_)
        return false;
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

bool LineReader::atEnd()
{
    return !fill();
}

bool LineReader::readLine(wxString& line)
{
    line.clear();
    if (!fill())
        return false;
    std::string bytes;
    for (;;) {
        const int byte = peekByte();
        if (byte < 0)
            break;
        ++position_;
        if (byte == '\n')
            break;
        if (byte == '\r') {
            if (peekByte() == '\n')
                ++position_;
            break;
        }
        bytes.push_back(static_cast<char>(byte));
    }
    line = bytesToText(bytes.data(), bytes.size());
    return true;
}

wxString bytesToText(const void* data, std::size_t length)
{
    return wxString(static_cast<const char*>(data), wxConvISO8859_1, length);
}

std::string textToBytes(const wxString& text)
{
    std::string bytes;
    bytes.reserve(text.length());
    for (wxUniChar c : text) {
        const wxUint32 code = c.GetValue();
        bytes.push_back(code <= 0xFF ? static_cast<char>(code) : '?');
    }
    return bytes;
}

wxString trimRight(const wxString& text)
{
    size_t end = text.length();
    while (end > 0) {
        const wxUniChar c = text[end - 1];
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\v' && c != '\f')
            break;
        --end;
    }
    return text.Left(end);
}
