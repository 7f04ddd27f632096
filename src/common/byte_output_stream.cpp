/*
 * Appends each write to a string and reports a failed allocation as a stream write error.
 */
#include "common/byte_output_stream.h"

#include <new>

std::size_t ByteOutputStream::OnSysWrite(const void* buffer, std::size_t size)
{
    try {
        bytes_.append(static_cast<const char*>(buffer), size);
    } catch (const std::bad_alloc&) {
        m_lasterror = wxSTREAM_WRITE_ERROR;
        return 0;
    }
    return size;
}
