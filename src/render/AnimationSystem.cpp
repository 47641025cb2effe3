/*
 * Each update takes time off the playing animations and moves their sprites' frames on, then
 * scrolls UV rectangles and advances skeletons. Play and PlaySequence only set up an Animation's
 * state; UpdateFrames does the stepping afterwards, through the sequence if one is set and through
 * the frame range otherwise. A missing sprite stops nothing: the playback state still runs and
 * ends on time.
 */
#include "render/AnimationSystem.h"
#include "core/Engine.h"
#include "ecs/TransformManager.h"
#include "ecs/World.h"
#include "render/AnimationManager.h"
#include "render/SpineAnimManager.h"
#include "render/Sprite.h"
#include "render/Texture.h"
#include "render/UVAnimation.h"

namespace {
// Quiet lookup: an animation without a sprite just has nothing to show.
Sprite* SpriteOf(World& world, Entity entity) {
    // Entities shared by both rooms keep their sprite with set 0. Other sets above 1 are turned
    // away before they can index the managers.
    uint32_t set = EntitySet(entity);
    if (set == BothRoomsSet)
        set = 0;
    if (set > 1)
        return nullptr;
    auto* sprites = static_cast<SpriteManager*>(world.managers[set][CSprite]);
    return sprites ? sprites->Find(entity) : nullptr;
}

int32_t FrameCountOf(const Sprite* sprite) {
    return sprite && sprite->texture ? sprite->texture->frameCount : 0;
}

// A frame the texture does not have is never shown.
void ShowFrame(Sprite* sprite, int32_t frame) {
    if (sprite && frame >= 0 && frame < FrameCountOf(sprite))
        sprite->frame = frame;
}

// Called when the current frame's time has run out. With start 0, step 1 and a sheet of 4, frames
// 1, 2 and 3 are shown; index 4 is refused by ShowFrame, so frame 3 stays up for one more duration
// before the run ends.
void AdvanceRange(Animation& a, Sprite* sprite) {
    a.stepsPlayed += 1;
    if (a.stepsPlayed < a.frameCount) {
        a.currentFrame += a.step;
        ShowFrame(sprite, a.currentFrame);
        // Adding instead of assigning carries the overshoot on: 0.01 s late on a 0.1 s frame
        // leaves 0.09 s.
        a.timeLeft += a.frameDuration;
        // The first or last frame of the sheet ends the run at the next expiry.
        if (a.currentFrame <= 0 || a.currentFrame >= a.frameLimit)
            a.stepsPlayed = a.frameCount;
        return;
    }
    // Also set each time a looping range wraps, not just when playback stops for good.
    a.finished = true;
    if (a.looping) {
        a.currentFrame = a.startFrame;
        a.stepsPlayed = 0;
        ShowFrame(sprite, a.currentFrame);
        a.timeLeft += a.frameDuration;
        return;
    }
    a.playing = false;
    a.timeLeft = 0;
}

// The index must lie within the steps. currentFrame holds this index, not the cell shown, because
// AdvanceSequence counts from it.
void ShowSequenceStep(Animation& a, Sprite* sprite, int32_t index) {
    const FrameStep& step = a.sequence->steps[static_cast<size_t>(index)];
    a.currentFrame = index;
    a.frameDuration = step.duration;
    ShowFrame(sprite, step.frame);
    a.timeLeft += step.duration;
}

void AdvanceSequence(Animation& a, Sprite* sprite) {
    int32_t length = static_cast<int32_t>(a.sequence->steps.size());
    if (a.currentFrame + 1 < length) {
        ShowSequenceStep(a, sprite, a.currentFrame + 1);
        return;
    }
    a.finished = true;
    if (a.looping && length > 0) {
        ShowSequenceStep(a, sprite, 0);
        return;
    }
    // The last step's cell stays on the sprite; an empty sequence ends at index 0.
    a.currentFrame = length > 0 ? length - 1 : 0;
    a.playing = false;
    a.timeLeft = 0;
}
} // namespace

void AnimationSystem::Update(float dt) {
    World* world = GetEngine().world;
    if (!world)
        return;
    UpdateFrames(*world, dt);
    UpdateUV(*world, dt);
    UpdateSkeletons(*world, dt);
}

void AnimationSystem::UpdateFrames(World& world, float dt) {
    auto* animations = world.Manager<AnimationManager>(0, CAnimation);
    if (!animations)
        return;
    for (Animation& a : animations->components) {
        // Cleared before the playing test, so a stopped animation drops the flag on the next
        // update too.
        a.finished = false;
        if (!a.playing)
            continue;
        // At most one step is taken per update. After a long dt timeLeft may stay negative, and
        // the following updates catch up one step each.
        a.timeLeft -= dt;
        if (a.timeLeft > 0)
            continue;
        Sprite* sprite = SpriteOf(world, a.entity);
        if (a.sequence)
            AdvanceSequence(a, sprite);
        else
            AdvanceRange(a, sprite);
    }
}

void AnimationSystem::UpdateUV(World& world, float dt) {
    auto* scrolls = world.Manager<ComponentManager<UVAnimation>>(0, CUVAnimation);
    if (!scrolls)
        return;
    for (UVAnimation& uv : scrolls->components) {
        uv.time += dt;
        Sprite* sprite = SpriteOf(world, uv.entity);
        if (!sprite || !sprite->uvData)
            continue;
        // The deltas are rates per second, added onto the sprite's own rectangle, so the changes
        // pile up from frame to frame.
        sprite->uvData->uSize += dt * uv.uDeltaSize;
        sprite->uvData->vSize += dt * uv.vDeltaSize;
        sprite->uvData->uOffset += dt * uv.uDeltaOffset;
        sprite->uvData->vOffset += dt * uv.vDeltaOffset;
    }
}

void AnimationSystem::UpdateSkeletons(World& world, float dt) {
    auto* skeletons = world.Manager<SpineAnimManager>(0, CSpineAnimation);
    if (skeletons)
        skeletons->UpdateRoom(static_cast<uint32_t>(world.slots[0].set), dt);
}

void AnimationSystem::Play(Entity entity, int32_t startFrame, int32_t step, float frameDuration) {
    World* world = GetEngine().world;
    Animation* a = world ? static_cast<Animation*>(world->GetComponent(entity, CAnimation)) : nullptr;
    if (!a)
        return;
    Sprite* sprite = SpriteOf(*world, entity);
    a->stepsPlayed = 0;
    a->looping = false;
    a->finished = false;
    // A sequence left from earlier playback would make UpdateFrames ignore the range.
    a->sequence = nullptr;
    a->frameDuration = frameDuration;
    // Taken once here; a texture swapped during playback does not move the limit.
    a->frameLimit = FrameCountOf(sprite);
    a->step = step;
    a->frameCount = 7;
    a->timeLeft = 0;
    a->playing = true;
    a->startFrame = a->currentFrame = startFrame;
    // The first update, later this frame, moves on to start + step.
    if (FrameCountOf(sprite) >= 1)
        sprite->frame = 0;
}

bool AnimationSystem::PlaySequence(Entity entity, const FrameSequence* sequence, bool looping) {
    World* world = GetEngine().world;
    Animation* a = world ? static_cast<Animation*>(world->GetComponent(entity, CAnimation)) : nullptr;
    if (!a || !sequence || sequence->steps.empty())
        return false;
    // Only the pointer is kept, so the sequence must outlive the playback.
    a->sequence = sequence;
    a->looping = looping;
    a->finished = false;
    a->playing = true;
    a->stepsPlayed = 0;
    a->frameCount = static_cast<int32_t>(sequence->steps.size());
    // ShowSequenceStep adds to timeLeft, so a remainder from earlier playback would lengthen or
    // shorten the first step.
    a->timeLeft = 0;
    ShowSequenceStep(*a, SpriteOf(*world, entity), 0);
    return true;
}
