#pragma once

#include <wx/stream.h>

class ByteDevice;

// Toolkit streams over a port, so that filters (SLIP) can be layered over it like over any other
// stream. Neither owns the port, opens it or closes it. Seeking and position queries are not
// supported.

// Reads never wait and never report end of stream: a read with nothing waiting delivers 0 bytes
// and leaves the state at wxSTREAM_NO_ERROR. A port error delivers 0 bytes as well and is
// recorded as wxSTREAM_READ_ERROR until the next read.
class PortInputStream : public wxInputStream {
public:
    explicit PortInputStream(ByteDevice* port) : port_(port) {}

    wxFileOffset SeekI(wxFileOffset, wxSeekMode = wxFromStart) override { return wxInvalidOffset; }
    wxFileOffset TellI() const override { return wxInvalidOffset; }

protected:
    size_t OnSysRead(void* buffer, size_t size) override;

private:
    ByteDevice* port_;
};

// Writes wait until the port has sent the bytes (within the port's deadline). The state is
// wxSTREAM_NO_ERROR when every byte went and wxSTREAM_WRITE_ERROR otherwise.
class PortOutputStream : public wxOutputStream {
public:
    explicit PortOutputStream(ByteDevice* port) : port_(port) {}

    wxFileOffset SeekO(wxFileOffset, wxSeekMode = wxFromStart) override { return wxInvalidOffset; }
    wxFileOffset TellO() const override { return wxInvalidOffset; }

protected:
    size_t OnSysWrite(const void* buffer, size_t size) override;

private:
    ByteDevice* port_;
};
