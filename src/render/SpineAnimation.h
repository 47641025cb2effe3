#pragma once
// A skeletal animation on an entity: a skeleton instance and its animation state,
// posed every frame at the entity and flattened into the dynamic mesh named after
// the skeleton, which a Sprite draws.
//
// Content fills skeletonName and defaultMix (timeScale and usesMixes have their
// defaults); the SpineAnimManager makes the skeleton and the state when the
// component is added. Copying a component copies its configuration and shares
// its mesh and mix table; the runtime instance stays with the original.
#include "ecs/Component.h"
#include "render/Mesh.h"
#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace skel {
class Skeleton;
class AnimationState;
class AnimationStateData;
class Bone;
} // namespace skel

// A bone pose gameplay sets for the current frame (aiming), applied after the animation.
struct BoneOverride {
    skel::Bone* bone = nullptr;
    float rotation = 0; // degrees, local
    float x = 0, y = 0; // local
};

struct SpineAnimation : Component {
    static constexpr int MaxOverrides = 6;
    static constexpr uint32_t MaxVertices = 1024; // capacity of the dynamic mesh

    SpineAnimation();
    SpineAnimation(const SpineAnimation& other);
    SpineAnimation& operator=(const SpineAnimation& other);
    SpineAnimation(SpineAnimation&&) noexcept;
    SpineAnimation& operator=(SpineAnimation&&) noexcept;
    ~SpineAnimation() override;

    float timeScale = 1.0f;  // animation time advances by dt x timeScale
    float defaultMix = 0.5f; // seconds of a cross-fade without an explicit mix ("DefaultMix")
    bool usesMixes = true;   // the record's mix table is set on the state data
    Mesh* mesh = nullptr;    // the dynamic mesh named after the skeleton; not owned
    std::unique_ptr<skel::Skeleton> skeleton;
    std::unique_ptr<skel::AnimationState> state;
    std::shared_ptr<skel::AnimationStateData> stateData; // shared with the prototype
    std::string skeletonName; // "dataName"

    // Written by gameplay each frame, cleared once applied.
    BoneOverride overrides[MaxOverrides];
    int32_t overrideCount = 0;
    skel::Bone* recompute[MaxOverrides] = {}; // bones whose transforms the overrides changed
    int32_t recomputeCount = 0;

    // CPU copy of the mesh: the triangles of the last pose, in draw order.
    std::array<VertexPCT, MaxVertices> vertices;
    uint32_t vertexCount = 0;
    bool reportedOverflow = false; // the "too many vertices" line is printed once

    // Queues a bone pose for this frame; false when six are already queued.
    bool OverrideBone(skel::Bone* bone, float rotation, float x, float y);

private:
    void CopyConfiguration(const SpineAnimation& other);
};
