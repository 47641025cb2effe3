#pragma once
// The dead zones of XInput-class pads, shared by every pad back end: each stick
// axis and each trigger on its own (independent axes), in the raw units of the
// device.
#include <algorithm>
#include <cstdlib>

// Raw thresholds at a full scale of 32767 (the sticks, and triggers as the
// controller layer scales them).
constexpr int LeftStickDeadZone = 7849;
constexpr int RightStickDeadZone = 8689;
constexpr int TriggerDeadZone = 3855; // 30 of 255
constexpr int AxisMax = 32767;

// Linear dead zone: 0 inside, then rescaled so the edge of the zone is 0 and
// full deflection (`fullScale`) is 1.
inline float ApplyDeadZone(int raw, int deadZone, int fullScale = AxisMax) {
    int magnitude = std::abs(raw);
    if (magnitude <= deadZone)
        return 0.0f;
    float v = static_cast<float>(magnitude - deadZone) / static_cast<float>(fullScale - deadZone);
    v = std::min(v, 1.0f);
    return raw < 0 ? -v : v;
}
