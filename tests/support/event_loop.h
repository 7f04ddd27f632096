#pragma once

#include <functional>

// Runs the toolkit's event loop (timers included) until done() is true or timeoutMs have passed.
// Returns done(). Works in the console test program and under a display alike.
bool runEventLoopUntil(const std::function<bool()>& done, long timeoutMs);

// Runs the event loop for the given time, whatever happens.
void runEventLoopFor(long ms);
