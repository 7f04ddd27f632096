#pragma once

#include <wx/stream.h>

#include "link/io_result.h"

class ByteDevice;

// Toolkit streams over a port, so that filters (SLIP) can be layered over it like over any other
// stream. Neither owns the port, opens it or closes it. Seeking and position queries are not
// supported.

// Reads never wait and never report end of stream: a read with nothing waiting delivers 0 bytes
// and leaves the state at wxSTREAM_NO_ERROR. A port error delivers 0 bytes as well and is
// recorded as wxSTREAM_READ_ERROR until the next read, and kept as failure() until cleared.
class PortInputStream : public wxInputStream {
public:
    explicit PortInputStream(ByteDevice* port) : port_(port) {}

    // The last port failure since clearFailure(), with the system's reason.
    const IoFailure& failure() const { return failure_; }
    void clearFailure() { failure_ = IoFailure(); }

    wxFileOffset SeekI(wxFileOffset, wxSeekMode = wxFromStart) override { return wxInvalidOffset; }
    wxFileOffset TellI() const override { return wxInvalidOffset; }

protected:
    size_t OnSysRead(void* buffer, size_t size) override;

private:
    ByteDevice* port_;
    IoFailure failure_;
};

// Writes wait until the port has sent the bytes (within the port's deadline). The state is
// wxSTREAM_NO_ERROR when every byte went and wxSTREAM_WRITE_ERROR otherwise; the port's reason
// for a short write is kept as failure() until cleared.
class PortOutputStream : public wxOutputStream {
public:
    explicit PortOutputStream(ByteDevice* port) : port_(port) {}

    const IoFailure& failure() const { return failure_; }
    void clearFailure() { failure_ = IoFailure(); }

    wxFileOffset SeekO(wxFileOffset, wxSeekMode = wxFromStart) override { return wxInvalidOffset; }
    wxFileOffset TellO() const override { return wxInvalidOffset; }

protected:
    size_t OnSysWrite(const void* buffer, size_t size) override;

private:
    ByteDevice* port_;
    IoFailure failure_;
};
