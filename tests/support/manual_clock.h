#pragma once

#include <cstdint>

#include "common/clock.h"

// A clock that stands still until the test moves it: deadlines pass exactly when the test says.
class ManualClock : public Clock {
public:
    std::int64_t nowMs() const override { return now_; }
    void advance(std::int64_t ms) { now_ += ms; }

private:
    std::int64_t now_ = 1000000;
};
