/*
 * Gathers the managers of set 0 for the physics passes and writes positions back through them.
 * Moving a body updates transform and collider centre together, so later overlap tests see the new
 * place.
 */
#include "physics/PhysicsRoom.h"
#include "core/Engine.h"
#include "ecs/TransformManager.h"
#include "ecs/World.h"
#include "physics/Collider.h"
#include "physics/RigidBody.h"

PhysicsRoom PhysicsRoom::Current() {
    PhysicsRoom room;
    room.world = GetEngine().world;
    if (!room.world)
        return room;
    room.transforms = room.world->Transforms(0);
    room.colliders = room.world->Manager<ColliderManager>(0, CCollider);
    room.bodies = room.world->Manager<RigidBodyManager>(0, CRigidBody);
    return room;
}

// The pointer belongs to the entity's record, so copy the text before that record can change; an
// unknown entity gives an empty string.
const char* PhysicsRoom::NameOf(Entity entity) const {
    EntityRecord* record = world ? world->GetRecord(entity) : nullptr;
    return record ? record->name.c_str() : "";
}

bool PhysicsRoom::ReadPosition(Entity entity, Vec3& out) const {
    Transform* t = transforms->Find(entity);
    if (!t)
        return false;
    out = {t->position.x, t->position.y, t->depth};
    return true;
}

void PhysicsRoom::Place(Transform& t, Vec3 p, Collider* collider) const {
    t.position = {p.x, p.y};
    t.depth = p.z;
    t.dirty = true;
    // Only direct children are marked, and their stored positions stay as they are.
    for (Entity child : t.children)
        if (Transform* c = transforms->Find(child))
            c->dirty = true;
    if (collider) {
        collider->centre = {p.x, p.y};
        collider->depth = p.z;
    }
}

// An entity without a transform still gets its collider moved.
void PhysicsRoom::Place(Entity entity, Vec3 p, Collider* collider) const {
    if (Transform* t = transforms->Find(entity))
        Place(*t, p, collider);
    else if (collider) {
        collider->centre = {p.x, p.y};
        collider->depth = p.z;
    }
}
