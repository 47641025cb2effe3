#pragma once
// The current room's physics data (room slot 0's manager set), gathered once per
// system call, and the one way the physics systems move a body.
#include "core/Math.h"
#include "ecs/Component.h"

class World;
class TransformManager;
class ColliderManager;
class RigidBodyManager;
struct Collider;
struct Transform;

struct PhysicsRoom {
    World* world = nullptr;
    TransformManager* transforms = nullptr;
    ColliderManager* colliders = nullptr;
    RigidBodyManager* bodies = nullptr;

    // From the engine's world; valid() is false while any of the managers is missing.
    static PhysicsRoom Current();
    bool valid() const { return world && transforms && colliders && bodies; }

    // The entity's name, or "" for an entity without a record.
    const char* NameOf(Entity entity) const;
    // Position and depth of the entity's transform; false when it has none.
    bool ReadPosition(Entity entity, Vec3& out) const;
    // Writes position and depth to the transform, marks it and its children dirty,
    // and, when `collider` is given, copies the point into its centre and depth.
    void Place(Entity entity, Vec3 p, Collider* collider) const;
    void Place(Transform& transform, Vec3 p, Collider* collider) const;
};
