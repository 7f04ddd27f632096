#pragma once

#include <filesystem>

// The folder where this user's programs keep their data, one answer per system: $XDG_DATA_HOME
// (when it is an absolute path) or ~/.local/share on POSIX systems (user_data_posix.cpp);
// %LOCALAPPDATA% (when it is an absolute path) or the shell's local application data folder on
// Windows (user_data_windows.cpp).
std::filesystem::path userDataDirectory();
