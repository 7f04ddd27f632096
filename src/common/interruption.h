#pragma once

// A request to stop, made by a signal handler (Ctrl+C, SIGTERM) of a command-line program and
// honoured by the long loops of the core: loading and unmasking a package, reading its manifest,
// building a package. Such a loop ends as a failure that leaves nothing half-done (temporary files
// removed) and tells the caller it was interrupted. Programs that never request it (the window)
// see no change.

// Makes SIGINT (Ctrl+C) and SIGTERM requests to stop, for a command-line program.
void installInterruptHandlers();

// Safe to call from a signal handler: records the signal and counts it.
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
