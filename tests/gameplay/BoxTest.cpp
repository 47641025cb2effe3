// Pushing and pulling boxes: the proximity contact, grab mode, the grab counter
// and the box's highlight.
#include "GameplayRig.h"
#include "core/Engine.h"
#include "ecs/Transform.h"
#include "gameplay/Player.h"
#include "gameplay/PlayerSystem.h"
#include "physics/Collider.h"
#include "physics/RigidBody.h"
#include "render/EmitterBehaviour.h"
#include <gtest/gtest.h>

namespace {

constexpr float BoxY = RoomPlan::FloorTop + 48;

struct BoxRoom {
    RoomPlan room;
    explicit BoxRoom(float boxOffset) { room.Place("Box", {room.spawn.x + boxOffset, BoxY}); }
};

bool Highlighted(const GameplayRig& rig, Entity box) {
    return rig.Emitter(box, 12)->emitting && rig.Emitter(box, 13)->emitting;
}

// Grab mode on, then walking with `key` held: how far the player and the box
// went over 20 frames once under way.
struct Moved {
    float player, box;
};
Moved GrabAndWalk(GameplayRig& rig, Entity box, SDL_Keycode key) {
    Entity p = rig.player();
    rig.Tap(SDLK_e);
    rig.Hold(key);
    rig.Step(8);
    float playerX = rig.At(p).x, boxX = rig.At(box).x;
    rig.Step(20);
    return {rig.At(p).x - playerX, rig.At(box).x - boxX};
}

TEST(Box, InGrabModeThePushedBoxMovesWithThePlayerAndIsHighlighted) {
    BoxRoom plan(76);
    GameplayRig rig(plan.room);
    Entity p = rig.player(), box = rig.Object(0);
    rig.Step(2);
    EXPECT_EQ(rig.P(p).grabbedBox, box) << "in reach and in front";
    EXPECT_TRUE(Highlighted(rig, box));
    EXPECT_EQ(rig.Body(box).Weight, PlayerSystem::ParkedBoxWeight);

    Moved moved = GrabAndWalk(rig, box, SDLK_d);
    EXPECT_EQ(rig.P(p).state, Push);
    EXPECT_GT(moved.player, 40);
    EXPECT_NEAR(moved.box, moved.player, 1.0f);
    EXPECT_EQ(rig.Body(box).Weight, PlayerSystem::HeldBoxWeight);
    EXPECT_TRUE(rig.Emitter(box, 10)->emitting) << "dust behind the pushed box";
    EXPECT_EQ(rig.Emitter(box, 10)->sideValue, 0);
    EXPECT_TRUE(rig.Played("PushBox", p));

    // Grab mode off: the box is parked again and stays where it is.
    rig.Release(SDLK_d);
    rig.Tap(SDLK_e);
    rig.Step();
    EXPECT_FALSE(rig.players().m_grabMode);
    EXPECT_FALSE(rig.Emitter(box, 10)->emitting);
    const float boxX = rig.At(box).x;
    rig.Hold(SDLK_d);
    rig.Step(20);
    EXPECT_EQ(rig.Body(box).Weight, PlayerSystem::ParkedBoxWeight);
    EXPECT_NEAR(rig.At(box).x, boxX, 0.5f);
    EXPECT_EQ(rig.P(p).state, PlayerState::Run);
}

TEST(Box, PullingDrawsTheBoxAlongWhileTheCharacterKeepsFacingIt) {
    BoxRoom plan(76);
    GameplayRig rig(plan.room);
    Entity p = rig.player(), box = rig.Object(0);
    Moved moved = GrabAndWalk(rig, box, SDLK_a);
    EXPECT_EQ(rig.P(p).state, Pull);
    EXPECT_TRUE(rig.P(p).facingRight);
    EXPECT_LT(moved.player, -40);
    EXPECT_NEAR(moved.box, moved.player, 1.0f);
    EXPECT_EQ(rig.Emitter(box, 10)->sideValue, 1);
}

TEST(Box, TheGrabEndsTwoFramesAfterTheLastProximityContact) {
    BoxRoom plan(76);
    GameplayRig rig(plan.room);
    Entity p = rig.player(), box = rig.Object(0);
    rig.Tap(SDLK_e);
    rig.Step();
    ASSERT_TRUE(rig.players().m_grabMode);
    ASSERT_EQ(rig.P(p).grabCounter, 1);

    // Carried out of reach between two frames: the contact found before still
    // arrives (the counter back at two, one after the frame), then a frame without one.
    rig.T(p).position.x -= 300;
    rig.T(p).dirty = true;
    rig.Step();
    EXPECT_EQ(rig.P(p).grabbedBox, box);
    EXPECT_EQ(rig.P(p).grabCounter, 1);
    EXPECT_TRUE(rig.players().m_grabMode);
    rig.Step();
    EXPECT_EQ(rig.P(p).grabbedBox, NoEntity);
    EXPECT_FALSE(rig.players().m_grabMode);
    EXPECT_FALSE(Highlighted(rig, box));
}

TEST(Box, ABoxBehindTheCharacterIsNeitherGrabbedNorHighlighted) {
    BoxRoom plan(-76);
    GameplayRig rig(plan.room);
    Entity p = rig.player(), box = rig.Object(0);
    rig.Step(3);
    EXPECT_TRUE(rig.P(p).facingRight);
    EXPECT_EQ(rig.P(p).grabbedBox, NoEntity);
    EXPECT_EQ(rig.players().lastBox, box); // its contact still arrived
    EXPECT_FALSE(Highlighted(rig, box));
}

} // namespace
