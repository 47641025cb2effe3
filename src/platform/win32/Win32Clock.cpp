/*
 * Offers the Windows performance counter as a clock: the difference of two Counter values divided
 * by Frequency is in seconds. The 1 ms timer request lasts as long as the object, and its end must
 * name the same period.
 */
#include "platform/Clock.h"
#include <windows.h>
#include <timeapi.h>

namespace {
class Win32Clock final : public Clock {
public:
    Win32Clock() { timeBeginPeriod(1); } // Sleep(1) sleeps about 1 ms, not a scheduler tick
    ~Win32Clock() override { timeEndPeriod(1); }
    uint64_t Counter() override {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        return static_cast<uint64_t>(now.QuadPart);
    }
    uint64_t Frequency() override {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        return static_cast<uint64_t>(frequency.QuadPart);
    }
    void SleepMs(uint32_t ms) override { Sleep(ms); }
};
} // namespace

Clock* CreateSystemClock() { return new Win32Clock(); }
