#include "sim/user_data.h"

#include <cstdlib>

#include <windows.h>
#include <shlobj.h>

std::filesystem::path userDataDirectory()
{
    PWSTR folder = nullptr;
    if (SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &folder) == S_OK) {
        const std::filesystem::path found(folder);
        CoTaskMemFree(folder);
        return found;
    }
    CoTaskMemFree(folder);
    // Where the shell has no answer (a service's account), the environment may still have one.
    const wchar_t* data = _wgetenv(L"LOCALAPPDATA");
    if (data && *data)
        return data;
    const wchar_t* profile = _wgetenv(L"USERPROFILE");
    return std::filesystem::path(profile && *profile ? profile : L"C:\\") / "AppData" / "Local";
}
