#pragma once
// The static world geometry of the current room: copies of the static colliders
// (tile-map blocks, static level objects) in insertion order. Moving bodies are
// tested against it by collision detection. There is no tree: the snapshots sit
// by value in one array, and the visiting order (insertion order) decides the
// order of contacts that resolution sees. A grid index, rebuilt on the first
// query after a change, narrows each test to nearby snapshots and returns them
// in that same order.
#include "core/ISystem.h"
#include "ecs/Observer.h"
#include "physics/Collider.h"
#include "physics/StaticGrid.h"
#include <cstdint>
#include <vector>

class AABBTree : public ISystem, public Subject {
public:
    // A box moving down faster than this plays its landing sound.
    static constexpr float LandingSpeed = -70.0f;

    // Appends a copy; later changes to the live collider do not reach it.
    void Insert(const Collider& collider);
    void Clear();
    // Switches off every snapshot owned by `entity`; its live collider is untouched.
    void DisableEntity(Entity entity);
    // Tests the copy of a moving body's collider against every snapshot: solid
    // overlaps go into the body's contact list (true when there was one); trigger
    // overlaps are recorded on the body during the frame's detection pass only.
    bool QueryOverlaps(const Collider& body);

    const std::vector<Collider>& Snapshots() const { return m_snapshots; }

    // Look up candidates through the grid index; off: scan every snapshot. The
    // results are the same either way (the benchmark compares the two).
    bool useIndex = true;
    // Below this many snapshots the plain scan is cheaper than the index.
    static constexpr size_t IndexFrom = 32;

protected:
    // The one sound the store starts; a seam for tests.
    virtual void PlaySound(const char* name, Entity owner, bool allowOverlap);

private:
    std::vector<Collider> m_snapshots; // by value, in insertion order
    StaticGrid m_grid;
    bool m_gridStale = true;
    std::vector<uint32_t> m_candidates; // scratch, kept to avoid allocating per query
};
