#pragma once
#include <cstdint>

// The high-resolution counter and the limiter's sleep. Tests replace it with a
// clock that advances by a fixed frame time.
class Clock {
public:
    virtual ~Clock() = default;
    virtual uint64_t Counter() = 0;
    virtual uint64_t Frequency() = 0;
    virtual void SleepMs(uint32_t ms) = 0;
};

Clock* CreateSystemClock();
