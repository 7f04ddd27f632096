#include "link/windows_ports.h"

#include <windows.h>

namespace windowsport {

std::wstring devicePath(const wxString& name)
{
    const std::wstring wide = name.ToStdWstring();
    const bool comPort = wide.size() > 3 && _wcsnicmp(wide.c_str(), L"COM", 3) == 0 &&
                         wide.find_first_not_of(L"0123456789", 3) == std::wstring::npos;
    return comPort ? L"\\\\.\\" + wide : wide;
}

NameKind nameKind(const std::wstring& path)
{
    if (path.rfind(L"\\\\.\\", 0) == 0)
        return NameKind::device;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return NameKind::missing;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return NameKind::directory;
    // The old device names ("NUL", "COM1", "LPT1") have attributes too, as if they were files: only
    // the handle's type tells. Opening for the attributes alone reads and writes nothing.
    const HANDLE handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return NameKind::regularFile;
    const DWORD type = GetFileType(handle);
    CloseHandle(handle);
    switch (type) {
    case FILE_TYPE_CHAR:
        return NameKind::device;
    case FILE_TYPE_PIPE:
        return NameKind::pipe;
    default:
        return NameKind::regularFile;
    }
}

} // namespace windowsport
