/*
 * Gathers small writes in a 64 KiB buffer and passes them on in order through writeNative(). A
 * failure stays in error_, which blocks further writes and commit() until open() clears it. The
 * stream class feeds toolkit output into the same path.
 */
#include "common/atomic_file.h"

#include "common/display_text.h"

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

} // namespace

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)) {}

AtomicFile::~AtomicFile()
{
    discard();
}

bool AtomicFile::fail(const wxString& what, const wxString& reason)
{
    error_ = what + " " + fileNameText(path_) + ": " + reason;
    return false;
}

bool AtomicFile::flushBuffer()
{
    if (!isOpen())
        return false;
    const bool written = writeNative(buffer_.data(), buffer_.size());
    buffer_.clear();
    return written;
}

bool AtomicFile::write(const void* data, std::size_t size)
{
    if (!isOpen() || !error_.empty())
        return false;
    const auto* bytes = static_cast<const char*>(data);
    if (buffer_.capacity() < kBufferSize)
        buffer_.reserve(kBufferSize);
    if (buffer_.size() + size <= kBufferSize) {
        buffer_.insert(buffer_.end(), bytes, bytes + size);
        return true;
    }
    // Buffered bytes must go out before the new ones to keep their order: with 60 KiB held, 10 KiB
    // more writes the 60 and buffers the 10.
    if (!flushBuffer())
        return false;
    if (size < kBufferSize) {
        buffer_.insert(buffer_.end(), bytes, bytes + size);
        return true;
    }
    return writeNative(bytes, size);
}

size_t AtomicFileOutputStream::OnSysWrite(const void* buffer, size_t size)
{
    if (!file_.write(buffer, size)) {
        m_lasterror = wxSTREAM_WRITE_ERROR;
        return 0;
    }
    written_ += static_cast<wxFileOffset>(size);
    return size;
}
