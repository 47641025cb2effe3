/*
 * Holds copies of static colliders and tests one body's box against them, writing solid contacts
 * and trigger hits into its RigidBody. With enough copies a grid narrows the candidates, otherwise
 * all are scanned; adding or clearing marks that grid stale, and the next query that uses it
 * rebuilds it.
 */
#include "physics/AABBTree.h"
#include "core/Engine.h"
#include "physics/CollisionDetection.h"
#include "physics/PhysicsRoom.h"
#include "physics/PhysicsSound.h"
#include "physics/RigidBody.h"
#include <cmath>
#include <cstring>

void AABBTree::Insert(const Collider& collider) {
    m_snapshots.push_back(collider);
    m_gridStale = true;
}

void AABBTree::Clear() {
    m_snapshots.clear();
    m_gridStale = true;
}

void AABBTree::DisableEntity(Entity entity) {
    // The grid stays valid: boxes and indices are unchanged, and the query skips inactive copies
    // when it visits them.
    for (Collider& s : m_snapshots)
        if (s.entity == entity)
            s.active = false;
}

void AABBTree::PlaySound(const char* name, Entity owner, bool allowOverlap) {
    PlayPhysicsSound(name, owner, allowOverlap);
}

bool AABBTree::QueryOverlaps(const Collider& b) {
    PhysicsRoom room = PhysicsRoom::Current();
    RigidBody* body = room.valid() ? room.bodies->Find(b.entity) : nullptr;
    if (!body)
        return false;
    const CollisionDetection* detection = GetEngine().collisionDetection;
    const bool detectionPass = detection && detection->detectionPass;

    bool result = false;
    auto visit = [&](const Collider& s) {
        // Here the static snapshot's mask is the one consulted.
        if (!s.active || !LayerAccepts(s.Layer, b.Tag))
            return;
        // The comparison is strict, so boxes that only touch do not count: half widths of 10 and
        // 20 overlap at a centre distance of 29, not at 30.
        if (!(std::fabs(b.centre.x - s.centre.x) < b.HalfWidth + s.HalfWidth &&
              std::fabs(b.centre.y - s.centre.y) < b.HalfHeight + s.HalfHeight))
            return;
        if (!s.IsTrigger) {
            body->contacts.push_back(s.entity);
            result = true;
        } else if (detectionPass) {
            // A trigger never makes the query return true; it is noted on the body, where a later
            // one replaces an earlier.
            body->inTrigger = true;
            body->triggerEntity = static_cast<int32_t>(s.entity);
        }
        // Once per overlapping snapshot; overlap is not allowed, so a box landing
        // across two blocks is heard once.
        if (body->Velocity.y < LandingSpeed && std::strcmp(room.NameOf(b.entity), "Box") == 0)
            PlaySound("BoxLand", b.entity, false);
    };

    if (useIndex && m_snapshots.size() >= IndexFrom) {
        if (m_gridStale) {
            std::vector<StaticGrid::Box> boxes;
            boxes.reserve(m_snapshots.size());
            for (const Collider& s : m_snapshots)
                boxes.push_back(StaticGrid::BoxOf(s));
            m_grid.Build(boxes);
            m_gridStale = false;
        }
        if (m_grid.Candidates(StaticGrid::BoxOf(b), m_candidates)) {
            for (uint32_t i : m_candidates) // ascending: insertion order
                visit(m_snapshots[i]);
            return result;
        }
    }
    for (const Collider& s : m_snapshots)
        visit(s);
    return result;
}
