#pragma once
#include "ecs/ComponentManager.h"
#include "ecs/LayeredStorage.h"
#include "ecs/Transform.h"

class World;

// Transforms in ten-layer storage; the layer comes from the depth and is written
// into the entity record for the sprite manager.
class TransformManager : public BaseComponentManager {
public:
    explicit TransformManager(World* world) : storage(256), m_world(world) {}

    Component* Add(Entity entity, const Component& prototype) override;
    void Remove(Entity entity) override;
    Transform* Get(Entity entity) override; // reports a missing transform
    Transform* Find(Entity entity) override { return storage.Find(entity); }
    void Compact() override;

    // Makes `child` follow `parent` (both in this manager); NoEntity detaches.
    void SetParent(Entity child, Entity parent);

    LayeredStorage<Transform> storage;

private:
    World* m_world;
};
