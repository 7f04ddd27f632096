#pragma once

#include <wx/string.h>

#include "link/port_problem.h"

// What only the operating system can tell about a port problem, one implementation per system:
// port_problem_posix.cpp (errno, file modes, groups, /proc) and port_problem_windows.cpp
// (GetLastError() and the file's attributes). describePortProblem() and the causes stay portable.
namespace systemport {

// The cause of a failed open from the system's error number.
PortCause openFailureCause(int osError);

// Fills in what the cause's sentence needs and the system can find: who may open the device
// (PortCause::noPermission; it may turn out to be no device at all), what the name is when it is
// no port (PortCause::notSerial), which program holds it (PortCause::inUse).
void explain(PortProblem& problem);

// The system's words for its error number, without a final full stop.
wxString errorText(int osError);

} // namespace systemport
