/*
 * Moves bodies by one time step, working out the new velocity first and then moving the position
 * with it. It reads the contact flag left by detection and clears the blocked bits that resolution
 * sets.
 */
#include "physics/Dynamics.h"
#include "core/Engine.h"
#include "ecs/TransformManager.h"
#include "physics/PhysicsRoom.h"
#include "physics/RigidBody.h"
#include "settings/SettingsLoader.h"
#include <algorithm>

bool Dynamics::Init() {
    if (SettingsLoader* settings = GetEngine().settings) {
        gravity = settings->gravity;
        friction = settings->friction;
    }
    return true;
}

void Dynamics::Update(float dt) {
    PhysicsRoom room = PhysicsRoom::Current();
    if (!room.valid())
        return;
    const float h = std::min(dt, MaxStep);
    for (RigidBody& body : room.bodies->components) {
        if (!body.active)
            continue;
        Transform* t = room.transforms->Find(body.entity);
        if (!t) // nothing to move
            continue;
        Vec3 p{t->position.x, t->position.y, t->depth};
        body.PreviousPosition = p;

        Vec3 v = body.Velocity + body.Acceleration * h;
        // Tests the speed before this step, so a fall can pass the limit once: at -990 with h 0.03
        // and gravity -1000 it reaches -1020, then gains no more.
        if (body.Weight != 0.0f && body.Velocity.y > TerminalFallSpeed)
            v.y += h * gravity;
        if (body.collided) // still the previous frame's detection result
            v.x *= 1.0f - h * friction;
        // Locks come last, so neither acceleration nor friction leaves speed on a locked axis.
        if (body.Locked(RigidBody::XLock))
            v.x = 0;
        if (body.Locked(RigidBody::YLock))
            v.y = 0;
        body.Velocity = v;

        room.Place(*t, p + v * h, room.colliders->Find(body.entity));
        body.blocked = 0;
    }
}
