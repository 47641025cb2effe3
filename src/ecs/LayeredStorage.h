#pragma once
// One dense array split into ten consecutive ranges, one per draw layer, so that
// walking the array visits layer 0 to layer 9 without sorting. Removal leaves an
// inactive hole at the end of its layer until Compact closes the gaps.
//
//   [ layer 0 live | holes | layer 1 live | holes | ... | layer 9 live | holes ]
//     start[0]   end[0]     start[1]    end[1]
#include "ecs/Component.h"
#include <unordered_map>
#include <vector>

template <typename T>
class LayeredStorage {
public:
    static constexpr int Layers = 10;

    // Layer of a depth: its integer part when 0-9, else 9.
    static int LayerOf(float depth) {
        if (!(depth >= 0.0f && depth < 10.0f))
            return 9;
        return static_cast<int>(depth);
    }

    explicit LayeredStorage(size_t reserve = 0) { items.reserve(reserve); }

    T* Find(Entity entity) {
        auto it = index.find(entity);
        return it == index.end() ? nullptr : &items[it->second];
    }
    bool Contains(Entity entity) const { return index.count(entity) != 0; }

    // Inserts at the end of `layer`, shifting everything behind it up by one.
    T& Insert(Entity entity, const T& prototype, int layer) {
        size_t at = end[layer];
        items.insert(items.begin() + static_cast<long>(at), prototype);
        for (auto& entry : index)
            if (entry.second >= at)
                ++entry.second;
        ++end[layer];
        for (int l = layer + 1; l < Layers; ++l) {
            ++start[l];
            ++end[l];
        }
        index[entity] = at;
        items[at].entity = entity;
        return items[at];
    }

    // The last live element of the layer fills the gap; the hole stays until Compact.
    void Erase(Entity entity, int layer) {
        auto it = index.find(entity);
        if (it == index.end())
            return;
        size_t removed = it->second;
        index.erase(it);
        size_t last = --end[layer];
        if (removed != last) {
            items[removed] = items[last];
            index[items[removed].entity] = removed;
        }
        items[last].active = false;
    }

    void Compact() {
        for (int l = 0; l + 1 < Layers; ++l) {
            size_t gap = start[l + 1] - end[l];
            if (gap == 0)
                continue;
            size_t from = start[l + 1];
            items.erase(items.begin() + static_cast<long>(end[l]),
                        items.begin() + static_cast<long>(from));
            for (int k = l + 1; k < Layers; ++k) {
                start[k] -= gap;
                end[k] -= gap;
            }
            for (auto& entry : index)
                if (entry.second >= from)
                    entry.second -= gap;
        }
        items.erase(items.begin() + static_cast<long>(end[Layers - 1]), items.end());
    }

    void Clear() {
        items.clear();
        index.clear();
        for (int l = 0; l < Layers; ++l)
            start[l] = end[l] = 0;
    }

    std::vector<T> items;
    size_t start[Layers] = {};
    size_t end[Layers] = {};
    std::unordered_map<Entity, size_t> index;
};
