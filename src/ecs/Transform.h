#pragma once
#include "core/Math.h"
#include "ecs/Component.h"
#include <vector>

class TransformManager;

// Position, depth, scale and rotation of an entity, with a cached world matrix.
// Writers assign the fields and set `dirty`.
//
// Parent and children are held as entity identifiers resolved through the owning
// manager on use, so they keep naming the same transforms however the layered
// array moves its elements (insertion shifts, compaction, reallocation).
struct Transform : Component {
    Transform() { type = CTransform; }

    Vec2 position;                 // world units
    float depth = 0;               // integer part picks the draw layer; z of the matrix
    Vec3 scale{1, 1, 1};
    float rotation = 0;            // radians about z
    Mat4 world;                    // cached; valid while !dirty
    std::vector<Entity> children;  // transforms parented to this one
    Entity parent = NoEntity;
    bool dirty = true;
    TransformManager* owner = nullptr; // the manager holding this transform

    // The world matrix, rebuilt first when dirty. A parent contributes its scale and
    // rotation, and its x and y translation unscaled.
    const Mat4& GetWorldMatrix();
};
