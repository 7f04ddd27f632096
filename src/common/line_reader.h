#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <wx/stream.h>
#include <wx/string.h>

// The bounds a LineReader reads within (none by default).
struct LineLimits {
    std::size_t longestLine = static_cast<std::size_t>(-1);                // bytes, without the terminator
    unsigned long long largestTotal = static_cast<unsigned long long>(-1); // bytes, terminators included
};

// Reads text lines from a byte stream. A line ends at CR LF, at LF, or at a CR not followed by
// LF; the terminator is not part of the line. Bytes map one to one onto the characters U+0000 to
// U+00FF, so any file reads back exactly as it was written (no character-set conversion).
//
// Input from outside is read within bounds: a line longer than the longest allowed, or an input
// that goes on past the largest total, ends the reading at once (nothing more is taken from the
// stream) and limit() tells which bound was crossed. Memory stays at one block and one line.
class LineReader {
public:
    using Limits = LineLimits;
    enum class Limit { none, longLine, largeInput };

    explicit LineReader(wxInputStream& input, Limits limits = Limits());

    // Reads the next line; false when the stream has no byte left (or failed) before a line
    // started, or when the line crossed a bound.
    bool readLine(wxString& line);
    // The same, as the line's bytes.
    bool readLineBytes(std::string& line);

    // True when no further byte can be read: the end of the stream, a stream error or a bound
    // crossed.
    bool atEnd();

    // True when the stream reported an error other than reaching its end.
    bool failed() const { return failed_; }
    // The bound that ended the reading, if any.
    Limit limit() const { return limit_; }
    const Limits& limits() const { return limits_; }

private:
    bool fill();
    int peekByte();
    bool take(std::size_t count);

    wxInputStream& input_;
    Limits limits_;
    std::vector<unsigned char> buffer_;
    std::size_t position_ = 0;
    std::size_t size_ = 0;
    unsigned long long consumed_ = 0;
    bool ended_ = false;
    bool failed_ = false;
    Limit limit_ = Limit::none;
};

// Converts between the one-byte text of files and the device and toolkit strings.
wxString bytesToText(const void* data, std::size_t length);
inline wxString bytesToText(const std::string& bytes)
{
    return bytesToText(bytes.data(), bytes.size());
}
// The same into an existing string, whose room is used again.
void assignBytes(wxString& text, const void* data, std::size_t length);
std::string textToBytes(const wxString& text);
void appendBytes(std::string& bytes, const wxString& text);
// Writes the text's text.length() bytes at `out`, which has room for them; returns their end.
char* copyBytes(const wxString& text, char* out);

// Removes trailing blanks, tabs, CR and LF (what the files call trailing white space).
wxString trimRight(const wxString& text);
void trimRightBytes(std::string& bytes);
