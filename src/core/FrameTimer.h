#pragma once
#include "core/ISystem.h"
#include <cstdint>

class Clock;

// Frame timing on the high-resolution counter, with the 5 ms minimum frame time.
class FrameTimer : public ISystem {
public:
    explicit FrameTimer(Clock* clock) : m_clock(clock) {}
    std::string GetName() override { return "Frame Timer"; }
    bool Init() override;
    // One frame measurement including the limiter's sleep; returns frameTime.
    double Step();
    // Forget the time elapsed so far (after a window drag).
    void ResetCounter();
    Clock* GetClock() const { return m_clock; }
    void SetClock(Clock* clock) { m_clock = clock; }

    int64_t frequency = 0;        // counter ticks per second, refreshed once a second
    uint64_t secondStart = 0;     // counter at the start of the current second
    int32_t framesThisSecond = 0;
    int32_t framesPerSecond = 0;  // frames counted in the previous second
    uint64_t lastCounter = 0;     // counter at the end of the previous measurement
    double frameTime = 0.0;       // seconds of the last frame, sleep included
    double minFrameTime = 0.0;    // limiter; 0.005 once the engine is up

private:
    double Measure();
    Clock* m_clock;
};
