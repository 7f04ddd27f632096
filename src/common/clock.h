#pragma once

#include <cstdint>

// The time deadlines are measured on: milliseconds of a monotonic clock, so that a change of the
// wall clock (a daylight-saving switch, a time server's correction) neither cuts a wait short nor
// stretches it. Only differences between two readings mean anything.
//
// Procedures and the link driver take one as a parameter; tests hand them a clock of their own
// that they advance, so a 4 s timeout passes in no time at all.
class Clock {
public:
    virtual ~Clock() = default;

    virtual std::int64_t nowMs() const = 0;
};

// The system's monotonic clock. It keeps no state, so every user may share it.
Clock& systemClock();
