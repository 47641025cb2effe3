#pragma once
// Angle helpers shared by bones, constraints and timelines.

#include "platform/StableMath.h"
#include <cmath>

namespace skel {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDegRad = kPi / 180.0f;
constexpr float kRadDeg = 180.0f / kPi;

inline float cosDeg(float d) { return stable::Cos(d * kDegRad); }
inline float sinDeg(float d) { return stable::Sin(d * kDegRad); }

// One correction into [-pi, pi] (inputs are within a turn and a half of it).
inline float wrapPi(float r) { return r > kPi ? r - 2 * kPi : r < -kPi ? r + 2 * kPi : r; }
// One correction into [-180, 180].
inline float wrapOnce180(float d) { return d > 180 ? d - 360 : d < -180 ? d + 360 : d; }
// d minus the nearest whole number of turns; an exact half turn comes out as -180.
inline float wrap180(float d) { return d - std::floor(d / 360 + 0.5f) * 360; }

} // namespace skel
