#include "link/posix_ports.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Legacy 8250 ports that exist only as driver slots report UART type 0.
bool isPhantomLegacyPort(const fs::path& entry)
{
    if (entry.filename().string().rfind("ttyS", 0) != 0)
        return false;
    std::ifstream type(entry / "type");
    int uart = 0;
    return !(type >> uart) || uart == 0;
}

// A directory of our own: a real directory (not a link), owned by this user, writable by no one
// else. Links found elsewhere could have been planted by another user.
bool isPrivateDirectory(const std::string& directory)
{
    struct stat info {
    };
    return lstat(directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
           (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string readLink(const std::string& path)
{
    std::error_code error;
    const fs::path target = fs::read_symlink(path, error);
    return error ? std::string() : target.string();
}

// The lock an announcing program holds while it lives: ".NAME.lock" beside its link. An open file
// description's lock (not a process's record lock, which closing any other descriptor of the file
// would drop) is released by the kernel however the program ends, a kill -9 or a crash included,
// and a process number used again by another program cannot keep a dead owner alive.
std::string ownerLockPath(const std::string& link)
{
    const fs::path path(link);
    return (path.parent_path() / ("." + path.filename().string() + ".lock")).string();
}

struct flock wholeFileLock(short type)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return lock;
}

enum class LinkOwner { alive, gone, unknown };

// Whether the program that announced a link still runs, asked without taking its lock (so that a
// listing never stands in the way of an announcement). Unknown for a link made without a lock.
LinkOwner linkOwner(const std::string& link)
{
    const int fd = ::open(ownerLockPath(link).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return LinkOwner::unknown;
    struct flock probe = wholeFileLock(F_WRLCK);
    const bool asked = fcntl(fd, F_OFD_GETLK, &probe) == 0;
    ::close(fd);
    if (!asked)
        return LinkOwner::unknown;
    return probe.l_type == F_UNLCK ? LinkOwner::gone : LinkOwner::alive;
}

// The process number the owner wrote into its lock, for telling who holds a name.
std::string lockOwnerProcess(const std::string& lockPath)
{
    std::ifstream in(lockPath, std::ios::binary);
    char buffer[16] = {};
    in.read(buffer, sizeof buffer - 1);
    std::string text(buffer, static_cast<std::size_t>(in.gcount()));
    text = text.substr(0, text.find('\n'));
    const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    return digits ? text : std::string();
}

// Takes the owner's lock of a link: the descriptor, -1 with *error when it cannot be made, or
// kLockHeld when a live program holds it. A lock file removed by its last owner between our
// open and our lock is no lock at all: then the new file is taken.
constexpr int kLockHeld = -2;
int takeOwnerLock(const std::string& lockPath, std::string* error)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            *error = "cannot create " + lockPath + ": " + std::strerror(errno);
            return -1;
        }
        struct flock lock = wholeFileLock(F_WRLCK);
        if (fcntl(fd, F_OFD_SETLK, &lock) != 0) {
            const int cause = errno;
            ::close(fd);
            if (cause == EAGAIN || cause == EACCES)
                return kLockHeld;
            *error = "cannot lock " + lockPath + ": " + std::strerror(cause);
            return -1;
        }
        struct stat held {};
        struct stat named {};
        if (fstat(fd, &held) == 0 && lstat(lockPath.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
            held.st_dev == named.st_dev) {
            // Only the message that names the owner needs the number.
            const std::string pid = std::to_string(getpid()) + "\n";
            (void)!ftruncate(fd, 0);
            (void)!pwrite(fd, pid.data(), pid.size(), 0);
            return fd;
        }
        ::close(fd);
    }
    *error = "cannot lock " + lockPath + ": it keeps being replaced";
    return -1;
}

std::string alreadyAnnounced(const std::string& link, const std::string& ownerPid)
{
    std::string details = ownerPid.empty() ? "" : "process " + ownerPid;
    const std::string target = readLink(link);
    if (!target.empty())
        details += (details.empty() ? "" : ", ") + std::string("it points at ") + target;
    return link + " is already announced by another program" + (details.empty() ? "" : " (" + details + ")");
}

} // namespace

wxArrayString listRealSerialDevices(const std::string& sysfsTtyDirectory)
{
    wxArrayString ports;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(sysfsTtyDirectory, error)) {
        std::error_code ignored;
        if (!fs::exists(entry.path() / "device", ignored))
            continue;
        if (isPhantomLegacyPort(entry.path()))
            continue;
        ports.Add("/dev/" + entry.path().filename().string());
    }
    ports.Sort();
    return ports;
}

std::string virtualPortDirectory()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime)
        return std::string(runtime) + "/vqn4";
    return "/tmp/vqn4-" + std::to_string(getuid());
}

wxArrayString listVirtualSerialPorts(const std::string& directory)
{
    wxArrayString ports;
    if (!isPrivateDirectory(directory))
        return ports;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(directory, error)) {
        std::error_code ignored;
        if (entry.is_symlink(ignored) && fs::exists(entry.path(), ignored) &&
            linkOwner(entry.path().string()) != LinkOwner::gone)
            ports.Add(wxString::FromUTF8(entry.path().string()));
    }
    ports.Sort();
    return ports;
}

bool VirtualPortAnnouncement::announce(const std::string& directory, const std::string& name,
                                       const std::string& target, std::string* error)
{
    withdraw();
    if (name.empty() || name[0] == '.' || name.find('/') != std::string::npos) {
        *error = "'" + name + "' is not a port name (no slashes, not starting with '.')";
        return false;
    }
    if (mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) {
        *error = "cannot create " + directory + ": " + std::strerror(errno);
        return false;
    }
    if (!isPrivateDirectory(directory)) {
        *error = directory + " is not a directory of this user's that only this user can write to";
        return false;
    }

    const std::string link = directory + "/" + name;
    const std::string lockPath = ownerLockPath(link);
    struct stat info {};
    const bool hadOwner = lstat(lockPath.c_str(), &info) == 0;
    const int lock = takeOwnerLock(lockPath, error);
    if (lock == kLockHeld) {
        *error = alreadyAnnounced(link, lockOwnerProcess(lockPath));
        return false;
    }
    if (lock < 0)
        return false;
    lockFd_ = lock;
    lockPath_ = lockPath;

    // With the lock taken, a link left by an owner that held it is stale. One made without a lock
    // belongs to a program that cannot be asked: it is kept while its device exists.
    std::error_code ignored;
    if (fs::is_symlink(link, ignored)) {
        if (!hadOwner && fs::exists(link, ignored)) {
            *error = alreadyAnnounced(link, "");
            releaseLock();
            return false;
        }
        fs::remove(link, ignored);
    }
    if (symlink(target.c_str(), link.c_str()) != 0) {
        *error = "cannot create " + link + ": " + std::strerror(errno);
        releaseLock();
        return false;
    }
    linkPath_ = link;
    target_ = target;
    return true;
}

void VirtualPortAnnouncement::withdraw()
{
    if (!linkPath_.empty() && readLink(linkPath_) == target_)
        unlink(linkPath_.c_str());
    linkPath_.clear();
    target_.clear();
    releaseLock();
}

void VirtualPortAnnouncement::releaseLock()
{
    if (lockFd_ < 0)
        return;
    // Removed while still held: a program that opened it meanwhile finds, once it has the lock,
    // that the name now leads to another file, and takes that one.
    unlink(lockPath_.c_str());
    ::close(lockFd_);
    lockFd_ = -1;
    lockPath_.clear();
}
