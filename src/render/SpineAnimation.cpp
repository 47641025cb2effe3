/*
 * Lets a component be moved with its running skeleton and state but copied only as configuration:
 * a copy has both null and is not posed until SpineAnimManager::Add builds them.
 */
#include "render/SpineAnimation.h"
#include "platform/spine/AnimationState.h"
#include "platform/spine/AnimationStateData.h"
#include "platform/spine/Skeleton.h"

SpineAnimation::SpineAnimation() { type = CSpineAnimation; }
SpineAnimation::~SpineAnimation() = default;
SpineAnimation::SpineAnimation(SpineAnimation&&) noexcept = default;
SpineAnimation& SpineAnimation::operator=(SpineAnimation&&) noexcept = default;

SpineAnimation::SpineAnimation(const SpineAnimation& other) : Component(other) { CopyConfiguration(other); }

SpineAnimation& SpineAnimation::operator=(const SpineAnimation& other) {
    // Without this test, self-assignment would destroy the component's own skeleton and state.
    if (this != &other) {
        Component::operator=(other);
        skeleton.reset();
        state.reset();
        CopyConfiguration(other);
    }
    return *this;
}

void SpineAnimation::CopyConfiguration(const SpineAnimation& other) {
    timeScale = other.timeScale;
    defaultMix = other.defaultMix;
    usesMixes = other.usesMixes;
    mesh = other.mesh;
    stateData = other.stateData;
    skeletonName = other.skeletonName;
    overrideCount = 0;
    recomputeCount = 0;
    vertexCount = 0;
    reportedOverflow = false;
}

bool SpineAnimation::OverrideBone(skel::Bone* bone, float rotation, float x, float y) {
    // A refused call leaves the queue unchanged; the sixth accepted one fills overrides[5] and
    // brings overrideCount to the limit.
    if (!bone || overrideCount >= MaxOverrides)
        return false;
    overrides[overrideCount++] = {bone, rotation, x, y};
    return true;
}
