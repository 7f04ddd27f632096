// Saving in one step on POSIX: mkstemp beside the target (resolved through its symbolic links),
// write, fsync, the old file's mode and owner, rename over the target, fsync of the folder.

#include "common/atomic_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/input_file.h"
#include "common/input_file_posix.h"

struct AtomicFile::Native {
    int fd = -1;
    std::string temporary;
    mode_t oldMode = 0;
    uid_t oldOwner = 0;
    gid_t oldGroup = 0;
};

namespace
{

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

wxString reason(int error)
{
    return wxString(std::strerror(error));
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

// The file the path names once its symbolic links are followed; false with *error (an errno)
// when it cannot be looked at, true with *info zeroed when it does not exist yet.
bool resolveLinks(const std::string& path, std::string* target, struct stat* info, int* error)
{
    std::string current = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        *info = {};
        if (::lstat(current.c_str(), info) != 0) {
            *error = errno;
            *info = {};
            *target = current;
            return *error == ENOENT;
        }
        if (!S_ISLNK(info->st_mode)) {
            *target = current;
            return true;
        }
        std::vector<char> link(static_cast<std::size_t>(std::max<off_t>(info->st_size, 255)) + 1);
        const ssize_t length = ::readlink(current.c_str(), link.data(), link.size());
        if (length < 0) {
            *error = errno;
            return false;
        }
        const std::string pointee(link.data(), static_cast<std::size_t>(length));
        current = !pointee.empty() && pointee.front() == '/' ? pointee : folderOf(current) + "/" + pointee;
    }
    *error = ELOOP;
    return false;
}

} // namespace

void AtomicFile::NativeDeleter::operator()(Native* native) const
{
    delete native;
}

bool AtomicFile::isOpen() const
{
    return native_ && native_->fd >= 0;
}

bool AtomicFile::open()
{
    discard();
    error_.clear();
    struct stat info {
    };
    int error = 0;
    if (!resolveLinks(path_, &target_, &info, &error))
        return fail("cannot save", reason(error));
    exists_ = info.st_mode != 0;
    if (exists_) {
        const FileKind kind = fileKindOfMode(info.st_mode);
        if (kind != FileKind::regular) {
            error_ = notAFileProblem(path_, kind);
            return false;
        }
    }
    std::string pattern =
        folderOf(target_) + "/." + nameOf(target_).substr(0, kTemporaryStemBytes) + ".XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return fail("cannot create", reason(errno));
    native_.reset(
        new Native{fd, pattern, static_cast<mode_t>(info.st_mode & 07777), info.st_uid, info.st_gid});
    return true;
}

bool AtomicFile::writeNative(const char* data, std::size_t size)
{
    return writeAll(native_->fd, data, size) || fail("cannot write", reason(errno));
}

bool AtomicFile::commit()
{
    if (!isOpen() || !error_.empty() || !flushBuffer())
        return false;
    Native& native = *native_;
    // The new file takes the old one's owner where allowed (a user may keep the group, root keeps
    // both) and then its permissions, which a change of owner may have cut.
    if (exists_ && (native.oldOwner != ::geteuid() || native.oldGroup != ::getegid())) {
        if (::fchown(native.fd, native.oldOwner, native.oldGroup) != 0)
            (void)!::fchown(native.fd, static_cast<uid_t>(-1), native.oldGroup);
    }
    if (::fchmod(native.fd, exists_ ? native.oldMode : newFileMode()) != 0)
        return fail("cannot save", reason(errno));
    if (::fsync(native.fd) != 0)
        return fail("cannot write", reason(errno));
    const int fd = native.fd;
    native.fd = -1;
    if (::close(fd) != 0) {
        fail("cannot write", reason(errno));
        discard();
        return false;
    }
    if (::rename(native.temporary.c_str(), target_.c_str()) != 0) {
        fail("cannot save", reason(errno));
        discard();
        return false;
    }
    native_.reset();
    syncFolder(folderOf(target_));
    return true;
}

void AtomicFile::discard()
{
    if (native_) {
        if (native_->fd >= 0)
            ::close(native_->fd);
        ::unlink(native_->temporary.c_str());
        native_.reset();
    }
    buffer_.clear();
}
