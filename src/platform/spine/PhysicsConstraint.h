#pragma once
// Makes a bone lag behind and spring back toward its animated pose: its
// translation, rotation, shear and scale are simulated at a fixed step from
// the skeleton's clock (Skeleton::update).

#include "platform/spine/ConstraintData.h"
#include "platform/spine/Updatable.h"

namespace skel {

class Bone;
class Skeleton;

class PhysicsConstraint : public Updatable {
public:
    PhysicsConstraint(const PhysicsConstraintData& data, Skeleton& skeleton);

    // The parameters only; the simulation keeps running.
    void setToSetupPose();
    // Forgets the simulation: the next update starts from the pose as it is.
    void reset();
    void update(Physics physics) override;
    const std::string& name() const override { return data.name; }
    // The skeleton moved by (x, y) without that being motion to simulate.
    void translate(float x, float y);

    const PhysicsConstraintData& data;
    Bone* bone;
    Skeleton& skeleton;
    float inertia = 1, strength = 100, damping = 1, massInverse = 1, wind = 0, gravity = 0, mix = 1;
    bool active = false;

private:
    bool m_reset = true;      // the next update only records positions
    float m_ux = 0, m_uy = 0; // bone position last fed to the translation
    float m_cx = 0, m_cy = 0; // bone position after the last update
    float m_tx = 0, m_ty = 0; // bone X axis times its length after the last update
    float m_xOffset = 0, m_xVelocity = 0, m_yOffset = 0, m_yVelocity = 0;
    float m_rotateOffset = 0, m_rotateVelocity = 0; // radians
    float m_scaleOffset = 0, m_scaleVelocity = 0;
    float m_remaining = 0; // simulation time not yet stepped
    float m_lastTime = 0;  // skeleton time of the last update
};

} // namespace skel
