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
//
// The pair loop tests body A against every later body B. With many bodies a grid
// over the bodies (built at the start of each run) names the later bodies near
// A instead, in array order, so contacts, messages and notifications come out
// exactly as the plain loop gives them. Observers may move bodies while they
// are told of a contact; the grid is rebuilt when one did.
#include "core/ISystem.h"
#include "core/Math.h"
#include "ecs/Component.h"
#include "ecs/Observer.h"
#include "physics/StaticGrid.h"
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

    // Later bodies through the grid; off: the plain pair loop (the tests compare them).
    bool useBroadPhase = true;
    // Below this many bodies the plain loop is cheaper than building the grid.
    static constexpr size_t BroadPhaseFrom = 16;

private:
    void TestPair(const PhysicsRoom& room, std::vector<RigidBody>& bodies, size_t i, const Collider& ca,
                  size_t j);
    // The pair-loop partners of body i, ascending, into m_partners; false: every later body.
    bool LaterNeighbours(size_t i, const Collider& ca);
    void BuildBroadPhase();
    // True when a body after `i` moved, resized, or was switched since the grid was built.
    bool BroadPhaseStale(size_t i) const;
    void NotifyContacts(const PhysicsRoom& room, const RigidBody& body);

    // Scratch of DetectPairs, kept so a run allocates nothing once warmed up.
    std::vector<Collider*> m_bodyColliders; // per body index
    std::vector<StaticGrid::Box> m_gridBoxes; // boxes of the bodies in the grid, in body order
    std::vector<uint32_t> m_gridBodies;       // body index of each grid box
    std::vector<int32_t> m_gridSlot;          // per body: its grid box, or -1 (no enabled collider)
    StaticGrid m_grid;
    bool m_gridBuilt = false;
    std::vector<uint32_t> m_partners;
    std::vector<Entity> m_notified; // the contact list as the observers are told it
};
