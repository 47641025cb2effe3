/*
 * Simulates damped springs that displace a bone from its animated world transform. update turns
 * the bone's movement since the last run into offsets, advances them in fixed steps, adds them to
 * the world transform and records the result for the next run. It must therefore run after the
 * animated pose is in the bone. Translation steps first, because rotation and scale react to the
 * shifted position. reset and translate adjust the recorded state between updates.
 */
#include "platform/spine/PhysicsConstraint.h"

#include <algorithm>
#include <cmath>

#include "platform/spine/Bone.h"
#include "platform/spine/Skeleton.h"
#include "platform/spine/SkeletonData.h"
#include "platform/spine/SpineMath.h"
#include "platform/StableMath.h"

// Every quantity stays a 32-bit float and is accumulated in the order the
// editor's runtimes use: the number of fixed steps per frame depends on how
// the leftover time rounds, and a step more or less shows within a second.

namespace skel {

namespace {
float clampTo(float v, float limit) { return v > limit ? limit : v < -limit ? -limit : v; }
} // namespace

PhysicsConstraint::PhysicsConstraint(const PhysicsConstraintData& constraintData, Skeleton& owner)
    : data(constraintData), bone(owner.bones[size_t(constraintData.bone)].get()), skeleton(owner) {
    setToSetupPose();
}

void PhysicsConstraint::setToSetupPose() {
    inertia = data.inertia;
    strength = data.strength;
    damping = data.damping;
    massInverse = data.massInverse;
    wind = data.wind;
    gravity = data.gravity;
    mix = data.mix;
}

void PhysicsConstraint::reset() {
    m_remaining = 0;
    m_lastTime = skeleton.time;
    // m_tx and m_ty need no clearing: the next simulating update only records, and writes them
    // before they are read.
    m_reset = true;
    m_xOffset = m_xVelocity = m_yOffset = m_yVelocity = 0;
    m_rotateOffset = m_rotateVelocity = m_scaleOffset = m_scaleVelocity = 0;
}

void PhysicsConstraint::translate(float x, float y) {
    // Shifting the recorded positions with the skeleton cancels the jump in the differences update
    // takes. The tip vector m_tx, m_ty is relative to the bone and stays.
    m_ux += x;
    m_uy += y;
    m_cx += x;
    m_cy += y;
}

void PhysicsConstraint::update(Physics physics) {
    if (mix == 0 || physics == Physics::None) return;
    const bool x = data.x > 0, y = data.y > 0, rotateOrShearX = data.rotate > 0 || data.shearX > 0,
               scaleX = data.scaleX > 0;
    Bone& b = *bone;
    const float l = b.data.length;

    // Pose shows the stored offsets without advancing time; rotation and scale are applied by the
    // shared code below.
    if (physics == Physics::Pose) {
        if (x) b.worldX += m_xOffset * mix * data.x;
        if (y) b.worldY += m_yOffset * mix * data.y;
    } else {
        if (physics == Physics::Reset) reset();
        const float delta = std::max(skeleton.time - m_lastTime, 0.0f);
        m_remaining += delta;
        m_lastTime = skeleton.time;
        const float bx = b.worldX, by = b.worldY;
        if (m_reset) {
            m_reset = false;
            m_ux = bx;
            m_uy = by;
        } else {
            float a = m_remaining, d = -1;
            const float i = inertia, t = data.step, f = skeleton.data.referenceScale;
            // The most one update may feed in: limit 5000 over 0.016 seconds at scale 1 allows 80
            // units. With no time passed it is 0, so movement adds no offset.
            const float qx = data.limit * delta * std::fabs(skeleton.scaleX);
            const float qy = data.limit * delta * std::fabs(skeleton.scaleY);
            if (x || y) {
                if (x) {
                    // The offset points back to where the bone was: a move of 10 with inertia 0.5
                    // adds -5, within the limit.
                    m_xOffset += clampTo((m_ux - bx) * i, qx);
                    m_ux = bx;
                }
                if (y) {
                    m_yOffset += clampTo((m_uy - by) * i, qy);
                    m_uy = by;
                }
                if (a >= t) {
                    // Damping is given per sixtieth of a second, so a step of 1/30 squares it:
                    // 0.85 becomes 0.7225.
                    d = stable::Pow(damping, 60 * t);
                    const float m = massInverse * t, e = strength, w = wind * f, g = gravity * f;
                    do {
                        if (x) {
                            // Velocity changes before the offset and is damped after it; another
                            // order gives other motion. The spring settles where w equals
                            // m_xOffset * e, so w 1000 and strength 100 rest at 10.
                            m_xVelocity += (w - m_xOffset * e) * m;
                            m_xOffset += m_xVelocity * t;
                            m_xVelocity *= d;
                        }
                        if (y) {
                            m_yVelocity -= (g + m_yOffset * e) * m;
                            m_yOffset += m_yVelocity * t;
                            m_yVelocity *= d;
                        }
                        a -= t;
                    } while (a >= t);
                }
                if (x) b.worldX += m_xOffset * mix * data.x;
                if (y) b.worldY += m_yOffset * mix * data.y;
            }
            if (rotateOrShearX || scaleX) {
                const float ca = stable::Atan2(b.c, b.a);
                float c, s, mr = 0;
                const float dx = clampTo(m_cx - b.worldX, qx), dy = clampTo(m_cy - b.worldY, qy);
                if (rotateOrShearX) {
                    mr = (data.rotate + data.shearX) * mix;
                    // The angle from the bone's new origin to its previous tip, less the angle
                    // shown now, is how far the bone lags.
                    float r = stable::Atan2(dy + m_ty, dx + m_tx) - ca - m_rotateOffset * mr;
                    // Wraps r to half a turn either way: 3.5 becomes about -2.783.
                    m_rotateOffset += (r - std::ceil(r / (2 * kPi) - 0.5f) * (2 * kPi)) * i;
                    r = m_rotateOffset * mr + ca;
                    c = stable::Cos(r);
                    s = stable::Sin(r);
                    if (scaleX) {
                        r = l * b.worldScaleX();
                        // The lag along the bone's axis as a share of its world length; a zero
                        // length is skipped to avoid dividing by it.
                        if (r > 0) m_scaleOffset += (dx * c + dy * s) * i / r;
                    }
                } else {
                    c = stable::Cos(ca);
                    s = stable::Sin(ca);
                    const float r = l * b.worldScaleX();
                    if (r > 0) m_scaleOffset += (dx * c + dy * s) * i / r;
                }
                // Rotation and scale step through the same stretch of time as translation, so the
                // count starts over.
                a = m_remaining;
                if (a >= t) {
                    if (d == -1) d = stable::Pow(damping, 60 * t);
                    const float m = massInverse * t, e = strength, w = wind, g = gravity, h = l / f;
                    while (true) {
                        a -= t;
                        if (scaleX) {
                            m_scaleVelocity += (w * c - g * s - m_scaleOffset * e) * m;
                            m_scaleOffset += m_scaleVelocity * t;
                            m_scaleVelocity *= d;
                        }
                        if (rotateOrShearX) {
                            m_rotateVelocity -= ((w * s + g * c) * h + m_rotateOffset * e) * m;
                            m_rotateOffset += m_rotateVelocity * t;
                            m_rotateVelocity *= d;
                            if (a < t) break;
                            const float r = m_rotateOffset * mr + ca;
                            c = stable::Cos(r);
                            s = stable::Sin(r);
                        } else if (a < t) {
                            break;
                        }
                    }
                }
            }
            // The unstepped rest carries over: 0.6 with a step of 0.25 runs two steps and leaves
            // 0.1.
            m_remaining = a;
        }
        m_cx = b.worldX;
        m_cy = b.worldY;
    }

    if (rotateOrShearX) {
        const float o = m_rotateOffset * mix;
        const auto turn = [](float& ux, float& uy, float r) {
            const float s = stable::Sin(r), c = stable::Cos(r), px = ux;
            ux = c * px - s * uy;
            uy = s * px + c * uy;
        };
        if (data.shearX > 0) {
            float r = 0;
            if (data.rotate > 0) {
                r = o * data.rotate;
                turn(b.b, b.d, r);
            }
            // The X axis takes rotation and shear together, the Y axis rotation alone, which
            // matches the sum in mr.
            turn(b.a, b.c, r + o * data.shearX);
        } else {
            turn(b.a, b.c, o * data.rotate);
            turn(b.b, b.d, o * data.rotate);
        }
    }
    if (scaleX) {
        const float s = 1 + m_scaleOffset * mix * data.scaleX;
        b.a *= s;
        b.c *= s;
    }
    if (physics != Physics::Pose) {
        m_tx = l * b.a;
        m_ty = l * b.c;
    }
    b.updateAppliedTransform();
}

} // namespace skel
