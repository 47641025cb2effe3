#include "core/FrameTimer.h"
#include "platform/Clock.h"

bool FrameTimer::Init() {
    lastCounter = m_clock->Counter();
    return true;
}

void FrameTimer::ResetCounter() { lastCounter = m_clock->Counter(); }

double FrameTimer::Measure() {
    uint64_t counter = m_clock->Counter();
    // The counter may step backwards (another core, a resumed machine): count it as 0.
    int64_t elapsed = static_cast<int64_t>(counter - lastCounter);
    lastCounter = counter;
    if (elapsed < 0)
        elapsed = 0;
    // Before the first one-second window the frequency is 0; the quotient is then
    // an infinity in floating point, never an integer division by zero.
    return static_cast<double>(elapsed) / static_cast<double>(frequency);
}

double FrameTimer::Step() {
    framesThisSecond += 1;
    uint64_t counter = m_clock->Counter();
    double sinceSecond = static_cast<double>(static_cast<int64_t>(counter - secondStart)) /
                         static_cast<double>(frequency);
    if (!(sinceSecond <= 1.0)) {
        framesPerSecond = framesThisSecond;
        framesThisSecond = 0;
        frequency = static_cast<int64_t>(m_clock->Frequency());
        secondStart = m_clock->Counter();
    }
    frameTime = Measure();
    if (minFrameTime != 0.0 && minFrameTime > frameTime) {
        m_clock->SleepMs(static_cast<uint32_t>((minFrameTime - frameTime) * 1000.0));
        frameTime += Measure();
    }
    return frameTime;
}
