#pragma once
// What both backends keep per voice besides the sound itself: the fade stage
// with its points on the output clock, and the clock at which the voice stops.
#include <chrono>
#include <cstdint>
#include <vector>

// The output clock: samples at `rate` since construction, from a steady clock,
// so it runs on whether or not anyone is playing or asking.
class SampleClock {
public:
    explicit SampleClock(int rate) : m_rate(rate), m_start(std::chrono::steady_clock::now()) {}
    uint64_t Now() const {
        auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::steady_clock::now() - m_start).count();
        return static_cast<uint64_t>(ns) * static_cast<uint64_t>(m_rate) / 1000000000ull;
    }
    int Rate() const { return m_rate; }

private:
    int m_rate;
    std::chrono::steady_clock::time_point m_start;
};

class VoiceSchedule {
public:
    void Reset();
    // Points at or after `clock` are replaced; the fade runs linearly between points.
    void AddFadePoint(uint64_t clock, float gain);
    // The fade gain at `now`; points already passed are dropped.
    float GainAt(uint64_t now);
    bool Fading() const { return !m_points.empty(); }
    void SetStopClock(uint64_t end) { m_stopClock = end; }
    bool StopDue(uint64_t now) const { return now >= m_stopClock; }
    bool StopPending() const { return m_stopClock != kNever; }
    float Gain() const { return m_gain; }

private:
    static constexpr uint64_t kNever = ~0ull;
    struct Point {
        uint64_t clock;
        float gain;
    };
    std::vector<Point> m_points; // ascending clock
    float m_gain = 1.0f;         // the stage as of the last evaluation
    uint64_t m_stopClock = kNever;
};
