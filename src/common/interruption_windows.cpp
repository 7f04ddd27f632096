// Interrupt requests on Windows: a console control handler. Ctrl+C and Ctrl+Break are what Ctrl+C
// is on Linux (SIGINT); closing the console window, logging off and shutting down are what
// SIGTERM is there (the session ends the program).

#include "common/interruption_windows.h"
#include "common/interruption.h"

#include <csignal>

#include <windows.h>

namespace
{

// After the handler returns from a close, logoff or shutdown event Windows ends the process at
// once, so the handler holds it until the run has wound down (the handler's thread ends with the
// process) or until this long has passed; Windows itself gives up waiting after about 5 s.
constexpr DWORD kWindDownMs = 10000;

BOOL WINAPI onConsoleEvent(DWORD event)
{
    const int signalNumber = signalForConsoleEvent(event);
    if (signalNumber == 0)
        return FALSE;
    requestInterruption(signalNumber);
    if (signalNumber == SIGTERM)
        ::Sleep(kWindDownMs);
    return TRUE;
}

} // namespace

int signalForConsoleEvent(unsigned long event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        return SIGINT;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        return SIGTERM;
    default:
        return 0;
    }
}

void installInterruptHandlers()
{
    ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}
