/*
 * Reads the steady clock in milliseconds and hands every caller the same object, made on first
 * use.
 */
#include "common/clock.h"

#include <chrono>

namespace {

class SteadyClock : public Clock {
public:
    std::int64_t nowMs() const override
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
};

} // namespace

Clock& systemClock()
{
    static SteadyClock clock;
    return clock;
}
