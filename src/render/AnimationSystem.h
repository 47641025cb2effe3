#pragma once
// Advances every animation of the current room once a frame, in this order:
//   1. frame animations (Animation): frame ranges and named sequences
//   2. UV scrolling (UVAnimation) of sprites that have a UV rectangle
//   3. skeletal animations (SpineAnimation): pose, overrides, mesh rebuild
#include "core/ISystem.h"
#include "ecs/Component.h"
#include <cstdint>

struct Animation;
struct FrameSequence;
class World;

class AnimationSystem : public ISystem {
public:
    std::string GetName() override { return "Animation System"; }
    void Update(float dt) override;

    // Starts frame-range playback on the entity's Animation: `step` frames apart,
    // `frameDuration` seconds each, seven steps at most. No Animation: nothing.
    void Play(Entity entity, int32_t startFrame, int32_t step, float frameDuration);
    // Starts a named frame sequence from its first entry; false for an unknown name.
    bool PlaySequence(Entity entity, const FrameSequence* sequence, bool looping);

    // The three passes, also used by tests on a bare world.
    static void UpdateFrames(World& world, float dt);
    static void UpdateUV(World& world, float dt);
    static void UpdateSkeletons(World& world, float dt);
};
