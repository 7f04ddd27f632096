// Opening regular files on POSIX: stat, then open without blocking (O_NONBLOCK, O_NOCTTY) and
// fstat again.

#include "common/input_file_posix.h"
#include "common/input_file.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/display_text.h"

// The mask drops the permission bits before the comparison: 0100644 becomes 0100000, which is
// S_IFREG. S_IFLNK turns up only in a mode from lstat, since stat and fstat report what a link
// leads to.
FileKind fileKindOfMode(unsigned mode)
{
    switch (mode & S_IFMT) {
    case S_IFREG:
        return FileKind::regular;
    case S_IFDIR:
        return FileKind::directory;
    case S_IFLNK:
        return FileKind::symbolicLink;
    case S_IFIFO:
        return FileKind::pipe;
    case S_IFCHR:
        return FileKind::characterDevice;
    case S_IFBLK:
        return FileKind::blockDevice;
    case S_IFSOCK:
        return FileKind::socket;
    default:
        return FileKind::other;
    }
}

namespace
{

// True means refused, with *problem set; for a regular file *problem is left as it was.
bool refuseKind(const std::string& path, unsigned mode, wxString* problem)
{
    const FileKind kind = fileKindOfMode(mode);
    if (kind == FileKind::regular)
        return false;
    *problem = notAFileProblem(path, kind);
    return true;
}

// The error comes in by value, so errno is read before the message is built, which could change
// it.
bool refuseOpen(const std::string& path, int error, wxString* problem, bool* notOpened)
{
    *problem = "cannot open " + fileNameText(path) + ": " + wxString(std::strerror(error));
    if (notOpened)
        *notOpened = true;
    return false;
}

} // namespace

bool openRegularFile(const std::string& path, wxFile* file, long long* size, wxString* problem,
                     bool* notOpened)
{
    problem->clear();
    if (notOpened)
        *notOpened = false;
    struct stat info {
    };
    // stat follows links, so a link to a regular file is accepted and a link to a directory is
    // refused as a directory.
    if (::stat(path.c_str(), &info) != 0)
        return refuseOpen(path, errno, problem, notOpened);
    if (refuseKind(path, info.st_mode, problem))
        return false;
    // The path may have been replaced since: open without waiting and look again.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return refuseOpen(path, errno, problem, notOpened);
    if (::fstat(fd, &info) != 0 || refuseKind(path, info.st_mode, problem)) {
        // Still empty, as cleared at the start, means that fstat failed; a refused kind has
        // already written its own sentence.
        if (problem->empty())
            *problem = "cannot open " + fileNameText(path) + ": " + wxString(std::strerror(errno));
        ::close(fd);
        return false;
    }
    // Waiting was only to be avoided during the open. A failed F_GETFL gives -1, which must not be
    // written back as flags.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // From here the wxFile owns the descriptor; the failure paths above close it themselves. The
    // size is from fstat, so it belongs to the file opened, even if the path was replaced after
    // the first look.
    file->Attach(fd);
    *size = static_cast<long long>(info.st_size);
    return true;
}

bool pathKind(const std::string& path, FileKind* kind, wxString* reason)
{
    struct stat info {
    };
    // lstat looks at the link itself, so a link whose target is missing still succeeds, as
    // symbolicLink.
    if (::lstat(path.c_str(), &info) != 0) {
        *reason = wxString(std::strerror(errno));
        return false;
    }
    *kind = fileKindOfMode(info.st_mode);
    return true;
}
