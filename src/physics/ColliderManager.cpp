/*
 * Keeps a new collider's centre in step with its owner's transform from the moment it is stored,
 * and looks colliders up by entity.
 */
#include "physics/Collider.h"
#include "ecs/TransformManager.h"
#include "ecs/World.h"

Component* ColliderManager::Add(Entity entity, const Component& prototype) {
    auto* stored = static_cast<Collider*>(ReportingComponentManager<Collider>::Add(entity, prototype));
    if (!stored || !m_world)
        return stored;
    auto* transforms = static_cast<TransformManager*>(m_world->managers[m_set][CTransform]);
    // Without a transform the stored copy keeps the prototype's centre and depth.
    if (Transform* t = transforms ? transforms->Find(entity) : nullptr) {
        stored->centre = t->position;
        stored->depth = t->depth;
    }
    return stored;
}

Collider* ColliderManager::Get(Entity entity) {
    Collider* c = Find(entity);
    if (!c)
        std::printf("invalid unordered_map<K, T> key\n");
    return c;
}
