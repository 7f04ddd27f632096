/*
 * Adapts a byte device to wx streams, turning its counts and negative codes into stream errors and
 * keeping the failure's reason in failure_, which later successful calls leave in place.
 */
#include "link/serial_port_stream.h"

#include "link/serial_port.h"

namespace {

// The port's own account of a failure, or the bare result when it keeps none.
IoFailure failureOf(const ByteDevice& port, int result)
{
    const IoFailure told = port.lastFailure();
    // A short write has a non-negative count and so no code of its own: 3 of 10 bytes sent becomes
    // ioError.
    return told.failed() ? told : IoFailure{result < 0 ? ioResultOf(result) : IoResult::ioError, 0};
}

} // namespace

size_t PortInputStream::OnSysRead(void* buffer, size_t size)
{
    const int got = port_->read(static_cast<char*>(buffer), size);
    // Zero bytes is no error, just a quiet line.
    m_lasterror = got < 0 ? wxSTREAM_READ_ERROR : wxSTREAM_NO_ERROR;
    if (got < 0)
        failure_ = failureOf(*port_, got);
    return got < 0 ? 0 : static_cast<size_t>(got);
}

size_t PortOutputStream::OnSysWrite(const void* buffer, size_t size)
{
    const int sent = port_->write(static_cast<const char*>(buffer), size);
    const size_t written = sent < 0 ? 0 : static_cast<size_t>(sent);
    m_lasterror = written == size ? wxSTREAM_NO_ERROR : wxSTREAM_WRITE_ERROR;
    if (written != size)
        failure_ = failureOf(*port_, sent);
    return written;
}
