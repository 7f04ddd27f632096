#pragma once

#include <optional>
#include <string>

#include <wx/datetime.h>
#include <wx/stream.h>
#include <wx/string.h>

// The date line of the generated device files: the classic 24-character calendar-time text in
// the local time of this computer, English names whatever the locale, e.g.
// "Mon Dec 14 10:25:56 2026". An invalid time stands for now.
wxString formatGenerationDate(const wxDateTime& when);

// Numbers as "%d" and "%x" write them, without the toolkit's formatting, which costs a buffer of
// a thousand characters each time.
wxString decimalText(int number);
wxString hexText(unsigned number);

// The date line's words before the date, after the file's comment mark.
extern const char kGeneratedOnText[];

// Where a file a router holds first differs from the one generated for it: the line (counted
// from 1) and both lines as text, without their line end; a line past the end of its file is
// empty with `ended` set.
struct LineDifference {
    int line = 0;
    wxString generated;
    wxString held;
    bool generatedEnded = false;
    bool heldEnded = false;
};

// Compares byte for byte, but the generation-date lines are compared only up to their date: a
// file written at another time is the same file. Nothing when they are the same.
std::optional<LineDifference> firstDifference(const std::string& generated, const std::string& held);

// Collects the lines of a device file as one-byte text, each ended with CR LF as the router
// expects, and hands them to a stream in one write.
class DeviceTextLines {
public:
    void add(const wxString& line = wxString());
    // A line of the program's own, taken as it is: the toolkit's string would convert it twice.
    void add(const char* line);
    const std::string& bytes() const { return bytes_; }
    // True when the stream took every byte.
    bool writeTo(wxOutputStream& output) const;

private:
    std::string bytes_;
};
