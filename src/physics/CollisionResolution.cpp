#include "physics/CollisionResolution.h"
#include "core/Engine.h"
#include "ecs/Message.h"
#include "ecs/MessageSystem.h"
#include "physics/CollisionDetection.h"
#include "physics/PhysicsRoom.h"
#include "physics/RigidBody.h"
#include <cmath>
#include <vector>

namespace {
bool Separated(const Collider& a, const Collider& b) {
    return b.HalfWidth + a.HalfWidth <= std::fabs(a.centre.x - b.centre.x) ||
           b.HalfHeight + a.HalfHeight <= std::fabs(a.centre.y - b.centre.y);
}

void PostImpact(Entity entity, Entity other, float squared) {
    MessageSystem* messages = GetEngine().messageSystem;
    if (!messages)
        return;
    PhysicsRoom room = PhysicsRoom::Current();
    PlayerCollision m;
    m.id = MsgCollisionResolved;
    m.entity = entity;
    m.other = other;
    PlayerCollision::CopyName(m.nameA, room.NameOf(entity));
    PlayerCollision::CopyName(m.nameB, room.NameOf(other));
    m.extra.f = squared;
    messages->Post(m);
}

void StopAlong(Vec3& v, bool vertical) {
    (vertical ? v.y : v.x) = 0;
    v.z = 0;
}
} // namespace

Vec2 CollisionResolution::SmallestPush(Vec2 a, Vec2 b, float sx, float sy) {
    const float dx = a.x - b.x, dy = a.y - b.y;
    const float up = std::fabs(dy - sy);
    const float right = std::fabs(dx - sx);
    const float down = std::fabs(dy + sy);
    const float left = std::fabs(dx + sx);
    if (up < right && up < left && up < down)
        return {0, up};
    if (right < up && right < left && right < down)
        return {right, 0};
    if (down < left)
        return {0, -down};
    if (left < down)
        return {-left, 0};
    return {0, 0};
}

void CollisionResolution::Update(float dt) {
    PhysicsRoom room = PhysicsRoom::Current();
    if (!room.valid())
        return;
    StaticPass(room);
    DynamicPass(room);
    // Appends to the lists the frame's pass left, so the second passes see the old
    // contacts again (most no longer overlap) plus any new ones.
    if (CollisionDetection* detection = GetEngine().collisionDetection)
        detection->DetectPairs();
    StaticPass(room);
    DynamicPass(room);
}

void CollisionResolution::StaticPass(const PhysicsRoom& room) {
    // Every body settles all side pushes first, then floor and ceiling pushes.
    for (RigidBody& body : room.bodies->components) {
        if (!body.collided)
            continue;
        Collider* own = room.colliders->Find(body.entity);
        if (!own)
            continue;
        m_contacts.assign(body.contacts.begin(), body.contacts.end());
        for (bool horizontalOnly : {true, false})
            for (Entity id : m_contacts)
                if (const Collider* block = room.colliders->Find(id); block && block->isStatic)
                    ResolveStatic(body, *own, *block, horizontalOnly);
    }
}

void CollisionResolution::DynamicPass(const PhysicsRoom& room) {
    // Every pair sits in both lists, so it is offered from each side; the second
    // offer usually finds it already apart.
    for (RigidBody& body : room.bodies->components) {
        if (!body.collided)
            continue;
        Collider* own = room.colliders->Find(body.entity);
        if (!own)
            continue;
        m_contacts.assign(body.contacts.begin(), body.contacts.end());
        for (Entity id : m_contacts)
            if (Collider* other = room.colliders->Find(id); other && !other->isStatic)
                ResolveDynamic(body, *own, *other);
    }
}

void CollisionResolution::ResolveStatic(RigidBody& r, Collider& ca, const Collider& cs,
                                        bool horizontalOnly) {
    if (Separated(ca, cs))
        return;
    const Vec2 p = SmallestPush(ca.centre, cs.centre, ca.HalfWidth + cs.HalfWidth,
                                ca.HalfHeight + cs.HalfHeight);
    const float squared = p.x * p.x + p.y * p.y;
    // Reported before the horizontal-only check: a deep vertical push is reported
    // in both calls.
    if (squared > StaticImpact)
        PostImpact(r.entity, cs.entity, squared);
    if (horizontalOnly && p.y != 0)
        return;
    if (p.y != 0)
        r.Velocity = {0, 0, 0}; // landing or hitting a ceiling stops everything

    PhysicsRoom room = PhysicsRoom::Current();
    room.Place(r.entity, {ca.centre.x + p.x, ca.centre.y + p.y, ca.depth}, &ca);

    if (p.x != 0) {
        r.blocked |= p.x > 0 ? RigidBody::BlockedLeft : RigidBody::BlockedRight;
        StopAlong(r.Velocity, false);
    }
    if (p.y != 0) {
        r.blocked |= p.y < 0 ? RigidBody::BlockedTop : RigidBody::BlockedBottom;
        StopAlong(r.Velocity, true);
    }
}

void CollisionResolution::ResolveDynamic(RigidBody& ra, Collider& ca, Collider& cb) {
    if (Separated(ca, cb))
        return;
    PhysicsRoom room = PhysicsRoom::Current();
    RigidBody* rbp = room.bodies->Find(cb.entity);
    Vec3 pa, pb;
    if (!rbp || !room.ReadPosition(ra.entity, pa) || !room.ReadPosition(cb.entity, pb))
        return;
    RigidBody& rb = *rbp;

    const Vec2 p = SmallestPush({pa.x, pa.y}, {pb.x, pb.y}, ca.HalfWidth + cb.HalfWidth,
                                ca.HalfHeight + cb.HalfHeight);
    const float squared = p.x * p.x + p.y * p.y;
    if (squared > DynamicImpact)
        PostImpact(ra.entity, cb.entity, squared);

    // The lighter body moves more. Two weightless bodies (or weights that cancel)
    // would divide by zero: they share the push evenly.
    const float w = ra.Weight + rb.Weight;
    float shareA = 0.5f, shareB = 0.5f;
    if (w != 0.0f) {
        shareA = 1.0f - ra.Weight / w;
        shareB = 1.0f - rb.Weight / w;
    }
    // A locked axis keeps its body still when the other one can move; A's lock first.
    if (p.x != 0 || p.y != 0) {
        const uint8_t lock = p.x == 0 ? RigidBody::YLock : RigidBody::XLock;
        if (ra.Locked(lock)) {
            shareA = 0;
            shareB = 1;
        } else if (rb.Locked(lock)) {
            shareA = 1;
            shareB = 0;
        }
    }

    auto split = [&] {
        room.Place(ra.entity, {pa.x + shareA * p.x, pa.y + shareA * p.y, pa.z}, &ca);
        room.Place(cb.entity, {pb.x - shareB * p.x, pb.y - shareB * p.y, pb.z}, &cb);
    };
    auto takeAll = [&] { room.Place(ra.entity, {pa.x + p.x, pa.y + p.y, pa.z}, &ca); };
    // Split unless the other body is blocked on the far side (then A takes it all);
    // a locked A always splits, which leaves A where it is.
    auto resolve = [&](uint8_t otherBlockedSide) {
        if (!rb.Has(otherBlockedSide) || shareA == 0)
            split();
        else
            takeAll();
    };

    if (p.y > 0 && !ra.Has(RigidBody::BlockedTop)) { // A is pushed up onto B
        resolve(RigidBody::BlockedBottom);
        ra.blocked |= RigidBody::BlockedBottom;
        ra.Velocity = {0, 0, 0};
    } else if (p.y < 0 && !ra.Has(RigidBody::BlockedBottom)) { // B sits on A
        resolve(RigidBody::BlockedTop);
        rb.blocked |= RigidBody::BlockedBottom;
        ra.Velocity = {0, 0, 0};
        rb.Velocity = {0, 0, 0};
    } else if (p.x < 0 && !ra.Has(RigidBody::BlockedLeft)) {
        resolve(RigidBody::BlockedRight);
        StopAlong(ra.Velocity, false);
    } else if (p.x > 0 && !ra.Has(RigidBody::BlockedRight)) {
        resolve(RigidBody::BlockedLeft);
        StopAlong(ra.Velocity, false);
    }
    // Side pushes between two moving bodies set no blocked bits.
}
