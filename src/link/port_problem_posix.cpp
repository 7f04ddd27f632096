// What POSIX systems tell about a port problem: errno, the device's owner and mode, and which
// process holds it (from /proc).

#include "link/port_problem_system.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <dirent.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "link/port_discovery.h"

namespace {

// What a failed open's errno says about the device.
const struct {
    int osError;
    PortCause cause;
} kOpenErrors[] = {
    {ENOENT, PortCause::notPresent},
    {ENODEV, PortCause::notPresent},
    {ENXIO, PortCause::notPresent},
    {EIO, PortCause::notPresent},
    {ENOTDIR, PortCause::notPresent},
    {EACCES, PortCause::noPermission},
    {EPERM, PortCause::noPermission},
    {EROFS, PortCause::noPermission},
    {EBUSY, PortCause::inUse},
    {EWOULDBLOCK, PortCause::inUse},
    {EISDIR, PortCause::notSerial},
    {ENOTTY, PortCause::notSerial},
    {ENAMETOOLONG, PortCause::nameTooLong},
};

// The most processes and descriptors looked at when searching for the program holding a port.
constexpr int kMaxProcesses = 32768;
constexpr int kMaxDescriptors = 262144;
constexpr int kMaxLocks = 65536;

std::string utf8(const wxString& text)
{
    return text.utf8_string();
}

wxString groupName(gid_t gid)
{
    const group* entry = getgrgid(gid);
    return entry ? wxString::FromUTF8(entry->gr_name) : wxString::Format("%u", static_cast<unsigned>(gid));
}

wxString userName(uid_t uid)
{
    const passwd* entry = getpwuid(uid);
    return entry ? wxString::FromUTF8(entry->pw_name) : wxString::Format("%u", static_cast<unsigned>(uid));
}

wxString fileKind(mode_t mode)
{
    if (S_ISREG(mode))
        return "a regular file";
    if (S_ISDIR(mode))
        return "a directory";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISBLK(mode))
        return "a block device";
    return "a device that is not a terminal";
}

// Who may open the device, from its owner, group and mode. A device that is no character device
// is no port, whatever the permissions.
void explainPermission(PortProblem& problem)
{
    struct stat info {};
    if (::stat(utf8(problem.port).c_str(), &info) != 0) {
        problem.cause = PortCause::failed; // a folder on the way is closed to us: the system's words
        return;
    }
    if (!S_ISCHR(info.st_mode)) {
        problem.cause = PortCause::notSerial;
        problem.kind = fileKind(info.st_mode);
        return;
    }
    problem.owner = userName(info.st_uid);
    if ((info.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP))
        problem.group = groupName(info.st_gid);
}

// Entry names of a directory, without "." and ".."; none when it cannot be read.
class DirectoryReader {
public:
    explicit DirectoryReader(const std::string& path) : directory_(opendir(path.c_str())) {}
    ~DirectoryReader()
    {
        if (directory_)
            closedir(directory_);
    }
    DirectoryReader(const DirectoryReader&) = delete;
    DirectoryReader& operator=(const DirectoryReader&) = delete;

    bool next(std::string& name)
    {
        while (directory_) {
            const dirent* entry = readdir(directory_);
            if (!entry)
                return false;
            name = entry->d_name;
            if (name != "." && name != "..")
                return true;
        }
        return false;
    }

private:
    DIR* directory_;
};

wxString processName(const std::string& process)
{
    std::ifstream in(process + "/comm", std::ios::binary);
    char buffer[64];
    in.read(buffer, sizeof buffer);
    return printableName(std::string(buffer, static_cast<size_t>(in.gcount())), 32);
}

// The process that holds the device's lock, from the system's table of locks, which every user
// may read: "1: FLOCK  ADVISORY  WRITE 4711 00:18:5 0 EOF" (device numbers in hexadecimal).
wxString lockHolder(const wxString& port, const std::string& procDirectory)
{
    struct stat info {};
    if (::stat(utf8(port).c_str(), &info) != 0)
        return {};
    const std::string device = wxString::Format("%02x:%02x:%lu", major(info.st_dev), minor(info.st_dev),
                                                static_cast<unsigned long>(info.st_ino))
                                   .utf8_string();
    std::ifstream locks(procDirectory + "/locks");
    std::string line;
    for (int count = 0; count < kMaxLocks && std::getline(locks, line); ++count) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, pid, file;
        fields >> number >> kind;
        if (kind != "FLOCK") // "->" marks a waiter, not a holder
            continue;
        fields >> mode >> access >> pid >> file;
        if (file != device || pid == std::to_string(getpid()))
            continue;
        const wxString name = processName(procDirectory + "/" + pid); // none: outside our view
        if (!name.empty())
            return name + ", process " + pid;
    }
    return {};
}

// The first other process with the device open, from each process's descriptors (those of other
// users are hidden from a normal user).
wxString openerOf(const wxString& port, const std::string& procDirectory)
{
    char resolved[PATH_MAX];
    if (!realpath(utf8(port).c_str(), resolved))
        return {};
    const std::string device = resolved;
    const std::string self = std::to_string(getpid());
    DirectoryReader processes(procDirectory);
    int processCount = 0;
    int descriptorCount = 0;
    for (std::string pid; processes.next(pid) && ++processCount <= kMaxProcesses;) {
        if (pid.find_first_not_of("0123456789") != std::string::npos || pid == self)
            continue;
        const std::string fdDirectory = procDirectory + "/" + pid + "/fd";
        DirectoryReader descriptors(fdDirectory);
        for (std::string fd; descriptors.next(fd);) {
            if (++descriptorCount > kMaxDescriptors)
                return {};
            char target[PATH_MAX];
            const ssize_t length = readlink((fdDirectory + "/" + fd).c_str(), target, sizeof target);
            if (length > 0 && device.compare(0, std::string::npos, target, static_cast<size_t>(length)) == 0)
                return processName(procDirectory + "/" + pid) + ", process " + pid;
        }
    }
    return {};
}

// Another process that holds the device, as "NAME, process PID": the one with its lock (from
// procDirectory/locks), else the first with it open (from procDirectory/PID/fd); empty when there
// is none that this user may see.
wxString findPortHolder(const wxString& port, const std::string& procDirectory = "/proc")
{
    const wxString locker = lockHolder(port, procDirectory);
    return locker.empty() ? openerOf(port, procDirectory) : locker;
}

} // namespace

namespace systemport {

PortCause openFailureCause(int osError)
{
    for (const auto& entry : kOpenErrors)
        if (entry.osError == osError)
            return entry.cause;
    return PortCause::failed;
}

void explain(PortProblem& problem)
{
    switch (problem.cause) {
    case PortCause::noPermission:
        explainPermission(problem);
        break;
    case PortCause::notSerial: {
        struct stat info {};
        problem.kind =
            ::stat(utf8(problem.port).c_str(), &info) == 0 ? fileKind(info.st_mode) : wxString("not a device");
        break;
    }
    case PortCause::inUse:
        problem.holder = findPortHolder(problem.port);
        break;
    default:
        break;
    }
}

wxString errorText(int osError)
{
    return wxString(std::strerror(osError));
}

} // namespace systemport
