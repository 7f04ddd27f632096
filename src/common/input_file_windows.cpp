// Opening regular files on Windows: a name that stands for a device or a pipe is refused by its
// name, before anything opens it (opening a serial port would take it and change its lines);
// anything else is opened with CreateFileW and looked at through the handle (GetFileType,
// GetFileInformationByHandle), so that a folder is refused too.

#include "common/input_file.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "common/display_text.h"
#include "common/system_windows.h"

namespace
{

bool refuseOpen(const std::string& path, DWORD error, wxString* problem, bool* notOpened)
{
    *problem = "cannot open " + fileNameText(path) + ": " + systemErrorText(error);
    if (notOpened)
        *notOpened = true;
    return false;
}

// What an open handle names; false with the error when it cannot be looked at.
bool handleKind(HANDLE handle, FileKind* kind, BY_HANDLE_FILE_INFORMATION* info, DWORD* error)
{
    switch (::GetFileType(handle)) {
    case FILE_TYPE_DISK:
        break;
    case FILE_TYPE_CHAR:
        *kind = FileKind::characterDevice;
        return true;
    case FILE_TYPE_PIPE:
        *kind = FileKind::pipe;
        return true;
    default:
        *kind = FileKind::other;
        return true;
    }
    if (!::GetFileInformationByHandle(handle, info)) {
        *error = ::GetLastError();
        return false;
    }
    *kind = info->dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT ? FileKind::symbolicLink
            : info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY   ? FileKind::directory
                                                                  : FileKind::regular;
    return true;
}

} // namespace

bool openRegularFile(const std::string& path, wxFile* file, long long* size, wxString* problem,
                     bool* notOpened)
{
    problem->clear();
    if (notOpened)
        *notOpened = false;
    const std::wstring name = systemPath(path);
    FileKind kind = FileKind::regular;
    if (isDevicePath(name, &kind)) {
        *problem = notAFileProblem(path, kind);
        return false;
    }
    // Backup semantics let a folder be opened too, and so be named for what it is.
    const HANDLE handle =
        ::CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return refuseOpen(path, ::GetLastError(), problem, notOpened);
    BY_HANDLE_FILE_INFORMATION info{};
    DWORD error = 0;
    if (!handleKind(handle, &kind, &info, &error) || kind != FileKind::regular) {
        *problem = kind != FileKind::regular
                       ? notAFileProblem(path, kind)
                       : "cannot open " + fileNameText(path) + ": " + systemErrorText(error);
        ::CloseHandle(handle);
        return false;
    }
    // The toolkit's files are the C runtime's descriptors on Windows too.
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(handle);
        return refuseOpen(path, ERROR_TOO_MANY_OPEN_FILES, problem, notOpened);
    }
    file->Attach(fd);
    *size = static_cast<long long>((static_cast<unsigned long long>(info.nFileSizeHigh) << 32) |
                                   info.nFileSizeLow);
    return true;
}

bool pathKind(const std::string& path, FileKind* kind, wxString* reason)
{
    const std::wstring name = systemPath(path);
    if (isDevicePath(name, kind))
        return true;
    // Opened without following a reparse point at its end, and without reading it.
    const HANDLE handle = ::CreateFileW(
        name.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        *reason = systemErrorText(::GetLastError());
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    DWORD error = 0;
    const bool looked = handleKind(handle, kind, &info, &error);
    ::CloseHandle(handle);
    if (!looked)
        *reason = systemErrorText(error);
    return looked;
}
