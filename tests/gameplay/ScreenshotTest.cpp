// Tutorial hints and water on a real OpenGL context (Mesa under Xvfb), in small
// windows over a few frames. Frames are saved as hint-*.png and water-*.png in the
// game folder.
#include "core/Engine.h"
#include "core/Input.h"
#include "ecs/TransformManager.h"
#include "ecs/World.h"
#include "gameplay/Wave.h"
#include "gameplay/WaveSystem.h"
#include "render/Sprite.h"
#include "support/GameRoom.h"
#include <gtest/gtest.h>
#include <cstdlib>

namespace {

constexpr float Stand = -352 + 64;

TEST(HintScreenshotTest, TheGrabHintShowsTheKeyboardKeyThenThePadButton) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    GameRoom room({.headless = false, .width = 320, .height = 180});
    if (const char* why = room.WhyNoDrawing())
        GTEST_SKIP() << why;
    room.AddLevel("Hint", R"({"Grab": {"IsGroup": true,
        "Tutorial Trigger": {"Position": [-600, -288, 4]},
        "TutorialPressE": {"Position": [-300, 0, 4.5], "IsActive": false}}})");
    ASSERT_TRUE(room.Play("Hint"));
    Entity hint = room.Find("TutorialPressE");
    room.TransformOf(hint)->scale = {480, 480, 1}; // 80 pixels across: big enough to tell the icons apart
    room.TransformOf(hint)->dirty = true;
    Vec2 centre{-300, 0};
    EngineDriver::Image before = room.driver.RoomScreenshot();

    room.AddCharacter("Player", {-600, Stand});
    room.driver.Step(2);
    EngineDriver::Image keyboard = room.driver.RoomScreenshot();
    keyboard.SavePng("hint-keyboard.png");
    ASSERT_GT(keyboard.width, 0);
    // The key cap's pale face, where nothing was before.
    EXPECT_GT(GameRoom::Brightness(keyboard, centre, 60), 140);
    EXPECT_LT(GameRoom::Brightness(before, centre, 60), 100);

    if (!room.driver.AttachGamepad())
        GTEST_SKIP() << "no virtual gamepad";
    room.driver.PadButton(SDL_CONTROLLER_BUTTON_X, true);
    ASSERT_TRUE(room.StepUntil(10, [] { return GetEngine().input->gamepadMode; }));
    room.driver.PadButton(SDL_CONTROLLER_BUTTON_X, false);
    room.driver.Step();
    EngineDriver::Image pad = room.driver.RoomScreenshot();
    pad.SavePng("hint-gamepad.png");
    EXPECT_EQ(static_cast<Sprite*>(GetEngine().world->FindComponent(hint, CSprite))->frame, 4);
    // The pad button's dark face in its place, with its blue letter X (the grab toggle).
    EXPECT_LT(GameRoom::Brightness(pad, centre + Vec2{-70, 0}, 30), 90);
    int x, y;
    GameRoom::PixelOf(pad, centre, x, y);
    int blue = 0;
    for (int dy = -8; dy <= 8; ++dy)
        for (int dx = -8; dx <= 8; ++dx) {
            const uint8_t* p = pad.At(x + dx, y + dy);
            blue += p[2] > 150 && p[2] > p[0] + 60;
        }
    EXPECT_GT(blue, 10) << "the letter X is blue";
}

TEST(WaterScreenshotTest, ASurfaceLiesFlatUntilABodyFallsInThenRipples) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    GameRoom room({.headless = false, .width = 320, .height = 180});
    if (const char* why = room.WhyNoDrawing())
        GTEST_SKIP() << why;
    room.AddLevel("Pool", R"({"Wave": {"Position": [-100, -230, 6]}})");
    ASSERT_TRUE(room.Play("Pool"));
    Entity pool = room.Find("Wave");
    Transform& t = *room.TransformOf(pool);
    t.scale = {480, 180, 1}; // 960 across, from y = -410 (in the floor) to its surface at -50
    t.dirty = true;
    room.driver.Step(5);

    // The topmost row of water in a column: a bluish, bright pixel.
    auto water = [](const uint8_t* p) { return p[2] > 110 && p[2] > p[0] + 30; };
    auto surfaceRow = [&](const EngineDriver::Image& image, float worldX) {
        int x, y;
        GameRoom::PixelOf(image, {worldX, 0}, x, y);
        for (int row = 0; row < image.height; ++row)
            if (water(image.At(x, row)))
                return row;
        return -1;
    };
    const float columns[] = {-460, -300, -100, 100, 260};
    EngineDriver::Image still = room.driver.RoomScreenshot();
    still.SavePng("water-still.png");
    ASSERT_GT(still.width, 0);
    int restRow = surfaceRow(still, columns[0]);
    ASSERT_GT(restRow, 0) << "no water drawn";
    for (float x : columns) {
        EXPECT_NEAR(surfaceRow(still, x), restRow, 1) << "a still surface is flat, at x " << x;
        int px, py;
        GameRoom::PixelOf(still, {x, -385}, px, py);
        const uint8_t* floor = still.At(px, py);
        EXPECT_GT(floor[0], floor[2] + 20) << "the warm floor stone cuts the water away, at x " << x;
    }

    auto& waves = *static_cast<WaveSystem*>(GetEngine().GetFrameSystem(BitWaveSystem));
    room.AddCharacter("Player", {-100, 150});
    ASSERT_TRUE(room.StepUntil(60, [&] { return waves.region == pool; }));
    room.driver.Step(8);
    EngineDriver::Image ripple = room.driver.RoomScreenshot();
    ripple.SavePng("water-ripple.png");
    EXPECT_GE(surfaceRow(ripple, -100), restRow + 3) << "the surface dips where the body went in";
    EXPECT_NEAR(surfaceRow(ripple, columns[0]), restRow, 1) << "and is still calm far from it";
}

} // namespace
