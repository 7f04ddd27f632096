#pragma once

#include <string>

#include "link/port_problem.h"
#include "link/serial_port.h"

// What a user is told when the program's port opens a name: the result, the cause found and its
// sentence, as the window's log and the command line show it.
struct PortOutcome {
    IoResult result = IoResult::ok;
    PortProblem problem;
    wxString text;
};

inline PortOutcome openAndDiagnose(const std::string& name)
{
    RouterPort port;
    port.configurePort(wxString::FromUTF8(name), routerLinkSettings());
    PortOutcome outcome;
    outcome.result = port.open();
    outcome.problem = diagnosePortFailure(port.getDeviceName(), port.lastFailure());
    outcome.text = describePortProblem(outcome.problem);
    port.close();
    return outcome;
}
