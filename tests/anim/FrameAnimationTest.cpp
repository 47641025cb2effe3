/*
 * Checks frame and UV animation by stepping a small world with fixed time steps and reading back
 * what the sprite shows. Each test builds an entity on the fixture's shared texture, adds the
 * animation component it needs, starts playback through the system, then drives the static updates
 * itself. Playback state lives in the Animation component and the visible frame in the Sprite, so
 * the tests compare the two.
 */
#include "scenes/WorldManagers.h"
#include "core/Engine.h"
#include "ecs/Transform.h"
#include "ecs/World.h"
#include "render/AnimationManager.h"
#include "render/AnimationSystem.h"
#include "render/Sprite.h"
#include "render/Texture.h"
#include "render/UVAnimation.h"
#include <gtest/gtest.h>

namespace {

class FrameAnimation : public ::testing::Test {
protected:
    void SetUp() override { GetEngine().world = &world; }
    // Runs before the fixture's members are destroyed, so the engine is never left pointing at a
    // dead world.
    void TearDown() override { GetEngine().world = nullptr; }

    // Adds no Animation; tests that need one add it themselves. All sprites point at the same
    // texture, so a later call with another frame count also changes the grid of earlier sprites.
    Entity MakeSprite(int frames, bool withUV = false) {
        texture.SetGrid(1, frames);
        Entity e = world.CreateEntity("Button", 0);
        world.AddComponent(e, Transform());
        Sprite s;
        s.texture = &texture;
        if (withUV)
            s.uvData = UVData{};
        world.AddComponent(e, s);
        return e;
    }
    Sprite& SpriteOf(Entity e) { return *world.Manager<SpriteManager>(0, CSprite)->Find(e); }
    Animation& AnimationOf(Entity e) { return *world.Manager<AnimationManager>(0, CAnimation)->Get(e); }

    // Frames shown while playing at 60 updates a second, each with its update count.
    std::vector<std::pair<int, int>> Run(Entity e, int updates, int* finishedCount) {
        std::vector<std::pair<int, int>> shown;
        for (int i = 0; i < updates; ++i) {
            AnimationSystem::UpdateFrames(world, 1.0f / 60);
            // Read after every update because the flag is a pulse: a total of 1 over a whole run
            // means it was up for a single update.
            if (AnimationOf(e).finished)
                ++*finishedCount;
            int frame = SpriteOf(e).frame;
            if (shown.empty() || shown.back().first != frame)
                shown.push_back({frame, 0});
            ++shown.back().second;
        }
        return shown;
    }

    GameWorld world;
    Texture texture;
    AnimationSystem system;
};

TEST_F(FrameAnimation, PlayRunsSevenStepsAndStopsAtTheSheetsEdge) {
    struct Case {
        int frames, start, step;
        std::vector<int> expected;
    } cases[] = {
        {7, 0, +1, {1, 2, 3, 4, 5, 6}}, // press
        {7, 6, -1, {5, 4, 3, 2, 1, 0}}, // release: frame 0 ends the run early
        {5, 2, +1, {3, 4}},             // never a frame the texture lacks
        {12, 2, +1, {3, 4, 5, 6, 7, 8}},
    };
    for (const Case& k : cases) {
        Entity e = MakeSprite(k.frames);
        world.AddComponent(e, Animation());
        system.Play(e, k.start, k.step, 0.05f);
        // Play leaves the sprite alone; the first update already shows start + step, such as 5
        // when starting from 6.
        EXPECT_EQ(SpriteOf(e).frame, 0);
        int finished = 0;
        auto shown = Run(e, 60, &finished);
        std::vector<int> frames;
        for (auto& [frame, updates] : shown) {
            frames.push_back(frame);
            // The first and last frames are exempt from the timing check: the last stays up for
            // the rest of the 60 updates. Comparing addresses works because the loop binds by
            // reference.
            if (&frame != &shown.back().first && &frame != &shown.front().first) {
                EXPECT_EQ(updates, 3) << "frame " << frame; // 0.05 s at 60 Hz
            }
        }
        EXPECT_EQ(frames, k.expected) << k.frames << " frames from " << k.start;
        EXPECT_EQ(finished, 1);
        EXPECT_FALSE(AnimationOf(e).playing);
        world.DestroyEntity(e);
    }
}

TEST_F(FrameAnimation, PlayWithoutAnAnimationDoesNothing) {
    Entity e = MakeSprite(7);
    system.Play(e, 3, 1, 0.05f);
    // Twice the frame time, so a run that had started would have left frame 0.
    AnimationSystem::UpdateFrames(world, 0.1f);
    EXPECT_EQ(SpriteOf(e).frame, 0);
}

TEST_F(FrameAnimation, TestSequenceLoopsWithItsOwnDurations) {
    Entity e = MakeSprite(8);
    world.AddComponent(e, Animation());
    const FrameSequence* sequence = world.Manager<AnimationManager>(0, CAnimation)->FindSequence("testSequence");
    ASSERT_NE(sequence, nullptr);
    ASSERT_TRUE(system.PlaySequence(e, sequence, true));
    std::vector<int> shown{SpriteOf(e).frame};
    int finished = 0;
    for (int i = 0; i < 1000; ++i) { // 1 ms steps
        AnimationSystem::UpdateFrames(world, 0.001f);
        finished += AnimationOf(e).finished;
        if (SpriteOf(e).frame != shown.back())
            shown.push_back(SpriteOf(e).frame);
    }
    // One loop takes 0.59 s; frame 5 of the second comes at 0.99 s.
    std::vector<int> expected{0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5};
    EXPECT_EQ(shown, expected);
    // The wrap at 0.59 s raises the flag once although playback goes on; the second wrap, at 1.18
    // s, lies beyond the 1 s simulated.
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(AnimationOf(e).playing);
}

TEST_F(FrameAnimation, SequenceOnASmallerSheetSkipsMissingFrames) {
    Entity e = MakeSprite(4);
    world.AddComponent(e, Animation());
    const FrameSequence* sequence = world.Manager<AnimationManager>(0, CAnimation)->FindSequence("testSequence");
    ASSERT_TRUE(system.PlaySequence(e, sequence, false));
    for (int i = 0; i < 100; ++i) {
        AnimationSystem::UpdateFrames(world, 0.01f);
        EXPECT_LT(SpriteOf(e).frame, 4);
    }
    EXPECT_FALSE(AnimationOf(e).playing);
    // The sequence runs on to its last frame, 7, while the sprite keeps the last one its sheet
    // has, 3.
    EXPECT_EQ(AnimationOf(e).currentFrame, 7);
    EXPECT_EQ(SpriteOf(e).frame, 3);
}

TEST_F(FrameAnimation, UVAnimationScrollsOnlySpritesWithAUVRectangle) {
    Entity scrolled = MakeSprite(1, true);
    Entity plain = MakeSprite(1, false);
    UVAnimation uv;
    uv.uDeltaOffset = 0.5f;
    uv.vDeltaSize = -0.25f;
    world.AddComponent(scrolled, uv);
    world.AddComponent(plain, uv);
    for (int i = 0; i < 60; ++i)
        AnimationSystem::UpdateUV(world, 1.0f / 60);
    const UVData& r = *SpriteOf(scrolled).uvData;
    // The deltas are per second: after 60 steps of 1/60 s the offset is 0 + 0.5 and the height 1 -
    // 0.25. The tolerance absorbs the rounding of the repeated additions.
    EXPECT_NEAR(r.uOffset, 0.5f, 1e-4);
    EXPECT_NEAR(r.vSize, 0.75f, 1e-4);
    EXPECT_FLOAT_EQ(r.uSize, 1);
    EXPECT_FLOAT_EQ(r.vOffset, 0);
    EXPECT_FALSE(SpriteOf(plain).uvData.has_value());
}

} // namespace
