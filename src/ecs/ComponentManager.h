#pragma once
// Component storage. Three strategies serve every type:
//   ComponentManager<T>      dense array + id -> index map; swap-with-last removal
//   NodeComponentManager<T>  components live in the map's nodes; systems iterate the map
//   (layered storage for transforms and sprites: see LayeredStorage.h)
#include "ecs/Component.h"
#include <cstdio>
#include <unordered_map>
#include <utility>
#include <vector>

class BaseComponentManager {
public:
    virtual ~BaseComponentManager() = default;
    virtual Component* Add(Entity entity, const Component& prototype) { return nullptr; }
    virtual void Remove(Entity entity) {}
    virtual Component* Get(Entity entity) { return nullptr; }
    // Like Get, but without the line some managers print for a missing component.
    virtual Component* Find(Entity entity) { return Get(entity); }
    // Closes the gaps a layered store keeps after removals; nothing elsewhere.
    virtual void Compact() {}
    // The world was cleared: a store that keeps state beside its components
    // (the UI root's child list) resets it here.
    virtual void WorldCleared() {}
};

inline void ReportDuplicateComponent() { std::printf(" entity already has this type of component\n"); }

template <typename T, bool RefuseDuplicates = false>
class ComponentManager : public BaseComponentManager {
public:
    Component* Add(Entity entity, const Component& prototype) override {
        if (RefuseDuplicates && Has(entity)) {
            ReportDuplicateComponent();
            return nullptr;
        }
        return Store(entity, static_cast<const T&>(prototype));
    }

    void Remove(Entity entity) override {
        auto it = m_index.find(entity);
        if (it == m_index.end())
            return;
        size_t index = it->second;
        m_index.erase(it);
        size_t last = components.size() - 1;
        if (index != last) {
            components[index] = std::move(components[last]);
            auto moved = m_index.find(components[index].entity);
            if (moved != m_index.end() && moved->second == last)
                moved->second = index;
        }
        components.pop_back();
    }

    T* Get(Entity entity) override {
        auto it = m_index.find(entity);
        return it == m_index.end() ? nullptr : &components[it->second];
    }

    bool Has(Entity entity) const { return m_index.count(entity) != 0; }

    std::vector<T> components;

protected:
    // Appends a component built by the caller. A second component for the same
    // entity is stored; lookups find the newest.
    T* Store(Entity entity, T component) {
        components.push_back(std::move(component));
        components.back().entity = entity;
        m_index[entity] = components.size() - 1;
        return &components.back();
    }

private:
    std::unordered_map<Entity, size_t> m_index;
};

template <typename T>
class NodeComponentManager : public BaseComponentManager {
public:
    Component* Add(Entity entity, const Component& prototype) override {
        if (components.count(entity)) {
            ReportDuplicateComponent();
            return nullptr;
        }
        T& stored = components.emplace(entity, static_cast<const T&>(prototype)).first->second;
        stored.entity = entity;
        return &stored;
    }
    void Remove(Entity entity) override { components.erase(entity); }
    T* Get(Entity entity) override {
        auto it = components.find(entity);
        return it == components.end() ? nullptr : &it->second;
    }

    std::unordered_map<Entity, T> components;
};
