#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include "link/io_result.h"

// Why a port could not be used, in terms a user can act on. The port layer keeps the system's
// error number with each failure; diagnosePortFailure() turns it into a cause once, looking
// further where that helps (who owns the device, which program holds it, which ports exist), and
// describePortProblem() tells it in one sentence, the same in the window and on the command line
// and on every system (what the system can tell comes from port_problem_posix.cpp or
// port_problem_windows.cpp).
enum class PortCause {
    noPort,       // no port chosen
    nameTooLong,  // a name longer than the port object takes
    notPresent,   // no such device: unplugged, or another name
    noPermission, // this user may not open it
    notSerial,    // a regular file, a directory, a FIFO, a device that is no terminal
    inUse,        // another program holds it
    settings,     // it refused the line settings
    gone,         // it hung up or went away while in use
    stalled,      // it took no bytes before the write deadline
    failed,       // any other error, told in the system's words
};

struct PortProblem {
    PortCause cause = PortCause::failed;
    wxString port;
    int osError = 0;
    wxString group;        // NoPermission: the owning group, when it may open the device
    wxString owner;        // NoPermission: the owning user
    wxString kind;         // NotSerial: "a regular file", "a directory", "a FIFO", ...
    wxString holder;       // InUse: "minicom, process 1234"; empty when it cannot be found
    wxArrayString present; // NotPresent, NoPort: the ports this computer has
};

// The cause of a port layer failure, from its result and system error number alone.
PortCause portCauseOf(const wxString& port, const IoFailure& failure);

// The cause with what the system can tell about it.
PortProblem diagnosePortFailure(const wxString& port, const IoFailure& failure);

// One or two sentences: the port, what is wrong and what to do.
wxString describePortProblem(const PortProblem& problem);
