#pragma once
// Entities and the two room slots. Each slot names one of two complete manager
// sets, so the room being left and the room being entered live side by side
// and are discarded wholesale; exchanging the slots makes the new room current.
#include "ecs/Component.h"
#include "ecs/ComponentManager.h"
#include <string>
#include <unordered_map>
#include <vector>

class TransformManager;

struct RoomSlot {
    int32_t set = 0;  // manager set holding this room's components
    std::string name; // informative only
};

struct EntityRecord {
    std::vector<int32_t> componentTypes; // in order of addition (a refused add stays listed)
    std::string name;                    // the prefab name it was made from
    int32_t layer = 0;                   // draw layer, written by the transform manager
    int32_t group = 0;                   // level-object group (doors, tutorials)
};

class World {
public:
    static constexpr int SlotBoth = 2;

    World();
    ~World();

    Entity CreateEntity(const std::string& name, int slot);
    Component* AddComponent(Entity entity, const Component& prototype);
    void DestroyEntity(Entity entity);
    void Clear();
    EntityRecord* GetRecord(Entity entity);
    void SetActive(Entity entity, bool active);
    Entity FindEntityByName(const std::string& name) const;

    // The manager of `type` for room slot `slot` (0 = current room).
    BaseComponentManager* GetManager(int slot, int type) const {
        return managers[slots[slot].set][type];
    }
    template <typename M>
    M* Manager(int slot, int type) const { return static_cast<M*>(GetManager(slot, type)); }
    TransformManager* Transforms(int slot = 0) const;
    // The component of `type` of `entity` in its own set (set 0 for a both-rooms entity).
    Component* GetComponent(Entity entity, int type) const;
    // The same, quiet when the entity has no such component.
    Component* FindComponent(Entity entity, int type) const;

    void ExchangeSlots() { std::swap(slots[0], slots[1]); }

    // Replaces a manager (both sets when `shared`); used while subsystems are built.
    void SetManager(int type, BaseComponentManager* set0, BaseComponentManager* set1);

    RoomSlot slots[2];
    std::unordered_map<Entity, EntityRecord*> entities;
    BaseComponentManager* managers[2][ComponentTypeCount] = {};
    uint32_t serial = 0; // last serial handed out; never reset

private:
    void RemoveAllComponents(Entity entity, EntityRecord* record);
    BaseComponentManager* OwnManager(Entity entity, int type) const;
    void CompactLayered();
    std::vector<BaseComponentManager*> m_owned;
};
