#pragma once

// A request to stop, made by Ctrl+C or by the system ending a command-line program, and honoured
// by the long loops of the core: loading and unmasking a package, reading its manifest, building
// a package. Such a loop ends as a failure that leaves nothing half-done (temporary files
// removed) and tells the caller it was interrupted. Programs that never request it (the window)
// see no change.
//
// Requests carry POSIX signal numbers on every system (SIGINT for Ctrl+C, SIGTERM for the end of
// the session), so that an interrupted program ends with 128 + that number everywhere. The
// bookkeeping is interruption.cpp; what turns the system's events into requests is
// interruption_posix.cpp (signal handlers) or interruption_windows.cpp (a console control
// handler), picked by the build.

// For a command-line program: Ctrl+C (on Windows also Ctrl+Break) requests SIGINT; SIGTERM on
// POSIX, and closing the console window, logging off or shutting down on Windows, request SIGTERM.
void installInterruptHandlers();

// Safe to call from a signal handler and from any thread: records the signal and counts it.
void requestInterruption(int signalNumber);
// The signal of the request not yet taken back, or 0.
int interruptionSignal();
bool interruptionRequested();
// How many requests were made since the program started (never taken back).
int interruptionCount();
// Takes the request back: the program chose to go on (a warning was given instead). Only when no
// request came after the count-th (interruptionCount() when the choice was made): a later one
// stands.
void withdrawInterruption(int count);

// What a refused operation says when it stopped for an interruption.
extern const char* const kInterruptedText;
