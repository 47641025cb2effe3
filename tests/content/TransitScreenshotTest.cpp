// The game on a real OpenGL context (Mesa under Xvfb): the logo, a skip to the
// main menu, then a room transition from "Level 01" to "Level 02" through the
// camera's pan; every room fills the window. Frames
// are saved beside the test binary's working folder as transit-*.png.
#include "content/LevelLoader.h"
#include "content/ObjectLoader.h"
#include "core/CameraList.h"
#include "core/Engine.h"
#include "core/SceneManager.h"
#include "core/EngineSystem.h"
#include "platform/Window.h"
#include "ecs/MessageSystem.h"
#include "render/Graphics.h"
#include "render/RenderSystem.h"
#include "render/Sprite.h"
#include "render/Text.h"
#include "ecs/World.h"
#include "support/EngineDriver.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>

namespace {
constexpr int W = 480, H = 270; // 4 world units a pixel at zoom 1

// The scene target's clear colour as the back buffer shows it: what is left where no room draws.
constexpr uint8_t Clear[3] = {26, 51, 77};

struct Band {
    int x0 = 0, x1 = W, y0 = 0, y1 = H;
};

// The share of sampled pixels of the band that differ from the clear colour.
float Drawn(const EngineDriver::Image& image, Band band = {}) {
    if (image.width == 0)
        return 0;
    int count = 0, samples = 0;
    for (int y = band.y0; y < band.y1; y += 2)
        for (int x = band.x0; x < band.x1; x += 2) {
            const uint8_t* p = image.At(x, y);
            ++samples;
            if (std::abs(p[0] - Clear[0]) + std::abs(p[1] - Clear[1]) + std::abs(p[2] - Clear[2]) > 24)
                ++count;
        }
    return float(count) / float(samples);
}

// One colour all over the band: nothing but the background (whose shade the level's
// lighting may tint).
bool Plain(const EngineDriver::Image& image, Band band = {}) {
    if (image.width == 0)
        return false;
    const uint8_t* first = image.At(band.x0, band.y0);
    for (int y = band.y0; y < band.y1; y += 2)
        for (int x = band.x0; x < band.x1; x += 2) {
            const uint8_t* p = image.At(x, y);
            if (std::abs(p[0] - first[0]) + std::abs(p[1] - first[1]) + std::abs(p[2] - first[2]) > 6)
                return false;
        }
    return true;
}

// The room fills the window: drawn all over (the dark blue of the ruin windows is
// close to the clear colour, hence not every sample) and right up to each edge.
void ExpectFilled(const EngineDriver::Image& image, const char* what) {
    EXPECT_GT(Drawn(image), 0.98f) << what;
    for (Band edge : {Band{0, 4, 0, H}, Band{W - 4, W, 0, H}, Band{0, W, 0, 4}, Band{0, W, H - 4, H}})
        EXPECT_GT(Drawn(image, edge), 0.9f) << what << ", edge band x " << edge.x0 << ".." << edge.x1 << " y "
                                            << edge.y0 << ".." << edge.y1;
}

EngineDriver::Image Frame(EngineDriver& driver) { return driver.RoomScreenshot(); }

TEST(TransitScreenshotTest, LogoMenuAndBothRoomsDuringATransit) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    EngineDriver driver({.headless = false, .width = W, .height = H});
    Engine& engine = GetEngine();
    if (!engine.graphics || !engine.graphics->Device())
        GTEST_SKIP() << "no graphics device";
    // Our own caption: other tests look for the game's window by its caption.
    SDL_SetWindowTitle(static_cast<SDL_Window*>(engine.window->GetWindow()->NativeHandle()), "content transit test");
    Camera& view = *engine.cameras->View();

    driver.Step(30);
    EngineDriver::Image logo = Frame(driver);
    logo.SavePng("transit-0-logo.png");
    driver.PressKey(SDLK_SPACE);
    driver.Step(2);
    driver.ReleaseKey(SDLK_SPACE);
    ASSERT_TRUE(driver.StepUntil([&] {
        return engine.sceneManager->current == engine.sceneManager->scenes[SceneIndexMain];
    }));
    EngineDriver::Image menu = Frame(driver);
    menu.SavePng("transit-1-mainmenu.png");
    ExpectFilled(menu, "menu");

    engine.levelLoader->startLevel = "Level 01";
    engine.sceneManager->RequestScene(SceneIndexGameplay);
    ASSERT_TRUE(driver.StepUntil([&] { return engine.levelLoader->currentLevel == "Level 01"; }));
    driver.Step(2);
    EXPECT_FLOAT_EQ(view.position.x, 0); // a room as wide as the view is framed on its centre
    EngineDriver::Image before = Frame(driver);
    before.SavePng("transit-2-level01.png");
    ExpectFilled(before, "before");

    engine.messageSystem->queue.Reset();
    ASSERT_TRUE(engine.levelLoader->StartTransit());
    ASSERT_TRUE(driver.StepUntil([&] { return engine.render->transitionActive; }));
    ASSERT_EQ(engine.render->transitionOffset, (Vec2{1920, 0}));
    // Halfway through the camera's pan (2 s; eased, 31.25 % of the way): the old
    // room's right part and the new room's left part, meeting at the exit without a gap.
    driver.Step(59);
    EngineDriver::Image during = Frame(driver);
    EXPECT_NEAR(view.position.x, 600, 40);
    during.SavePng("transit-3-during.png");
    ExpectFilled(during, "during");

    // The pan ends: the camera clears the sequence flag and posts 13.
    EXPECT_TRUE(driver.StepUntil([&] { return !engine.render->transitionActive; }));
    driver.Step(2);
    EXPECT_FLOAT_EQ(view.position.x, 0); // the new room is placed like the first
    EngineDriver::Image after = Frame(driver);
    after.SavePng("transit-4-after.png");
    ExpectFilled(after, "after");
    // Where the old room stood, nothing is drawn any more.
    view.position.x = -1920;
    view.dirty = true;
    EngineDriver::Image gone = Frame(driver);
    gone.SavePng("transit-5-old-room-gone.png");
    // The new room's torch by its left edge lights a little way past it.
    EXPECT_TRUE(Plain(gone, {0, W * 3 / 4, 0, H})) << "something is drawn where the old room was";
}

} // namespace
