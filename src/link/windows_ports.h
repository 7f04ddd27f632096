#pragma once

#include <string>

#include <wx/string.h>

// What only Windows has among the ports, shared by serial_port_windows.cpp and
// port_problem_windows.cpp: the device names of COM ports, and what a name that is no port names.
// Windows only.
namespace windowsport {

// "COM3" (any case, any number) names the device "\\.\COM3", the form every COM port opens by
// (from COM10 on, the only one); any other name is taken as it is.
std::wstring devicePath(const wxString& name);

enum class NameKind {
    missing,     // nothing by that name
    device,      // a device: a port, or a device that is none ("NUL"); "\\.\" names are taken as such
    regularFile,
    directory,
    pipe,
};

// What a path names, asked without opening it for reading or writing, so that a port another
// program holds is not disturbed and nothing waits.
NameKind nameKind(const std::wstring& path);

} // namespace windowsport
