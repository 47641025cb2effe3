#include "physics/CollisionDetection.h"
#include "core/Engine.h"
#include "ecs/Message.h"
#include "ecs/MessageSystem.h"
#include "physics/AABBTree.h"
#include "physics/PhysicsRoom.h"
#include "physics/RigidBody.h"
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace {
PlayerCollision MakeCollision(const PhysicsRoom& room, int32_t id, Entity entity, Entity other) {
    PlayerCollision m;
    m.id = id;
    m.entity = entity;
    m.other = other;
    PlayerCollision::CopyName(m.nameA, room.NameOf(entity));
    PlayerCollision::CopyName(m.nameB, room.NameOf(other));
    return m;
}

void Post(const PlayerCollision& m) {
    if (MessageSystem* messages = GetEngine().messageSystem)
        messages->Post(m);
}
} // namespace

void CollisionDetection::Update(float dt) {
    PhysicsRoom room = PhysicsRoom::Current();
    if (!room.valid())
        return;
    detectionPass = true;
    for (RigidBody& body : room.bodies->components) {
        body.contacts.clear();
        body.collided = false;
        body.inTrigger = false;
    }
    DetectPairs();
    detectionPass = false;
}

void CollisionDetection::NotifyContacts(const PhysicsRoom& room, const RigidBody& body) {
    // A copy: observers run re-entrantly and must see the list as it is now.
    m_notified.assign(body.contacts.begin(), body.contacts.end());
    for (Entity other : m_notified)
        Notify(MakeCollision(room, MsgPlayerContact, body.entity, other));
}

void CollisionDetection::BuildBroadPhase() {
    m_gridBoxes.clear();
    m_gridBodies.clear();
    m_gridSlot.assign(m_bodyColliders.size(), -1);
    for (size_t j = 0; j < m_bodyColliders.size(); ++j) {
        const Collider* c = m_bodyColliders[j];
        if (!c || !c->active)
            continue;
        m_gridSlot[j] = static_cast<int32_t>(m_gridBoxes.size());
        m_gridBoxes.push_back(StaticGrid::BoxOf(*c));
        m_gridBodies.push_back(static_cast<uint32_t>(j));
    }
    m_grid.Build(m_gridBoxes);
    m_gridBuilt = true;
}

bool CollisionDetection::BroadPhaseStale(size_t i) const {
    for (size_t j = i + 1; j < m_bodyColliders.size(); ++j) {
        const Collider* c = m_bodyColliders[j];
        const int32_t slot = c && c->active ? 0 : -1;
        if ((slot < 0) != (m_gridSlot[j] < 0))
            return true;
        if (slot >= 0 && !(m_gridBoxes[static_cast<size_t>(m_gridSlot[j])] == StaticGrid::BoxOf(*c)))
            return true;
    }
    return false;
}

bool CollisionDetection::LaterNeighbours(size_t i, const Collider& ca) {
    if (!m_gridBuilt)
        return false;
    // A's reach as the earlier body: its box, or its proximity box where larger.
    StaticGrid::Box reach = StaticGrid::BoxOf(ca);
    if (ca.HasFat) {
        reach.halfWidth = std::max(std::fabs(reach.halfWidth), std::fabs(ca.FatHalfWidth));
        reach.halfHeight = std::max(std::fabs(reach.halfHeight), std::fabs(ca.FatHalfHeight));
    }
    if (!m_grid.Candidates(reach, m_partners))
        return false;
    // Grid boxes are in body order, so the partners come out ascending too.
    size_t kept = 0;
    for (uint32_t box : m_partners)
        if (m_gridBodies[box] > i)
            m_partners[kept++] = m_gridBodies[box];
    m_partners.resize(kept);
    return true;
}

void CollisionDetection::TestPair(const PhysicsRoom& room, std::vector<RigidBody>& bodies, size_t i,
                                  const Collider& ca, size_t j) {
    // Only A's mask is consulted.
    const Collider* cb = m_bodyColliders[j];
    if (!cb || !cb->active || !LayerAccepts(ca.Layer, cb->Tag))
        return;
    const float dx = std::fabs(ca.centre.x - cb->centre.x);
    const float dy = std::fabs(ca.centre.y - cb->centre.y);
    if (detectionPass && ca.HasFat && dx < cb->HalfWidth + ca.FatHalfWidth && dy < ca.FatHalfHeight + cb->HalfHeight)
        Post(MakeCollision(room, MsgCollisionDetected, bodies[i].entity, bodies[j].entity));
    // A trigger as the earlier body makes no contact; as the later one it does.
    if (dx < cb->HalfWidth + ca.HalfWidth && dy < cb->HalfHeight + ca.HalfHeight && !ca.IsTrigger) {
        bodies[i].collided = true;
        bodies[j].collided = true;
        bodies[i].contacts.push_back(bodies[j].entity);
        bodies[j].contacts.push_back(bodies[i].entity);
    }
}

void CollisionDetection::DetectPairs() {
    PhysicsRoom room = PhysicsRoom::Current();
    if (!room.valid())
        return;
    std::vector<RigidBody>& bodies = room.bodies->components;
    AABBTree* store = GetEngine().aabbTree;
    // Each body's collider, looked up once per run instead of once per pair. The
    // pointers stay valid because nothing adds or removes colliders during a run,
    // and reading through them still sees every change made by observers.
    m_bodyColliders.resize(bodies.size());
    for (size_t i = 0; i < bodies.size(); ++i)
        m_bodyColliders[i] = room.colliders->Find(bodies[i].entity);
    m_gridBuilt = false;
    if (useBroadPhase && bodies.size() >= BroadPhaseFrom)
        BuildBroadPhase();

    for (size_t i = 0; i < bodies.size(); ++i) {
        const Collider* live = m_bodyColliders[i];
        if (!live || !live->active)
            continue;
        const Collider ca = *live; // the run works on copies taken as each body is visited
        const Entity a = bodies[i].entity;

        if (LaterNeighbours(i, ca)) {
            for (uint32_t j : m_partners)
                TestPair(room, bodies, i, ca, j);
        } else {
            for (size_t j = i + 1; j < bodies.size(); ++j)
                TestPair(room, bodies, i, ca, j);
        }

        // Player and clone bodies: every contact so far, also in the re-detection run.
        const uint32_t tag = static_cast<uint32_t>(ca.Tag);
        if (tag == 0 || tag == 1) {
            NotifyContacts(room, bodies[i]);
            if (m_gridBuilt && !m_notified.empty() && BroadPhaseStale(i))
                BuildBroadPhase();
        }

        if ((ca.Layer & Collider::StaticStoreBit) && store && store->QueryOverlaps(ca))
            bodies[i].collided = true;

        RigidBody& body = bodies[i];
        if (detectionPass && body.inTrigger != body.previousInTrigger) {
            // Leaving still names the last trigger entered.
            PlayerCollision m = MakeCollision(room, MsgTriggerChanged, a,
                                              static_cast<Entity>(body.triggerEntity));
            m.extra.b = body.inTrigger;
            Post(m);
            body.previousInTrigger = body.inTrigger;
        }
    }
}

namespace {
// Hit of the ray with the segment start-end, if any.
bool RayHitsEdge(Vec3 o, Vec3 d, Vec3 start, Vec3 end, Vec3& hit) {
    float ex = end.x - start.x, ey = end.y - start.y;
    float len = std::sqrt(ex * ex + ey * ey);
    if (len == 0.0f)
        return false;
    const float nx = -ey / len, ny = ex / len;
    const float nd = nx * d.x + ny * d.y;
    if (nd == 0.0f)
        return false;
    const float t = ((nx * start.x + ny * start.y) - (nx * o.x + ny * o.y)) / nd;
    if (t < 0.0f)
        return false;
    const Vec3 p = o + d * t;
    auto dot = [](Vec3 u, Vec3 v) { return u.x * v.x + u.y * v.y + u.z * v.z; };
    if (dot(p - start, end - start) < 0.0f || dot(p - end, start - end) < 0.0f)
        return false;
    hit = p;
    return true;
}
} // namespace

Vec3 CollisionDetection::RayCast(Vec3 o, Vec3 d, uint8_t mask) const {
    PhysicsRoom room = PhysicsRoom::Current();
    Vec3 hit = o;
    if (!room.valid())
        return hit;
    float best = FLT_MAX;
    for (const Collider& c : room.colliders->components) {
        if (!c.active || !LayerAccepts(mask, c.Tag))
            continue;
        const float w = c.HalfWidth, h = c.HalfHeight;
        const float x = c.centre.x, y = c.centre.y, z = c.depth;
        // The line must pass within the box's circumscribed circle.
        const float cross = (x - o.x) * d.y - (y - o.y) * d.x;
        if (!(cross * cross / (d.x * d.x + d.y * d.y) <= w * w + h * h))
            continue;
        const Vec3 edges[4][2] = {
            {{x + w, y + h, z}, {x - w, y + h, z}}, // top
            {{x + w, y - h, z}, {x - w, y - h, z}}, // bottom
            {{x - w, y + h, z}, {x - w, y - h, z}}, // left
            {{x + w, y - h, z}, {x + w, y + h, z}}, // right
        };
        for (const auto& edge : edges) {
            Vec3 p;
            if (!RayHitsEdge(o, d, edge[0], edge[1], p))
                continue;
            const Vec3 r = p - o;
            const float dist = r.x * r.x + r.y * r.y + r.z * r.z;
            if (dist < best) {
                hit = p;
                best = dist;
            }
        }
        // Aiming from inside such a box goes nowhere; best stays, so a nearer
        // edge of a later box still wins.
        if (c.Tag == RayStopTag && std::fabs(o.x - x) < std::trunc(w) &&
            std::fabs(o.y - y) < std::trunc(h))
            hit = o;
    }
    return hit;
}
