// What every pad back end shares: the rumble asked for is kept, and reaches
// the motors only while the pad is not suspended.
#include "platform/input/GamePad.h"

void GamePad::SetVibration(float low, float high) {
    m_low = low;
    m_high = high;
    if (!m_suspended)
        ApplyVibration(m_low, m_high);
}

void GamePad::Suspend() {
    m_suspended = true;
    ApplyVibration(0, 0);
}

void GamePad::Resume() {
    m_suspended = false;
    if (m_low > 0 || m_high > 0)
        ApplyVibration(m_low, m_high);
}
