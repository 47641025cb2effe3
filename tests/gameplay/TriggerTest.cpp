// The regions the player walks into: room exits, the pedestal, the ending, the
// clone wall and water. The transition system is told at once, through the
// player system's subject.
#include "GameplayRig.h"
#include "core/Engine.h"
#include "ecs/Transform.h"
#include "gameplay/Player.h"
#include "gameplay/PlayerSystem.h"
#include "render/EmitterBehaviour.h"
#include <gtest/gtest.h>

namespace {

constexpr float RegionX = -600;

struct TriggerCase {
    const char* name;
    const char* prefab;
    bool gauntlet;
    int32_t id;        // what the subject's subscribers receive on entry, 0: nothing
    bool leaveToo;     // a second message with the flag false on leaving
    const char* sound; // played on entry, owned by the player
    bool water;
};

const TriggerCase Triggers[] = {
    {"room_exit", "RoomGoal", true, MsgRoomExitAnim, false, nullptr, false},
    {"pedestal", "Pedestal", false, MsgGetGauntlet, true, nullptr, false},
    {"pedestal_with_the_gauntlet", "Pedestal", true, MsgReturnGauntlet, true, nullptr, false},
    {"ending", "Ending", true, MsgPlayerSignalDirect, false, nullptr, false},
    {"clone_wall", "CLTrigger", true, 0, false, "CloneWallSound", false},
    {"water", "Wave Pool", true, 0, false, nullptr, true},
};

class Trigger : public ::testing::TestWithParam<TriggerCase> {};

TEST_P(Trigger, WalkingInAndOut) {
    const TriggerCase& c = GetParam();
    RoomPlan room;
    room.gauntlet = c.gauntlet;
    room.Place(c.prefab, {RegionX, RoomPlan::StandingY});
    GameplayRig rig(room);
    MessageLog log;
    log.Subscribe(rig.players());
    Entity p = rig.player(), region = rig.Object(0);
    PlayerSystem& ps = rig.players();

    rig.Hold(SDLK_d);
    ASSERT_TRUE(rig.StepUntil([&] { return !log.ids.empty() || ps.inWater || rig.Played(c.sound ? c.sound : "", p); },
                              60));
    if (c.id) {
        ASSERT_EQ(log.ids.size(), 1u);
        EXPECT_EQ(log.ids[0], c.id);
        EXPECT_EQ(log.entities[0], p);
        if (c.id != MsgPlayerSignalDirect) {
            EXPECT_FLOAT_EQ(log.xs[0], RegionX);
        }
        if (c.leaveToo) {
            EXPECT_EQ(log.pedestals[0].other, region);
            EXPECT_TRUE(log.pedestals[0].flag);
        }
    }
    if (c.sound) {
        EXPECT_TRUE(rig.Played(c.sound, p));
    }
    if (c.water) {
        EXPECT_TRUE(ps.inWater);
        EXPECT_FALSE(rig.Emitter(p, 1)->emitting) << "no dust in the water";
    }

    ASSERT_TRUE(rig.StepUntil([&] { return rig.At(p).x > RegionX + 200; }, 240));
    rig.Step(2);
    EXPECT_EQ(log.ids.size(), c.leaveToo ? 2u : c.id ? 1u : 0u);
    if (c.leaveToo) {
        EXPECT_EQ(log.ids[1], c.id);
        EXPECT_FALSE(log.pedestals[1].flag);
    }
    EXPECT_FALSE(ps.inWater);
}

INSTANTIATE_TEST_SUITE_P(Player, Trigger, ::testing::ValuesIn(Triggers),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
