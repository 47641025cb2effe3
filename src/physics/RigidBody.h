#pragma once
// What makes an entity move: velocity, acceleration, weight and axis locks, and
// the per-frame contact state that detection fills and resolution consumes.
// The owner is the component's `entity`; a body whose `active` is false is not
// integrated.
#include "core/Math.h"
#include "ecs/Component.h"
#include "physics/Collider.h"
#include <cstdint>
#include <vector>

struct RigidBody : Component {
    RigidBody() { type = CRigidBody; }

    // Blocked-side bits: which way resolution pushed the body this frame.
    static constexpr uint8_t BlockedRight = 1;  // stopped moving toward +x
    static constexpr uint8_t BlockedLeft = 2;   // stopped moving toward -x
    static constexpr uint8_t BlockedTop = 4;    // a ceiling
    static constexpr uint8_t BlockedBottom = 8; // standing on something
    // Axis-lock bits.
    static constexpr uint8_t YLock = 1;
    static constexpr uint8_t XLock = 2;

    uint8_t blocked = 0;            // cleared by Dynamics every frame
    Vec3 Acceleration;              // added to the velocity each step, scaled by the step
    Vec3 Velocity;                  // units per second
    Vec3 PreviousPosition;          // transform position at the start of the last step
    bool collided = false;          // any contact in the latest detection
    bool inTrigger = false;         // overlaps a static trigger region
    bool previousInTrigger = false; // in-trigger state last reported by message 8
    std::vector<Entity> contacts;   // in insertion order, duplicates allowed
    int32_t triggerEntity = -1;     // last static trigger region entered
    float Weight = 0;               // push share; 0 also means no gravity
    uint8_t locks = 0;              // YLock | XLock: locked axes keep zero velocity

    bool Has(uint8_t side) const { return (blocked & side) != 0; }
    bool Locked(uint8_t lock) const { return (locks & lock) != 0; }
};

// One per manager set; Get is quiet for an entity without a body.
class RigidBodyManager : public ReportingComponentManager<RigidBody> {};
