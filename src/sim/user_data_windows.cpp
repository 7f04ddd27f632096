#include "sim/user_data.h"

#include <string>

#include <windows.h>
#include <shlobj.h>

namespace {

// A variable of the process's environment; empty when it is unset or longer than any path.
std::wstring environmentValue(const wchar_t* name)
{
    std::wstring value(32768, L'\0');
    const DWORD length = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
    value.resize(length < value.size() ? length : 0);
    return value;
}

} // namespace

std::filesystem::path userDataDirectory()
{
    // The environment's answer first, as XDG_DATA_HOME on POSIX: it is the shell's own folder unless
    // someone moved it on purpose (a portable setup, a test). Relative values are ignored: they would
    // depend on where the program was started.
    const std::filesystem::path data = environmentValue(L"LOCALAPPDATA");
    if (data.is_absolute())
        return data;
    PWSTR folder = nullptr;
    if (SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &folder) == S_OK) {
        const std::filesystem::path found(folder);
        CoTaskMemFree(folder);
        return found;
    }
    CoTaskMemFree(folder);
    // A service's account may have no such folder.
    const std::filesystem::path profile = environmentValue(L"USERPROFILE");
    return (profile.is_absolute() ? profile : std::filesystem::path(L"C:\\")) / "AppData" / "Local";
}
