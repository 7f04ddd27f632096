#include "common/input_file.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/display_text.h"

wxString describeFileKind(unsigned mode)
{
    switch (mode & S_IFMT) {
    case S_IFREG:
        return wxString();
    case S_IFDIR:
        return "a directory";
    case S_IFIFO:
        return "a FIFO (named pipe)";
    case S_IFCHR:
        return "a character device";
    case S_IFBLK:
        return "a block device";
    case S_IFSOCK:
        return "a socket";
    default:
        return "not a regular file";
    }
}

namespace {

bool refuseKind(const std::string& path, unsigned mode, wxString* problem)
{
    const wxString kind = describeFileKind(mode);
    if (kind.empty())
        return false;
    *problem = fileNameText(path) + " is " + kind + ", not a file";
    return true;
}

bool refuseOpen(const std::string& path, int error, wxString* problem, bool* notOpened)
{
    *problem = "cannot open " + fileNameText(path) + ": " + wxString(std::strerror(error));
    if (notOpened)
        *notOpened = true;
    return false;
}

} // namespace

bool openRegularFile(const std::string& path, wxFile* file, long long* size, wxString* problem, bool* notOpened)
{
    problem->clear();
    if (notOpened)
        *notOpened = false;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return refuseOpen(path, errno, problem, notOpened);
    if (refuseKind(path, info.st_mode, problem))
        return false;
    // The path may have been replaced since: open without waiting and look again.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return refuseOpen(path, errno, problem, notOpened);
    if (::fstat(fd, &info) != 0 || refuseKind(path, info.st_mode, problem)) {
        if (problem->empty())
            *problem = "cannot open " + fileNameText(path) + ": " + wxString(std::strerror(errno));
        ::close(fd);
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    file->Attach(fd);
    *size = static_cast<long long>(info.st_size);
    return true;
}
