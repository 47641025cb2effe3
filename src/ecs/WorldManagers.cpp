#include "ecs/WorldManagers.h"
#include "ecs/TransformManager.h"
#include "ecs/World.h"

void CreateWorldManagers(World& world) {
    // Per set: each room has its own; shared: both sets point at one manager.
    world.SetManager(CTransform, new TransformManager(&world), new TransformManager(&world));
    auto* uiTransforms = new TransformManager(&world);
    world.SetManager(CUITransform, uiTransforms, uiTransforms);
}

void CompactSpriteManager(BaseComponentManager* manager) {}

void ClearUIRoot(World& world) {}
