#pragma once
// Finds which bodies overlap which colliders, once per frame and again inside
// collision resolution. Fills each body's contact list, keeps its trigger state,
// tells the player system about player contacts at once (its observers, id 1)
// and queues trigger changes (id 8) and proximity contacts (id 9). Also answers
// the aiming ray.
//
//   Update       clear the per-frame state, one detection run with the pass flag set
//   DetectPairs  bodies in array order: pair loop, player notification, static
//                test, trigger change
//   RayCast      nearest accepted box edge along a ray
#include "core/ISystem.h"
#include "core/Math.h"
#include "ecs/Component.h"
#include "ecs/Observer.h"
#include <cstdint>
#include <vector>

struct PhysicsRoom;
struct RigidBody;
struct Collider;

class CollisionDetection : public ISystem, public Subject {
public:
    static constexpr int32_t RayStopTag = 3; // a ray starting inside such a box stops at once

    bool Init() override { return false; } // the engine ignores it
    void Update(float dt) override;
    void DetectPairs();
    // Hit point of the ray from `origin` along `direction` with the nearest edge of
    // an enabled collider whose tag `mask` accepts; the origin when nothing is hit.
    Vec3 RayCast(Vec3 origin, Vec3 direction, uint8_t mask) const;

    // Set only while the frame's own pass runs: it gates the queued messages and
    // the recording of static triggers. The re-detection run inside resolution
    // runs without it.
    bool detectionPass = false;

private:
    std::vector<Collider*> m_bodyColliders; // scratch of DetectPairs, per body index
    std::vector<Entity> m_notifyScratch;    // the contacts being reported to the observers
    void NotifyContacts(const PhysicsRoom& room, const RigidBody& body);
};
