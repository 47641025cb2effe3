/*
 * Works out a piecewise linear fade from a queue of points. AddFadePoint keeps the clocks strictly
 * ascending, which the search in GainAt relies on and which keeps its divisor above zero. GainAt
 * trims the queue as it goes, so the clock it is given should not run backwards.
 */
#include "platform/al/VoiceSchedule.h"
#include <algorithm>

void VoiceSchedule::Reset() {
    m_points.clear();
    m_gain = 1.0f;
    m_stopClock = kNever;
}

void VoiceSchedule::AddFadePoint(uint64_t clock, float gain) {
    while (!m_points.empty() && m_points.back().clock >= clock)
        m_points.pop_back();
    m_points.push_back({clock, gain});
}

float VoiceSchedule::GainAt(uint64_t now) {
    if (m_points.empty())
        return m_gain;
    if (now >= m_points.back().clock) {
        // Finished: the stage rests at the last point, exactly.
        m_gain = m_points.back().gain;
        m_points.clear();
        return m_gain;
    }
    auto next = std::upper_bound(m_points.begin(), m_points.end(), now,
                                 [](uint64_t c, const Point& p) { return c < p.clock; });
    if (next == m_points.begin())
        return m_gain; // before the first point the stage holds
    const Point& a = *(next - 1);
    const Point& b = *next;
    // Between (100, 1.0) and (200, 0.0), clock 150 gives t = 0.5 and a gain of 0.5.
    float t = static_cast<float>(now - a.clock) / static_cast<float>(b.clock - a.clock);
    m_gain = a.gain + (b.gain - a.gain) * t;
    // Point a stays, since the next call still starts from it.
    m_points.erase(m_points.begin(), next - 1);
    return m_gain;
}
