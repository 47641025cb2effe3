/*
 * Builds the managers for each component type and registers them with the world, which then owns
 * them. Room types get one manager per set, while the UI types pass the same pointer twice.
 */
#include "ecs/WorldManagers.h"
#include "ecs/TransformManager.h"
#include "ecs/World.h"
#include "physics/Collider.h"
#include "physics/RigidBody.h"
#include "render/Sprite.h"

void CreateWorldManagers(World& world) {
    // Per set: each room has its own; shared: both sets point at one manager.
    world.SetManager(CTransform, new TransformManager(&world), new TransformManager(&world));
    // The second argument matches the set the manager is registered for.
    world.SetManager(CCollider, new ColliderManager(&world, 0), new ColliderManager(&world, 1));
    world.SetManager(CRigidBody, new RigidBodyManager(), new RigidBodyManager());
    auto* uiTransforms = new TransformManager(&world);
    world.SetManager(CUITransform, uiTransforms, uiTransforms);
    world.SetManager(CSprite, new SpriteManager(&world), new SpriteManager(&world));
    auto* uiSprites = new SpriteManager(&world);
    world.SetManager(CUISprite, uiSprites, uiSprites);
}

void CompactSpriteManager(BaseComponentManager* manager) {
    // A null pointer or another kind of manager fails the cast and is left alone.
    if (auto* sprites = dynamic_cast<SpriteManager*>(manager))
        sprites->Compact();
}

void ClearUIRoot(World& world) {}
