/*
 * Builds world matrices on demand and keeps transforms, their layers and their parent links in
 * step. Add files a copy under the layer of its depth and notes that layer in the entity record,
 * where Remove reads it back. SetParent and Remove edit both ends of a link, resolving each entity
 * through the storage.
 */
#include "ecs/TransformManager.h"
#include "ecs/World.h"
#include <algorithm>
#include <cstdio>

const Mat4& Transform::GetWorldMatrix() {
    if (!dirty)
        return world;
    Mat4 local = Mat4::Scale(scale.x, scale.y, scale.z) * Mat4::RotationZ(rotation) *
                 Mat4::Translation(position.x, position.y, depth);
    Transform* p = (parent != NoEntity && owner) ? owner->Find(parent) : nullptr;
    if (!p) {
        world = local;
    } else {
        // A copy, because its translation is zeroed below and the parent's cached matrix must stay
        // whole. With the parent at x 100 and the child at x 5, the result has x 105 whatever the
        // parent's scale.
        Mat4 w = p->GetWorldMatrix();
        local.m[3][0] += w.m[3][0];
        local.m[3][1] += w.m[3][1];
        w.m[3][0] = 0;
        w.m[3][1] = 0;
        world = w * local;
    }
    dirty = false;
    return world;
}

Component* TransformManager::Add(Entity entity, const Component& prototype) {
    if (storage.Contains(entity)) {
        ReportDuplicateComponent();
        return nullptr;
    }
    const Transform& proto = static_cast<const Transform&>(prototype);
    int layer = LayeredStorage<Transform>::LayerOf(proto.depth);
    Transform& stored = storage.Insert(entity, proto, layer);
    // The copied prototype brings its own cached matrix and owner, so these are reset for the
    // stored element.
    stored.world = Mat4::Identity();
    stored.dirty = true;
    stored.owner = this;
    if (EntityRecord* record = m_world ? m_world->GetRecord(entity) : nullptr)
        record->layer = layer;
    return &stored;
}

void TransformManager::Remove(Entity entity) {
    Transform* t = storage.Find(entity);
    if (!t)
        return;
    // Nothing may keep naming a transform that is gone.
    if (Transform* parent = t->parent ? storage.Find(t->parent) : nullptr) {
        auto& siblings = parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), entity), siblings.end());
    }
    for (Entity child : t->children)
        if (Transform* c = storage.Find(child))
            c->parent = NoEntity;
    t->children.clear();
    t->parent = NoEntity;

    EntityRecord* record = m_world ? m_world->GetRecord(entity) : nullptr;
    // The depth may have changed since insertion, so the recorded layer is preferred.
    int layer = record ? record->layer : LayeredStorage<Transform>::LayerOf(t->depth);
    storage.Erase(entity, layer);
}

Transform* TransformManager::Get(Entity entity) {
    Transform* t = storage.Find(entity);
    if (!t)
        std::printf("Transform Manager : invalid unordered_map<K, T> key\n");
    return t;
}

void TransformManager::Compact() { storage.Compact(); }

void TransformManager::SetParent(Entity child, Entity parent) {
    Transform* c = storage.Find(child);
    if (!c)
        return;
    // Unlinking first keeps a child listed once, even when it is given the same parent again.
    if (Transform* old = c->parent ? storage.Find(c->parent) : nullptr) {
        auto& siblings = old->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), child), siblings.end());
    }
    c->parent = NoEntity;
    if (Transform* p = parent ? storage.Find(parent) : nullptr) {
        c->parent = parent;
        p->children.push_back(child);
    }
    c->dirty = true;
}
