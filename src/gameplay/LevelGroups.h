#pragma once
// The level-object groups that tie buttons to doors and trigger regions to hints.
#include "content/LevelLoader.h"
#include "core/Engine.h"
#include "ecs/World.h"
#include <vector>

// Every entity placed in the same group as `entity`, or null for one in no group.
inline const std::vector<Entity>* GroupMembers(Entity entity) {
    Engine& engine = GetEngine();
    EntityRecord* record = engine.world ? engine.world->GetRecord(entity) : nullptr;
    if (!record || !engine.levelLoader)
        return nullptr;
    auto it = engine.levelLoader->groupLists.find(record->group);
    return it == engine.levelLoader->groupLists.end() ? nullptr : &it->second;
}
