// The clone end to end: aiming, the clone shot and where it lands, the transfer
// shot and the swap, the recall and its fade.
#include "GameplayRig.h"
#include "core/CameraList.h"
#include "core/Engine.h"
#include "ecs/MessageSystem.h"
#include "ecs/Transform.h"
#include "ecs/World.h"
#include "gameplay/Player.h"
#include "gameplay/PlayerSystem.h"
#include "physics/Collider.h"
#include "physics/RigidBody.h"
#include "platform/spine/Bone.h"
#include "platform/spine/Skeleton.h"
#include "render/EmitterBehaviour.h"
#include "render/SpineAnimation.h"
#include "render/Sprite.h"
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace {

constexpr float Pi = 3.14159265f;

Vec2 ArmPoint(const GameplayRig& rig) {
    auto* a = static_cast<SpineAnimation*>(GetEngine().world->GetComponent(rig.player(), CSpineAnimation));
    skel::Bone* arm = a->skeleton->findBone("character_left_lower_arm");
    return {arm->worldX, arm->worldY};
}

// Telemetry kinds as posted, in order.
struct Telemetry : Listener {
    std::vector<int32_t> kinds;
    void Receive(const Message& m) override {
        if (m.id == MsgTelemetric)
            kinds.push_back(As<TelemetricMessage>(m).kind);
    }
    int Count(int32_t kind) const { return static_cast<int>(std::count(kinds.begin(), kinds.end(), kind)); }
};

// Aims at a world point for a few frames and fires.
void FireAt(GameplayRig& rig, Vec2 target) {
    rig.PointAt(target);
    rig.Step();
    rig.Mouse(SDL_BUTTON_LEFT, true);
    rig.Step(3);
    ASSERT_TRUE(rig.players().m_aiming);
    rig.Mouse(SDL_BUTTON_LEFT, false);
    rig.Step();
    ASSERT_TRUE(rig.players().m_projectileInFlight || rig.players().m_cloneActive);
}

// A clone standing on the floor a few hundred units right of the player.
void CloneOnTheFloor(GameplayRig& rig, float x) {
    FireAt(rig, {x, RoomPlan::FloorTop});
    ASSERT_TRUE(rig.StepUntil([&] { return rig.players().m_cloneActive; }, 60));
    ASSERT_TRUE(rig.StepUntil([&] { return rig.P(rig.clone()).state == Idle; }, 120));
}

struct LandingCase {
    const char* name;
    const char* prefab; // what stands in the shot's way at x = 0; none: a wall of tiles
    Vec2 at;
    bool clone;              // a clone appears
    bool placedAfterPhysics; // by the hit of this frame (a region's message comes the next frame)
    const char* sound;       // played by the shot when it fails
};

const LandingCase Landings[] = {
    {"wall", nullptr, {}, true, true, nullptr},
    {"box", "Box", {0, RoomPlan::FloorTop + 48}, true, true, nullptr},
    {"fog", "Fog", {0, -280}, false, false, "ShootFail"},
    {"invisible_wall", "InvisibleWall", {0, -288}, true, false, nullptr},
};

class CloneShot : public ::testing::TestWithParam<LandingCase> {};

TEST_P(CloneShot, LandsWhereTheShotWasAsItsHitBegan) {
    const LandingCase& c = GetParam();
    RoomPlan room;
    if (c.prefab)
        room.Place(c.prefab, c.at);
    else
        room.Solid(30, 18, 31, 27); // a wall from x = 0 to 64
    Telemetry telemetry;
    GameplayRig rig(room);
    GetEngine().messageSystem->AddListener(&telemetry);
    PlayerSystem& ps = rig.players();
    Vec2 arm = ArmPoint(rig);
    FireAt(rig, {arm.x + 400, arm.y});
    Entity shot = rig.shot();
    EXPECT_TRUE(rig.Emitter(shot, 5)->emitting) << "the trail";
    const Vec3 v = rig.Body(shot).Velocity;
    EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y), 1400, 0.5f);

    ASSERT_TRUE(rig.StepUntil([&] { return !ps.m_projectileInFlight; }, 90));
    EXPECT_FALSE(rig.S(shot)->active);
    EXPECT_FALSE(rig.C(shot).active);
    EXPECT_FALSE(rig.Emitter(shot, 5)->emitting);
    EXPECT_EQ(ps.m_cloneActive, c.clone);
    if (!c.clone) {
        EXPECT_TRUE(rig.Played(c.sound, shot));
        EXPECT_TRUE(rig.Emitter(shot, 6)->emitting) << "the shot's burst";
        EXPECT_EQ(telemetry.Count(2), 0);
        return;
    }
    Entity clone = rig.clone();
    const Vec3 was = rig.Body(shot).PreviousPosition;
    const float wallX = -16; // the left face of whatever stands at x = 0 is at least here
    EXPECT_LT(rig.At(clone).x, wallX);
    EXPECT_GT(rig.At(clone).x, wallX - 80);
    if (c.placedAfterPhysics) {
        // Placed in the frame of the hit, before anything moved it.
        EXPECT_EQ(rig.At(clone), (Vec2{was.x, was.y}));
        // Half its height for the first physics step, then whole again.
        EXPECT_FLOAT_EQ(rig.C(clone).HalfHeight, 32);
        rig.Step();
        EXPECT_FLOAT_EQ(rig.C(clone).HalfHeight, 64);
    }
    EXPECT_TRUE(rig.S(clone)->active);
    EXPECT_TRUE(rig.Played("CloneSpawn", clone));
    EXPECT_TRUE(rig.Emitter(clone, 7)->emitting);
    rig.Step();
    EXPECT_EQ(telemetry.Count(2), 1);
    if (c.prefab && std::string(c.prefab) == "Box") {
        EXPECT_NEAR(rig.At(rig.Object(0)).x, 0, 1) << "the shot weighs nothing";
    }
}

INSTANTIATE_TEST_SUITE_P(Clone, CloneShot, ::testing::ValuesIn(Landings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Clone, ASecondShotWaitsForTheRecallWhichFadesTheCloneOverAThirdOfASecond) {
    RoomPlan room;
    GameplayRig rig(room);
    PlayerSystem& ps = rig.players();
    CloneOnTheFloor(rig, -400);
    Entity clone = rig.clone();

    // With the clone out the left button recalls instead of aiming.
    rig.PointAt({0, 0});
    rig.Step();
    rig.Mouse(SDL_BUTTON_LEFT, true);
    rig.Step();
    EXPECT_FALSE(ps.m_aiming);
    EXPECT_TRUE(ps.m_recalling);
    EXPECT_TRUE(rig.Emitter(rig.player(), 8)->emitting) << "the recall's particles fly back";
    rig.Mouse(SDL_BUTTON_LEFT, false);
    float alpha = rig.S(clone)->colour.w;
    int frames = 1;
    while (ps.m_cloneActive && frames < 40) {
        rig.Step();
        ++frames;
        if (ps.m_cloneActive) {
            EXPECT_LE(rig.S(clone)->colour.w, alpha);
            alpha = rig.S(clone)->colour.w;
        }
    }
    EXPECT_GE(frames, 19); // 0.3 s at 60 frames a second, and the frame that hides it
    EXPECT_LE(frames, 21);
    EXPECT_FALSE(rig.S(clone)->active);
    EXPECT_FALSE(rig.C(clone).active);
    EXPECT_EQ(rig.S(clone)->colour.w, 1) << "whole again for its next showing";
    EXPECT_TRUE(rig.Played("DespawnClone", clone));
    EXPECT_FALSE(ps.m_recalling);
    // Put away, the clone does nothing the player does: no jump, no dust where it stood.
    const Vec2 parked = rig.At(clone);
    rig.Tap(SDLK_SPACE);
    rig.Step(3);
    EXPECT_FALSE(rig.Emitter(clone, 2)->emitting);
    EXPECT_EQ(rig.At(clone), parked);

    rig.Step(2);
    FireAt(rig, {-200, RoomPlan::FloorTop});
    EXPECT_TRUE(rig.StepUntil([&] { return ps.m_cloneActive; }, 60)) << "a new clone once the old one is back";
}

TEST(Clone, TheCloneWalkingIntoThePlayerIsRecalled) {
    RoomPlan room;
    GameplayRig rig(room);
    CloneOnTheFloor(rig, -400);
    // The clone stands right of the player: walking left takes both left, so push
    // the clone into the player instead.
    rig.T(rig.clone()).position.x = rig.At(rig.player()).x + 30;
    rig.T(rig.clone()).dirty = true;
    rig.Step(2);
    EXPECT_TRUE(rig.players().m_recalling);
}

struct BackwardsCase {
    const char* name;
    bool gauntlet;
    bool cloneOut;
    int32_t state;
    bool facingRight;
};

const BackwardsCase Backwards[] = {
    {"gauntlet_and_no_clone", true, false, RunBackwards, true},
    {"no_gauntlet", false, false, Run, false},
    {"clone_out", true, true, Run, false},
};

class BackwardsRun : public ::testing::TestWithParam<BackwardsCase> {};

TEST_P(BackwardsRun, OnlyWithTheGauntletAndNoClone) {
    const BackwardsCase& c = GetParam();
    RoomPlan room;
    room.gauntlet = c.gauntlet;
    GameplayRig rig(room);
    Entity p = rig.player();
    if (c.cloneOut)
        CloneOnTheFloor(rig, -300);
    rig.PointAt(rig.At(p) + Vec2{300, 100});
    rig.Step();
    rig.Mouse(SDL_BUTTON_LEFT, true);
    rig.Step(2);
    rig.Hold(SDLK_a);
    rig.Step(10);
    EXPECT_EQ(rig.P(p).state, c.state);
    EXPECT_EQ(rig.P(p).facingRight, c.facingRight);
}

INSTANTIATE_TEST_SUITE_P(Player, BackwardsRun, ::testing::ValuesIn(Backwards),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Clone, TheTransferShotSwapsPlacesAndOnlyPlaces) {
    RoomPlan room;
    Telemetry telemetry;
    GameplayRig rig(room);
    GetEngine().messageSystem->AddListener(&telemetry);
    PlayerSystem& ps = rig.players();
    CloneOnTheFloor(rig, -300);
    Entity p = rig.player(), clone = rig.clone();

    rig.Mouse(SDL_BUTTON_RIGHT, true);
    rig.Step(3);
    EXPECT_TRUE(rig.Emitter(rig.beam(), 4)->emitting) << "the preview's wave";
    EXPECT_TRUE(rig.Emitter(rig.beam(), 15)->emitting) << "nothing in between";
    const Vec2 playerWas = rig.At(p), cloneWas = rig.At(clone);
    rig.Mouse(SDL_BUTTON_RIGHT, false);
    rig.Step();
    ASSERT_TRUE(ps.m_projectileInFlight);
    EXPECT_EQ(rig.C(rig.shot()).Tag, PlayerSystem::TransferShotTag);

    // A recall meanwhile waits: the shot is flying.
    rig.Mouse(SDL_BUTTON_LEFT, true);
    rig.Step();
    rig.Mouse(SDL_BUTTON_LEFT, false);
    EXPECT_FALSE(ps.m_recalling);

    ASSERT_TRUE(rig.StepUntil([&] { return !ps.m_projectileInFlight; }, 60));
    EXPECT_NEAR(rig.At(p).x, cloneWas.x, 2);
    EXPECT_NEAR(rig.At(clone).x, playerWas.x, 2);
    EXPECT_TRUE(ps.m_cloneActive);
    EXPECT_TRUE(rig.Played("SwapComplete", rig.shot()));
    EXPECT_TRUE(rig.Emitter(p, 9)->emitting);
    EXPECT_EQ(rig.C(rig.shot()).Tag, PlayerSystem::IdleShotTag);
    rig.Step();
    EXPECT_EQ(telemetry.Count(3), 1);
}

TEST(Clone, ATransferShotStoppedByABoxFailsAndSwapsNothing) {
    RoomPlan room;
    room.Place("Box", {-400, RoomPlan::FloorTop + 48});
    Telemetry telemetry;
    GameplayRig rig(room);
    GetEngine().messageSystem->AddListener(&telemetry);
    PlayerSystem& ps = rig.players();
    // Over the box to the right wall, where the clone slides down to the floor.
    Vec2 arm = ArmPoint(rig);
    FireAt(rig, {arm.x + 600, arm.y + 220});
    ASSERT_TRUE(rig.StepUntil([&] { return ps.m_cloneActive; }, 90));
    ASSERT_TRUE(rig.StepUntil([&] { return rig.P(rig.clone()).state == Idle; }, 180));
    ASSERT_GT(rig.At(rig.clone()).x, -400);
    const Vec2 playerWas = rig.At(rig.player()), cloneWas = rig.At(rig.clone());

    rig.Mouse(SDL_BUTTON_RIGHT, true);
    rig.Step(2);
    rig.Mouse(SDL_BUTTON_RIGHT, false);
    rig.Step();
    ASSERT_TRUE(rig.StepUntil([&] { return !ps.m_projectileInFlight; }, 60));
    EXPECT_NEAR(rig.At(rig.player()).x, playerWas.x, 1);
    EXPECT_NEAR(rig.At(rig.clone()).x, cloneWas.x, 1);
    EXPECT_TRUE(rig.Played("SwapFail", rig.shot()));
    EXPECT_TRUE(rig.Emitter(rig.shot(), 6)->emitting);
    EXPECT_EQ(rig.Emitter(rig.shot(), 6)->sideValue, 3) << "the burst flies back";
    rig.Step();
    EXPECT_EQ(telemetry.Count(3), 1) << "a swap attempt all the same";
}

// The beam's angle for a cursor at `offset` from the arm. The arm moves as it
// aims, so the cursor follows it until both settle.
float BeamAngle(GameplayRig& rig, Vec2 offset) {
    for (int i = 0; i < 4; ++i) {
        rig.PointAt(ArmPoint(rig) + offset);
        rig.Step();
    }
    return rig.T(rig.beam()).rotation;
}

TEST(Clone, AimingJustBehindTheArmSnapsStraightUpOrDownWithALatch) {
    RoomPlan room;
    GameplayRig rig(room);
    rig.PointAt(ArmPoint(rig) + Vec2{300, 0});
    rig.Step();
    rig.Mouse(SDL_BUTTON_LEFT, true);
    rig.Step(2);
    ASSERT_TRUE(rig.players().m_aiming);
    EXPECT_NEAR(BeamAngle(rig, {300, 0}), 0, 0.05f);
    EXPECT_TRUE(rig.S(rig.beam())->active);
    EXPECT_TRUE(rig.Emitter(rig.beam(), 14)->emitting);
    EXPECT_NEAR(BeamAngle(rig, {-10, 40}), Pi / 2, 1e-3f);
    EXPECT_NEAR(BeamAngle(rig, {-20, -25}), -Pi / 2, 1e-3f);
    EXPECT_NEAR(BeamAngle(rig, {-20, 25}), Pi / 2, 1e-3f);
    // Within 30 units of the arm the aim is taken from the body's centre: a
    // little behind it and less than 9 up or down, the latch keeps pointing up.
    Vec2 centre = rig.At(rig.player());
    Vec2 cursor = centre + Vec2{-10, 8};
    Vec2 fromArm = cursor - ArmPoint(rig);
    ASSERT_LT(fromArm.x * fromArm.x + fromArm.y * fromArm.y, 900);
    rig.PointAt(cursor);
    rig.Step(2);
    EXPECT_NEAR(rig.T(rig.beam()).rotation, Pi / 2, 1e-3f);
    EXPECT_TRUE(rig.P(rig.player()).facingRight);
    // Further behind, the character turns round to aim.
    float back = BeamAngle(rig, {-200, 0});
    EXPECT_NEAR(std::fabs(back), Pi, 0.2f);
    EXPECT_FALSE(rig.P(rig.player()).facingRight);
}

} // namespace
