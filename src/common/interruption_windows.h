#pragma once

// What a console control event (CTRL_C_EVENT, CTRL_CLOSE_EVENT, ... by its number) requests: the
// POSIX signal the same wish sends on Linux (SIGINT or SIGTERM), or 0 for an event it does not
// know. Part of the Windows seam, for its tests; see interruption_windows.cpp.
int signalForConsoleEvent(unsigned long event);
