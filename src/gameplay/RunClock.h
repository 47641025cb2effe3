#pragma once
// Real time for what is measured across frames (a level's time, the timed
// run): the engine's high-resolution counter, so time in menus and pauses
// counts. Replays and tests run on their fixed clock, and so measure the same
// on every run.
#include "core/Engine.h"
#include "platform/Clock.h"
#include <chrono>
#include <cstdint>

// Nanoseconds on the engine's clock (whole seconds and the remainder apart, so
// a large counter does not overflow).
inline int64_t RunClockNanoseconds() {
    Engine& engine = GetEngine();
    Clock* clock = engine.timer ? engine.timer->GetClock() : nullptr;
    uint64_t frequency = clock ? clock->Frequency() : 0;
    if (!frequency)
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    uint64_t counter = clock->Counter();
    uint64_t seconds = counter / frequency, rest = counter % frequency;
    return static_cast<int64_t>(seconds * 1000000000ull + rest * 1000000000ull / frequency);
}
