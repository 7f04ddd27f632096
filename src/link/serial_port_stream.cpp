#include "link/serial_port_stream.h"

#include "link/serial_port.h"

size_t PortInputStream::OnSysRead(void* buffer, size_t size)
{
    const int got = port_->Read(static_cast<char*>(buffer), size);
    m_lasterror = got < 0 ? wxSTREAM_READ_ERROR : wxSTREAM_NO_ERROR;
    return got < 0 ? 0 : static_cast<size_t>(got);
}

size_t PortOutputStream::OnSysWrite(const void* buffer, size_t size)
{
    const int sent = port_->Write(static_cast<const char*>(buffer), size);
    const size_t written = sent < 0 ? 0 : static_cast<size_t>(sent);
    m_lasterror = written == size ? wxSTREAM_NO_ERROR : wxSTREAM_WRITE_ERROR;
    return written;
}
