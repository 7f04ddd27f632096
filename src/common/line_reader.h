#pragma once

#include <cstddef>
#include <vector>

#include <wx/stream.h>
#include <wx/string.h>

// Reads text lines from a byte stream. A line ends at CR LF, at LF, or at a CR not followed by
// LF; the terminator is not part of the line. Bytes map one to one onto the characters U+0000 to
// U+00FF, so any file reads back exactly as it was written (no character-set conversion).
class LineReader {
public:
    explicit LineReader(wxInputStream& input);

    // Reads the next line; false when the stream has no byte left (or failed) before a line
    // started.
    bool readLine(wxString& line);

    // True when no further byte can be read: the end of the stream, or a stream error.
    bool atEnd();

    // True when the stream reported an error other than reaching its end.
    bool failed() const { return failed_; }

private:
    bool fill();
    int peekByte();

    wxInputStream& input_;
    std::vector<unsigned char> buffer_;
    std::size_t position_ = 0;
    std::size_t size_ = 0;
    bool ended_ = false;
    bool failed_ = false;
};

// Converts between the one-byte text of files and the device and toolkit strings.
wxString bytesToText(const void* data, std::size_t length);
std::string textToBytes(const wxString& text);

// Removes trailing blanks, tabs, CR and LF (what the files call trailing white space).
wxString trimRight(const wxString& text);
