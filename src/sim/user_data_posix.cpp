#include "sim/user_data.h"

#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

namespace {

std::filesystem::path homeDirectory()
{
    const char* home = std::getenv("HOME");
    if (home && *home)
        return home;
    const passwd* user = getpwuid(getuid());
    return user && user->pw_dir ? std::filesystem::path(user->pw_dir) : std::filesystem::path("/");
}

} // namespace

std::filesystem::path userDataDirectory()
{
    // Relative values are to be ignored: they would depend on where the program was started.
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data == '/')
        return data;
    return homeDirectory() / ".local/share";
}
