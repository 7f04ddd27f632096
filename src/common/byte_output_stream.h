#pragma once

#include <cstddef>
#include <string>

#include <wx/stream.h>

// An output stream that collects its bytes in memory, for text built line by line (a
// configuration, a route map) before it is checked or sent. wxMemoryOutputStream grows its
// buffer by exactly each write, so a text written line by line is copied once per line; this
// one grows the way std::string does. Running out of memory fails the write, as a full disk
// fails a file's.
class ByteOutputStream : public wxOutputStream {
public:
    const std::string& bytes() const { return bytes_; }
    wxFileOffset GetLength() const override { return static_cast<wxFileOffset>(bytes_.size()); }

protected:
    std::size_t OnSysWrite(const void* buffer, std::size_t size) override;
    wxFileOffset OnSysTell() const override { return GetLength(); }

private:
    std::string bytes_;
};
