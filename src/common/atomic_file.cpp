#include "common/atomic_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/display_text.h"
#include "common/input_file.h"

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
constexpr int kMaxLinkHops = 40;
// Room left for the temporary name's dot and suffix within a file name's 255 bytes.
constexpr std::size_t kTemporaryStemBytes = 200;

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The permissions a new file gets: 0666 less the process's umask, read without changing it.
mode_t newFileMode()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 6, "Umask:") == 0)
            return 0666 & ~static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return 0666 & ~mask;
}

bool writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t done = ::write(fd, data, size);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        data += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

void syncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd); // the rename is done; a file system that cannot flush a folder says nothing more
    ::close(fd);
}

} // namespace

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)) {}

AtomicFile::~AtomicFile()
{
    discard();
}

bool AtomicFile::fail(const wxString& what, int error)
{
    error_ = what + " " + fileNameText(path_) + ": " + wxString(std::strerror(error));
    return false;
}

bool AtomicFile::resolveTarget()
{
    std::string current = path_;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0) {
            if (errno != ENOENT)
                return fail("cannot save", errno);
            target_ = current;
            exists_ = false;
            return true;
        }
        if (!S_ISLNK(info.st_mode)) {
            const wxString kind = describeFileKind(info.st_mode);
            if (!kind.empty()) {
                error_ = fileNameText(path_) + " is " + kind + ", not a file";
                return false;
            }
            target_ = current;
            exists_ = true;
            oldMode_ = info.st_mode & 07777;
            oldOwner_ = info.st_uid;
            oldGroup_ = info.st_gid;
            return true;
        }
        std::vector<char> link(static_cast<std::size_t>(std::max<off_t>(info.st_size, 255)) + 1);
        const ssize_t length = ::readlink(current.c_str(), link.data(), link.size());
        if (length < 0)
            return fail("cannot save", errno);
        const std::string pointee(link.data(), static_cast<std::size_t>(length));
        current = !pointee.empty() && pointee.front() == '/' ? pointee : folderOf(current) + "/" + pointee;
    }
    return fail("cannot save", ELOOP);
}

bool AtomicFile::open()
{
    discard();
    error_.clear();
    if (!resolveTarget())
        return false;
    std::string pattern = folderOf(target_) + "/." + nameOf(target_).substr(0, kTemporaryStemBytes) + ".XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return fail("cannot create", errno);
    fd_ = fd;
    temporary_ = pattern;
    buffer_.clear();
    buffer_.reserve(kBufferSize);
    return true;
}

bool AtomicFile::flushBuffer()
{
    if (fd_ < 0)
        return false;
    const bool written = writeAll(fd_, buffer_.data(), buffer_.size());
    buffer_.clear();
    return written || fail("cannot write", errno);
}

bool AtomicFile::write(const void* data, std::size_t size)
{
    if (fd_ < 0 || !error_.empty())
        return false;
    const auto* bytes = static_cast<const char*>(data);
    if (buffer_.size() + size <= kBufferSize) {
        buffer_.insert(buffer_.end(), bytes, bytes + size);
        return true;
    }
    if (!flushBuffer())
        return false;
    if (size < kBufferSize) {
        buffer_.insert(buffer_.end(), bytes, bytes + size);
        return true;
    }
    return writeAll(fd_, bytes, size) || fail("cannot write", errno);
}

// The new file takes the old one's owner where allowed (a user may keep the group, root keeps
// both) and then its permissions, which a change of owner may have cut.
bool AtomicFile::adoptOldAttributes()
{
    if (exists_ && (oldOwner_ != ::geteuid() || oldGroup_ != ::getegid())) {
        if (::fchown(fd_, oldOwner_, oldGroup_) != 0)
            (void)!::fchown(fd_, static_cast<uid_t>(-1), oldGroup_);
    }
    const mode_t mode = exists_ ? oldMode_ : newFileMode();
    return ::fchmod(fd_, mode) == 0 || fail("cannot save", errno);
}

bool AtomicFile::commit()
{
    if (fd_ < 0 || !error_.empty() || !flushBuffer() || !adoptOldAttributes())
        return false;
    if (::fsync(fd_) != 0)
        return fail("cannot write", errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        fail("cannot write", errno);
        ::unlink(temporary_.c_str());
        temporary_.clear();
        return false;
    }
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        fail("cannot save", errno);
        ::unlink(temporary_.c_str());
        temporary_.clear();
        return false;
    }
    temporary_.clear();
    syncFolder(folderOf(target_));
    return true;
}

void AtomicFile::discard()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
    temporary_.clear();
    buffer_.clear();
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
