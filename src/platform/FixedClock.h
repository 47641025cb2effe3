#pragma once
#include "platform/Clock.h"

// A clock that moves only when told: each frame advances it by a fixed step,
// and the limiter's sleep advances it by the time slept.
class FixedClock final : public Clock {
public:
    static constexpr uint64_t TicksPerSecond = 1000000;
    uint64_t Counter() override { return now; }
    uint64_t Frequency() override { return TicksPerSecond; }
    void SleepMs(uint32_t ms) override {
        now += uint64_t(ms) * (TicksPerSecond / 1000);
        sleptMs += ms;
    }
    void Advance(double seconds) { now += static_cast<uint64_t>(seconds * TicksPerSecond); }

    uint64_t now = 1;
    uint64_t sleptMs = 0;
};
