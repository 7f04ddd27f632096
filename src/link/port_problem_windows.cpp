// What Windows tells about a port problem: GetLastError() and the name's attributes. Windows says
// nothing of which program holds a COM port, so an "in use" cause names no holder here.

#include "link/port_problem_system.h"

#include <windows.h>

#include "link/windows_ports.h"

namespace {

// What a failed open's error says about the port.
const struct {
    DWORD osError;
    PortCause cause;
} kOpenErrors[] = {
    {ERROR_FILE_NOT_FOUND, PortCause::notPresent},
    {ERROR_PATH_NOT_FOUND, PortCause::notPresent},
    {ERROR_DEV_NOT_EXIST, PortCause::notPresent},
    {ERROR_BAD_NETPATH, PortCause::notPresent},
    {ERROR_INVALID_NAME, PortCause::notPresent},
    {ERROR_DEVICE_REMOVED, PortCause::notPresent},
    {ERROR_ACCESS_DENIED, PortCause::inUse},
    {ERROR_SHARING_VIOLATION, PortCause::inUse},
    {ERROR_DIRECTORY, PortCause::notSerial},
    {ERROR_INVALID_FUNCTION, PortCause::notSerial},
    {ERROR_NOT_SUPPORTED, PortCause::notSerial},
    {ERROR_FILENAME_EXCED_RANGE, PortCause::nameTooLong},
};

// What a name that is no port names.
wxString nameKindText(const wxString& port)
{
    switch (windowsport::nameKind(windowsport::devicePath(port))) {
    case windowsport::NameKind::regularFile:
        return "a regular file";
    case windowsport::NameKind::directory:
        return "a directory";
    case windowsport::NameKind::pipe:
        return "a pipe";
    case windowsport::NameKind::device:
        return "a device that is not a serial port";
    case windowsport::NameKind::missing:
        break;
    }
    return "not a device";
}

} // namespace

namespace systemport {

PortCause openFailureCause(int osError)
{
    for (const auto& entry : kOpenErrors)
        if (entry.osError == static_cast<DWORD>(osError))
            return entry.cause;
    return PortCause::failed;
}

void explain(PortProblem& problem)
{
    if (problem.cause == PortCause::notSerial)
        problem.kind = nameKindText(problem.port);
}

wxString errorText(int osError)
{
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(osError), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    wxString words = length > 0 && text ? wxString(text, length) : wxString::Format("error %d", osError);
    LocalFree(text);
    words.Trim();
    if (words.EndsWith("."))
        words.RemoveLast();
    return words;
}

} // namespace systemport
