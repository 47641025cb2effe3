/*
 * Creates and destroys entities and routes their components to the managers. An entity's
 * identifier carries the manager set it was made for, so its components are found by set and type
 * without asking which slot is current. The record lists the component types added, and removal
 * and activation walk that list. Managers handed to SetManager belong to the world and are deleted
 * with it.
 */
#include "ecs/World.h"
#include "ecs/TransformManager.h"
#include <algorithm>

World::World() {
    slots[0].set = 0;
    slots[1].set = 1;
}

World::~World() {
    for (auto& entry : entities)
        delete entry.second;
    for (BaseComponentManager* m : m_owned)
        delete m;
}

// A manager serving both sets is entered in the owned list once, so the destructor deletes it
// once. A manager that is replaced stays in that list until the world goes.
void World::SetManager(int type, BaseComponentManager* set0, BaseComponentManager* set1) {
    for (BaseComponentManager* m : {set0, set1})
        if (m && std::find(m_owned.begin(), m_owned.end(), m) == m_owned.end())
            m_owned.push_back(m);
    managers[0][type] = set0;
    managers[1][type] = set1;
}

Entity World::CreateEntity(const std::string& name, int slot) {
    ++serial;
    // The set sits above bit 28 and the serial below it: serial 5 made for a slot that names set 1
    // gives 0x10000005. The set is read from the slot now, so a later ExchangeSlots does not move
    // the entity.
    Entity id = serial | (slot == SlotBoth ? (BothRoomsSet << 28)
                                           : (static_cast<uint32_t>(slots[slot].set) << 28));
    auto* record = new EntityRecord();
    record->name = name;
    entities[id] = record;
    return id;
}

EntityRecord* World::GetRecord(Entity entity) {
    auto it = entities.find(entity);
    return it == entities.end() ? nullptr : it->second;
}

Component* World::AddComponent(Entity entity, const Component& prototype) {
    uint32_t s = EntitySerial(entity);
    // Serials start at 1 and only rise, so 0 or one above the last handed out cannot be an entity
    // made here.
    if (s == 0 || s > serial)
        return nullptr;
    // An entity without a record (destroyed, or never made) gets no components:
    // storing them would leave data nothing can remove.
    EntityRecord* record = GetRecord(entity);
    if (!record || prototype.type < 0 || prototype.type >= ComponentTypeCount)
        return nullptr;
    record->componentTypes.push_back(prototype.type);
    uint32_t set = EntitySet(entity);
    if (set == BothRoomsSet) {
        BaseComponentManager* first = managers[0][prototype.type];
        BaseComponentManager* second = managers[1][prototype.type];
        // A manager shared by both sets holds the component once; adding it a
        // second time would refuse it (or store a copy) and hand back null.
        if (first == second)
            return first ? first->Add(entity, prototype) : nullptr;
        if (first)
            first->Add(entity, prototype);
        // An entity of both rooms has two separate components here, and the caller receives the
        // one in set 1. Changes made through that pointer do not reach the one in set 0.
        return second ? second->Add(entity, prototype) : nullptr;
    }
    // Only sets 0 and 1 have a row in the manager table.
    if (set > 1)
        return nullptr;
    BaseComponentManager* m = managers[set][prototype.type];
    return m ? m->Add(entity, prototype) : nullptr;
}

// Leaves the map entry to the caller: DestroyEntity erases one, while Clear walks the whole map
// and must not erase under its own loop.
void World::RemoveAllComponents(Entity entity, EntityRecord* record) {
    uint32_t set = EntitySet(entity);
    for (int32_t type : record->componentTypes) {
        if (set == BothRoomsSet) {
            if (managers[0][type])
                managers[0][type]->Remove(entity);
            // A shared manager has already been called through set 0.
            if (managers[1][type] && managers[1][type] != managers[0][type])
                managers[1][type]->Remove(entity);
        } else if (set <= 1 && managers[set][type]) {
            managers[set][type]->Remove(entity);
        }
    }
    delete record;
}

void World::DestroyEntity(Entity entity) {
    auto it = entities.find(entity);
    if (it == entities.end())
        return;
    EntityRecord* record = it->second;
    // Removal reads the record (the layer) and frees it last.
    RemoveAllComponents(entity, record);
    // The entry goes after the removal because the transform manager looks the record up through
    // this map.
    entities.erase(entity);
}

void World::CompactLayered() {
    for (BaseComponentManager* m : m_owned)
        m->Compact();
}

void World::Clear() {
    for (auto& entry : entities)
        RemoveAllComponents(entry.first, entry.second);
    CompactLayered();
    for (BaseComponentManager* m : m_owned)
        m->WorldCleared();
    entities.clear();
}

void World::SetActive(Entity entity, bool active) {
    EntityRecord* record = GetRecord(entity);
    if (!record)
        return;
    uint32_t set = EntitySet(entity);
    for (int32_t type : record->componentTypes) {
        for (int s = 0; s < 2; ++s) {
            if (set != BothRoomsSet && static_cast<int>(set) != s)
                continue;
            // A shared manager is reached twice for an entity of both rooms, which merely writes
            // the same flag again.
            if (BaseComponentManager* m = managers[s][type])
                if (Component* c = m->Get(entity))
                    c->active = active;
        }
    }
}

// A linear search in the map's unspecified order, so when several entities share a name, which one
// comes back is not fixed.
Entity World::FindEntityByName(const std::string& name) const {
    for (const auto& entry : entities)
        if (entry.second->name == name)
            return entry.first;
    return NoEntity;
}

TransformManager* World::Transforms(int slot) const {
    // The cast is unchecked and relies on CTransform being registered with a TransformManager, as
    // CreateWorldManagers does.
    return static_cast<TransformManager*>(GetManager(slot, CTransform));
}

BaseComponentManager* World::OwnManager(Entity entity, int type) const {
    uint32_t set = EntitySet(entity);
    if (set == BothRoomsSet)
        set = 0;
    if (set > 1 || type < 0 || type >= ComponentTypeCount)
        return nullptr;
    return managers[set][type];
}

Component* World::GetComponent(Entity entity, int type) const {
    BaseComponentManager* m = OwnManager(entity, type);
    return m ? m->Get(entity) : nullptr;
}

Component* World::FindComponent(Entity entity, int type) const {
    BaseComponentManager* m = OwnManager(entity, type);
    return m ? m->Find(entity) : nullptr;
}
