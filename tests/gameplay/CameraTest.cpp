// The camera system on the real engine: the room-transit pan and its id 13, the
// modes with their bounds and dead zone, blends and shakes.
#include "GameplayRig.h"
#include "content/LevelLoader.h"
#include "core/CameraList.h"
#include "core/Engine.h"
#include "ecs/MessageSystem.h"
#include "ecs/Transform.h"
#include "gameplay/CameraSystem.h"
#include "gameplay/PlayerSystem.h"
#include "render/RenderSystem.h"
#include <gtest/gtest.h>
#include <cmath>

namespace {

Camera& View() { return *GetEngine().cameras->View(); }
CameraSystem& Cameras() { return *GetEngine().camera; }

// Moves the player (and its collider, with the next physics step) to x.
void PlaceAt(GameplayRig& rig, float x) {
    rig.T(rig.player()).position.x = x;
    rig.T(rig.player()).dirty = true;
}

TEST(Camera, TheTransitPanEasesOverTheDurationThenClearsTheSequenceAndPostsThirteenOnce) {
    RoomPlan room;
    GameplayRig rig(room);
    LevelLoader& levels = *GetEngine().levelLoader;
    LevelRecord next = levels.levels[room.name];
    levels.levels["Fixture Room 2"] = next;
    levels.levels[room.name].nextLevel = "Fixture Room 2";
    MessageLog log;
    GetEngine().messageSystem->AddListener(&log);

    ASSERT_TRUE(levels.StartTransit());
    rig.Step(); // id 6 arrives
    ASSERT_TRUE(GetEngine().render->transitionActive);
    rig.Step(59); // half of the 2 s, from the frame it arrived
    EXPECT_NEAR(View().position.x, 0.3125f * 1920, 1);
    EXPECT_TRUE(GetEngine().stateFlags & SequenceActive);
    ASSERT_TRUE(rig.StepUntil([] { return !(GetEngine().stateFlags & SequenceActive); }, 90));
    EXPECT_EQ(View().position, (Vec3{1920, 0, 0})) << "arrived exactly";
    EXPECT_EQ(log.Count(MsgTransitPanDone), 0) << "posted for the next frame";
    rig.Step();
    EXPECT_EQ(log.Count(MsgTransitPanDone), 1);
    EXPECT_FALSE(GetEngine().render->transitionActive) << "the rooms are exchanged";
    rig.Step(3);
    EXPECT_EQ(log.Count(MsgTransitPanDone), 1);
    EXPECT_EQ(levels.currentLevel, "Fixture Room 2");
    EXPECT_EQ(View().position.x, 0) << "the new room framed as the first";
    EXPECT_EQ(rig.At(rig.player()).y, RoomPlan::StandingY) << "the player stands at the new room's spawn";
}

TEST(Camera, APanLongerThanAScreenStopsAfterOne) {
    RoomPlan room;
    GameplayRig rig(room);
    RoomTransitMessage far;
    far.offsetX = 3000;
    far.duration = 0.5f;
    Cameras().Receive(far); // the camera alone: no room is being entered
    rig.Step(40);
    EXPECT_EQ(View().position, (Vec3{1920, 0, 0}));
}

// Out of the wide room from its right end, the view pans one screen on from
// where it stands, onto the next room as that room frames itself at its start:
// the room entered shows up without a jump.
TEST(Camera, LeavingTheWideRoomPansOntoTheNextRoomAsItStarts) {
    RoomPlan room(120); // 3840 units
    room.name = CameraSystem::WideLevel;
    room.spawn = {1700, RoomPlan::StandingY};
    GameplayRig rig(room);
    rig.Step(600);
    ASSERT_FLOAT_EQ(View().position.x, 960) << "followed to the right end";
    LevelLoader& levels = *GetEngine().levelLoader;
    levels.levels["Fixture Room 2"] = levels.levels["Level 01"];
    levels.levels[room.name].nextLevel = "Fixture Room 2";
    levels.levels[room.name].transitDirection = 0;
    ASSERT_TRUE(levels.StartTransit());
    rig.Step();
    EXPECT_EQ(View().panTarget.x, 960 + 1920) << "the next room's middle: 1920 + 960 on from the wide room's";
    ASSERT_TRUE(rig.StepUntil([] { return !(GetEngine().stateFlags & SequenceActive); }, 150));
    EXPECT_EQ(View().position.x, 2880) << "arrived exactly";
    for (int frame = 0; frame < 3; ++frame) {
        rig.Step();
        float x = View().position.x;
        EXPECT_TRUE(x == 2880 || x == 0) << "frame " << frame << ": " << x << ", not where the pan ended";
    }
    EXPECT_EQ(levels.currentLevel, "Fixture Room 2");
    EXPECT_EQ(View().position.x, 0) << "where the pan ended, in the new room's units";
}

TEST(Camera, TheFollowModeKeepsTheViewInItsBounds) {
    RoomPlan room;
    GameplayRig rig(room);
    Cameras().SetMode(1, 0); // follows the player, bounds (960, 540): a 1920-wide room
    for (float x : {-800.0f, 800.0f}) {
        PlaceAt(rig, x);
        rig.Step(60);
        EXPECT_EQ(View().position, (Vec3{0, 0, 0})) << "player at " << x;
    }
}

TEST(Camera, TheDeadZoneHoldsTheViewUntilTheTargetLeavesIt) {
    RoomPlan room;
    GameplayRig rig(room);
    CameraMode follow = Cameras().modes[1];
    follow.bounds = {}; // no clamp
    Cameras().SetModeRecord(follow, 2);
    Cameras().SetMode(2, 0);
    PlaceAt(rig, View().position.x + 180); // 0.1875 of the half view: inside 0.2
    rig.Step(5);
    EXPECT_EQ(View().position.x, 0);
    PlaceAt(rig, 200); // just outside
    rig.Step();
    float x = View().position.x;
    EXPECT_GE(x, CameraSystem::MinFollowStep * 960);
    rig.Step();
    EXPECT_GT(View().position.x, x);
}

TEST(Camera, TheWideRoomIsFollowedWithinHalfItsMapAndOtherRoomsResetOnlyModeZero) {
    RoomPlan room(120); // 3840 units
    room.name = CameraSystem::WideLevel;
    room.spawn = {-1700, RoomPlan::StandingY};
    GameplayRig rig(room);
    EXPECT_EQ(Cameras().currentMode, 1);
    EXPECT_EQ(Cameras().modes[1].bounds.x, 1920);
    EXPECT_EQ(Cameras().modes[1].target, rig.player());
    rig.Step(120);
    EXPECT_FLOAT_EQ(View().position.x, -960) << "at the left end";
    PlaceAt(rig, 1800);
    rig.Step(600);
    EXPECT_FLOAT_EQ(View().position.x, 960) << "followed to the right end, no further";

    LevelLoader& levels = *GetEngine().levelLoader;
    levels.LoadLevel("Level 01", 0);
    GetEngine().messageSystem->Post(Message(MsgLevelLoaded));
    rig.Step();
    EXPECT_EQ(Cameras().currentMode, 0);
    EXPECT_EQ(Cameras().modes[0].bounds.x, 0);
    EXPECT_EQ(Cameras().modes[1].bounds.x, 1920);
}

TEST(Camera, ABlendGlidesPositionAndZoomToTheModeOverItsTime) {
    RoomPlan room;
    GameplayRig rig(room);
    CameraMode close;
    close.position = {300, 100, 0};
    close.zoom = 2;
    ASSERT_EQ(Cameras().SetModeRecord(close, 7), 3) << "past the end: appended";
    Cameras().SetMode(3, 0.5f);
    rig.Step(15);
    EXPECT_NEAR(View().position.x, 150, 1);
    EXPECT_NEAR(View().position.y, 50, 1);
    EXPECT_NEAR(View().zoom, 1.5f, 0.01f);
    rig.Step(20);
    EXPECT_EQ(View().position, close.position);
    EXPECT_EQ(View().zoom, 2);
}

TEST(Camera, ANewShakeReplacesTheRunningOneAndTheLastEndsStill) {
    RoomPlan room;
    GameplayRig rig(room);
    Cameras().Shake(1.0f, 30, 20, 4, 3); // noise
    rig.Step(5);
    EXPECT_TRUE(View().shaking);
    EXPECT_NE(View().shakeOffset, (Vec3{}));
    CoroutineHandle first = Cameras().shake;
    Cameras().Shake(0.25f, 30, 20, 4, 0); // random, at once instead
    EXPECT_NE(Cameras().shake, first);
    EXPECT_TRUE(View().shaking);
    for (int i = 0; i < 10; ++i) { // a random shake stays within its amplitudes
        rig.Step();
        EXPECT_LE(std::fabs(View().shakeOffset.x), 30.0f);
        EXPECT_LE(std::fabs(View().shakeOffset.y), 20.0f);
        EXPECT_LE(std::fabs(View().rotation), 4.0f);
    }
    rig.Step(10);
    EXPECT_FALSE(View().shaking);
    EXPECT_EQ(Cameras().shake, nullptr);
    // Still, the view maps its centre to the middle of the screen again.
    Vec4 centre = View().GetViewMatrix().Transform({View().position.x, View().position.y, 0, 1});
    EXPECT_NEAR(centre.x, 0, 1e-5f);
    EXPECT_NEAR(centre.y, 0, 1e-5f);
}

} // namespace
