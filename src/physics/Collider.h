#pragma once
// The axis-aligned box of every solid or sensing thing in a room, and its manager.
//
// Boxes are centred: `centre` plus half extents. The owner is the component's
// `entity`, the enable switch its `active` flag (a disabled collider is skipped
// by every test).
#include "core/Math.h"
#include "ecs/Component.h"
#include "ecs/ComponentManager.h"
#include <cstdint>
#include <cstdio>
#include <exception>

class World;

struct Collider : Component {
    Collider() { type = CCollider; }

    bool isStatic = false;      // "Static" present, whatever its value: enters the static store
    float HalfWidth = 0;
    float HalfHeight = 0;
    bool HasFat = false;        // also has a proximity box sharing the centre
    float FatHalfWidth = 0;     // proximity box: only reports, never blocks
    float FatHalfHeight = 0;
    Vec2 centre;                // copy of the owner's transform position, kept by physics
    float depth = 0;            // copy of the transform's z; carried along, never tested
    bool IsTrigger = false;     // reports overlaps, is never pushed out
    uint8_t Layer = 255;        // tags this collider tests against; bit 6 also: test the static store
    int32_t Tag = -128;         // own category, a signed byte widened

    static constexpr uint8_t StaticStoreBit = 64;
};

// True when `mask` accepts `tag`: bit (tag mod 32) of the 8-bit mask. Tags whose
// low five bits are 8 or more are never accepted; the default -128 counts as bit 0.
inline bool LayerAccepts(uint8_t mask, int32_t tag) {
    uint32_t bit = static_cast<uint32_t>(tag) & 31u;
    return bit < 8 && ((mask >> bit) & 1u) != 0;
}

// Dense manager whose Add reports a failed store on standard output and
// returns null; shared by the collider and rigid-body managers.
template <typename T>
class ReportingComponentManager : public ComponentManager<T> {
public:
    Component* Add(Entity entity, const Component& prototype) override {
        try {
            return ComponentManager<T>::Add(entity, prototype);
        } catch (const std::exception& e) {
            std::printf("%s\n", e.what());
            return nullptr;
        }
    }
    // Lookup without the missing-key line.
    T* Find(Entity entity) override { return ComponentManager<T>::Get(entity); }
};

// One per manager set. Array order changes on removal (swap with last); the
// detection pass and the ray visit colliders in array order.
class ColliderManager : public ReportingComponentManager<Collider> {
public:
    // `set` names the manager set whose transforms seed the centre on Add.
    ColliderManager(World* world, int set) : m_world(world), m_set(set) {}

    // Stores a copy, and takes the centre and depth from the entity's transform
    // when it already has one.
    Component* Add(Entity entity, const Component& prototype) override;
    // Prints the missing-key line when the entity has no collider.
    Collider* Get(Entity entity) override;

private:
    World* m_world;
    int m_set;
};
