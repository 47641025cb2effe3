/*
 * Keeps each entity's Sprite in layered storage, filed under the layer its World record gives. Add
 * refuses, with null, an entity that already has a sprite or whose layer is out of range, so
 * stored sprites start in a valid layer.
 */
#include "render/Sprite.h"
#include "ecs/World.h"
#include <cstdio>

// An entity without a record, or a manager without a world, counts as layer 0.
int SpriteManager::LayerOfEntity(Entity entity) const {
    EntityRecord* record = m_world ? m_world->GetRecord(entity) : nullptr;
    return record ? record->layer : 0;
}

Component* SpriteManager::Add(Entity entity, const Component& prototype) {
    int layer = LayerOfEntity(entity);
    if (storage.Contains(entity) || layer < 0 || layer >= LayeredStorage<Sprite>::Layers) {
        ReportDuplicateComponent();
        return nullptr;
    }
    // Slices a SpriteMesh down to the Sprite: the mesh name stays with the prototype.
    Sprite& stored = storage.Insert(entity, static_cast<const Sprite&>(prototype), layer);
    return &stored;
}

void SpriteManager::Remove(Entity entity) {
    if (!storage.Contains(entity))
        return;
    int layer = LayerOfEntity(entity);
    if (layer < 0 || layer >= LayeredStorage<Sprite>::Layers)
        layer = LayeredStorage<Sprite>::Layers - 1;
    storage.Erase(entity, layer);
}

Sprite* SpriteManager::Get(Entity entity) {
    // Unlike Add and Remove, this needs no layer.
    Sprite* sprite = storage.Find(entity);
    if (!sprite)
        std::printf("Sprite Manager : invalid unordered_map<K, T> key\n");
    return sprite;
}
