// A shipped room on a real OpenGL context (Mesa under Xvfb), lit and then with every
// light put out: the lights brighten where they stand and leave the dark corners
// as they were. Frames are saved as lighting-*.png in the game folder.
#include "core/Engine.h"
#include "ecs/World.h"
#include "render/Light.h"
#include "render/ParticleManager.h"
#include "support/GameRoom.h"
#include <gtest/gtest.h>
#include <cstdlib>

namespace {

void PutOutTheLights() {
    World& world = *GetEngine().world;
    for (Light& light : world.Manager<ComponentManager<Light, true>>(0, CLight)->components)
        light.active = false;
    for (ParticleEmitter& emitter : world.Manager<ParticleManager>(0, CParticleEmitter)->components)
        for (EmitterBehaviour& e : emitter.emitters)
            e.showMask &= ~ShowAsLight;
}

TEST(LightingScreenshotTest, LightsBrightenWhereTheyStandAndLeaveTheCornersDark) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    GameRoom room({.headless = false, .width = 320, .height = 180});
    if (const char* why = room.WhyNoDrawing())
        GTEST_SKIP() << why;
    ASSERT_TRUE(room.Play("Level 02"));
    room.driver.Step(20);
    EngineDriver::Image lit = room.driver.RoomScreenshot();
    lit.SavePng("lighting-lit.png");
    PutOutTheLights();
    EngineDriver::Image unlit = room.driver.RoomScreenshot();
    unlit.SavePng("lighting-unlit.png");
    ASSERT_GT(lit.width, 0);

    // Stone beside a torch, beside the rune on the pillar, beside the crystal.
    for (Vec2 near : {Vec2{80, -270}, Vec2{330, 120}, Vec2{540, -300}}) {
        SCOPED_TRACE(std::to_string(near.x) + ", " + std::to_string(near.y));
        EXPECT_GT(GameRoom::Brightness(lit, near, 24), GameRoom::Brightness(unlit, near, 24) + 12);
    }
    // The top corners, far from every light: as dark lit as unlit.
    for (Vec2 corner : {Vec2{-880, 500}, Vec2{880, 500}}) {
        SCOPED_TRACE(std::to_string(corner.x));
        float l = GameRoom::Brightness(lit, corner, 40), u = GameRoom::Brightness(unlit, corner, 40);
        EXPECT_NEAR(l, u, 4);
        EXPECT_LT(l, 90) << "a corner in the dark is dark";
    }
}

} // namespace
