// What a player sees, on a real OpenGL context (Mesa under Xvfb) in a small
// window: the aiming beam with its flare, and the clone standing where its shot
// landed. Frames are saved in the test's working folder as player-*.png.
#include "GameplayRig.h"
#include "core/CameraList.h"
#include "core/Engine.h"
#include "core/EngineSystem.h"
#include "ecs/World.h"
#include "gameplay/Player.h"
#include "gameplay/PlayerSystem.h"
#include "platform/Window.h"
#include "platform/spine/Bone.h"
#include "platform/spine/Skeleton.h"
#include "render/Graphics.h"
#include "render/SpineAnimation.h"
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

constexpr int W = 480, H = 270; // 4 world units a pixel

struct Pixel {
    int x, y;
};

Pixel ToPixel(Vec2 world) {
    const Camera& view = *GetEngine().cameras->View();
    return {static_cast<int>(std::lround((world.x - view.position.x) * W / 1920.0f + W / 2.0f)),
            static_cast<int>(std::lround(H / 2.0f - (world.y - view.position.y) * H / 1080.0f))};
}

bool Cyan(const uint8_t* p) { return p[1] > 140 && p[2] > 120 && p[1] > p[0] + 40; }
bool CloneBlue(const uint8_t* p) { return p[2] > 110 && p[2] > p[0] + 40; }

// The share of points on the segment a-b (inset at both ends) where `test` holds
// within one pixel.
float AlongSegment(const EngineDriver::Image& image, Pixel a, Pixel b, bool (*test)(const uint8_t*)) {
    int hits = 0, samples = 0;
    for (float t = 0.15f; t <= 0.85f; t += 0.05f, ++samples) {
        int x = static_cast<int>(std::lround(a.x + (b.x - a.x) * t));
        int y = static_cast<int>(std::lround(a.y + (b.y - a.y) * t));
        bool hit = false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (x + dx >= 0 && x + dx < W && y + dy >= 0 && y + dy < H)
                    hit |= test(image.At(x + dx, y + dy));
        hits += hit;
    }
    return static_cast<float>(hits) / static_cast<float>(samples);
}

int CountAround(const EngineDriver::Image& image, Pixel c, int radius, bool (*test)(const uint8_t*)) {
    int n = 0;
    for (int y = std::max(0, c.y - radius); y <= std::min(H - 1, c.y + radius); ++y)
        for (int x = std::max(0, c.x - radius); x <= std::min(W - 1, c.x + radius); ++x)
            n += test(image.At(x, y));
    return n;
}

Vec2 Arm(const GameplayRig& rig) {
    auto* a = static_cast<SpineAnimation*>(GetEngine().world->GetComponent(rig.player(), CSpineAnimation));
    skel::Bone* arm = a->skeleton->findBone("character_left_lower_arm");
    return {arm->worldX, arm->worldY};
}

class PlayerScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no display";
    }
    // A window of the test's own caption: other tests look for the game's window by its caption.
    bool Usable() {
        Engine& engine = GetEngine();
        if (!engine.graphics || !engine.graphics->Device())
            return false;
        SDL_SetWindowTitle(static_cast<SDL_Window*>(engine.window->GetWindow()->NativeHandle()),
                           "player screenshot test");
        return true;
    }
};

TEST_F(PlayerScreenshot, TheAimingBeamRunsFromTheArmToItsFlare) {
    RoomPlan room;
    GameplayRig rig(room, {.headless = false, .width = W, .height = H});
    if (!Usable())
        GTEST_SKIP() << "no graphics device";
    const Vec2 target = Arm(rig) + Vec2{300, 200}; // open air; the ray runs on to the ceiling
    rig.PointAt(target);
    rig.Step(2);
    EngineDriver::Image idle = rig.driver.RoomScreenshot();

    rig.Mouse(SDL_BUTTON_LEFT, true);
    rig.Step(12);
    ASSERT_TRUE(rig.players().m_aiming);
    EngineDriver::Image aiming = rig.driver.RoomScreenshot();
    aiming.SavePng("player-aiming-beam.png");
    const Vec2 end = rig.At(rig.players().m_beam) * 2 - Arm(rig); // the beam sits midway
    const Pixel a = ToPixel(Arm(rig)), b = ToPixel(end);
    EXPECT_GT(AlongSegment(aiming, a, b, Cyan), 0.9f) << "the beam along its whole length";
    EXPECT_LT(AlongSegment(idle, a, b, Cyan), 0.2f) << "no beam before aiming";
    const Pixel middle{(a.x + b.x) / 2, (a.y + b.y) / 2};
    EXPECT_GT(CountAround(aiming, b, 5, Cyan), 2 * CountAround(aiming, middle, 5, Cyan)) << "the flare where the beam ends";
    EXPECT_GT(end.y, 400) << "stopped by the ceiling beyond the cursor";
}

TEST_F(PlayerScreenshot, TheCloneStandsWhereItsShotLanded) {
    RoomPlan room;
    room.Solid(30, 18, 31, 27); // a wall at x = 0
    GameplayRig rig(room, {.headless = false, .width = W, .height = H});
    if (!Usable())
        GTEST_SKIP() << "no graphics device";
    PlayerSystem& ps = rig.players();
    rig.PointAt(Arm(rig) + Vec2{400, 0});
    rig.Step();
    rig.Mouse(SDL_BUTTON_LEFT, true);
    rig.Step(3);
    rig.Mouse(SDL_BUTTON_LEFT, false);
    ASSERT_TRUE(rig.StepUntil([&] { return ps.m_cloneActive; }, 60));
    ASSERT_TRUE(rig.StepUntil([&] { return rig.P(rig.clone()).state == Idle; }, 120));
    rig.Step(30); // the arrival's particles are gone
    EngineDriver::Image image = rig.driver.RoomScreenshot();
    image.SavePng("player-clone-landed.png");

    const Vec2 clone = rig.At(rig.clone()), player = rig.At(rig.player());
    EXPECT_NEAR(clone.x, -22, 12) << "against the wall";
    EXPECT_FLOAT_EQ(clone.y, RoomPlan::StandingY);
    EXPECT_GT(CountAround(image, ToPixel(clone), 6, CloneBlue), 25) << "the clone is drawn there";
    // The gauntlet's glint at the hand is cyan too, but only a few pixels of it.
    EXPECT_LT(CountAround(image, ToPixel(player), 6, CloneBlue), 12) << "and the player is not the clone";
    EXPECT_LT(CountAround(image, ToPixel({-350, RoomPlan::StandingY}), 6, CloneBlue), 5) << "nothing in between";
}

} // namespace
