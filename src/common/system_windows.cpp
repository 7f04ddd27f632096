/*
 * Converts paths between UTF-8 bytes and the wide, prefixed form the Windows file functions take,
 * and puts error codes into words. systemPath adds the prefix and pathBytes takes it off again.
 * isDevicePath looks at the prefix alone, so it needs a path that systemPath has already resolved.
 */
#include "common/system_windows.h"

#include <windows.h>

#include "common/display_text.h"

namespace
{

const std::wstring kLongPrefix = L"\\\\?\\";
const std::wstring kUncPrefix = L"\\\\?\\UNC\\";
const std::wstring kDevicePrefix = L"\\\\.\\";
const std::wstring kPipePrefix = L"\\\\.\\pipe\\";

bool startsWith(const std::wstring& text, const std::wstring& start)
{
    return text.size() >= start.size() &&
           ::CompareStringOrdinal(text.data(), static_cast<int>(start.size()), start.data(),
                                  static_cast<int>(start.size()), TRUE) == CSTR_EQUAL;
}

} // namespace

std::wstring wideFromBytes(const std::string& bytes)
{
    const std::u16string units = utf16FromUtf8(bytes);
    return std::wstring(units.begin(), units.end());
}

std::string bytesFromWide(const std::wstring& wide)
{
    return utf8FromUtf16(std::u16string(wide.begin(), wide.end()));
}

std::wstring systemPath(const std::string& path)
{
    const std::wstring given = wideFromBytes(path);
    if (given.empty())
        return given;
    // Without a buffer the call returns the size including the closing null; the second call
    // returns the length without it. A length of needed or more therefore means that the path did
    // not fit.
    const DWORD needed = ::GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return given; // the file function refuses it with its reason
    std::wstring full(needed, L'\0');
    const DWORD length = ::GetFullPathNameW(given.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed)
        return given;
    full.resize(length);
    // These paths begin with two backslashes as well, so they must leave before the test for a
    // network path.
    if (startsWith(full, kLongPrefix) || startsWith(full, kDevicePrefix))
        return full;
    // "\\server\share\x" loses its first two characters and becomes "\\?\UNC\server\share\x".
    if (startsWith(full, L"\\\\"))
        return kUncPrefix + full.substr(2);
    return kLongPrefix + full;
}

bool isDevicePath(const std::wstring& path, FileKind* kind)
{
    // On false *kind keeps what it had.
    if (!startsWith(path, kDevicePrefix))
        return false;
    *kind = startsWith(path, kPipePrefix) ? FileKind::pipe : FileKind::characterDevice;
    return true;
}

std::string pathBytes(const std::wstring& path)
{
    // The UNC prefix begins with the long one and must be tried first, or "\\?\UNC\server\share"
    // would come out as "UNC\server\share".
    if (startsWith(path, kUncPrefix))
        return bytesFromWide(L"\\\\" + path.substr(kUncPrefix.size()));
    if (startsWith(path, kLongPrefix))
        return bytesFromWide(path.substr(kLongPrefix.size()));
    return bytesFromWide(path);
}

wxString systemErrorText(unsigned long error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        return "No such file or directory";
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
        return "Permission denied";
    case ERROR_WRITE_PROTECT:
        return "Read-only file system";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return "No space left on device";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return "File is in use by another program";
    case ERROR_FILENAME_EXCED_RANGE:
        return "File name too long";
    case ERROR_CANT_RESOLVE_FILENAME:
        return "Too many levels of symbolic links";
    case ERROR_DIRECTORY:
        return "Not a directory";
    default:
        break;
    }
    // The system allocates the buffer and stores its address in text, hence the cast and the
    // LocalFree. Inserts are ignored because no arguments are passed for them.
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                              FORMAT_MESSAGE_IGNORE_INSERTS,
                                          nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    wxString reason;
    if (length > 0 && text)
        reason = wxString(text, length);
    if (text)
        ::LocalFree(text);
    // Windows ends its messages with a full stop and a line end; ours go on after the reason.
    reason.Trim();
    if (reason.EndsWith("."))
        reason.RemoveLast();
    return reason.empty() ? wxString::Format("system error %lu", error) : reason;
}
