/*
 * Answers the clock from SDL: elapsed seconds are the difference of two Counter values divided by
 * Frequency.
 */
#include "platform/Clock.h"
#include <SDL.h>

namespace {
class SdlClock final : public Clock {
public:
    uint64_t Counter() override { return SDL_GetPerformanceCounter(); }
    uint64_t Frequency() override { return SDL_GetPerformanceFrequency(); }
    void SleepMs(uint32_t ms) override { SDL_Delay(ms); }
};
} // namespace

Clock* CreateSystemClock() { return new SdlClock(); }
