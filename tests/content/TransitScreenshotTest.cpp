// The game on a real OpenGL context (Mesa under Xvfb): the logo, a skip to the
// main menu, then a room transition from "Level 01" to "Level 02" with the
// camera's pan stood in for by the test. Frames are saved beside the test
// binary's working folder as transit-*.png.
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
#include "support/EngineDriver.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>

namespace {
constexpr int W = 480, H = 270; // 4 world units a pixel at zoom 1

// Sampled pixels of the column band [x0, x1), over the rooms' height, that differ
// from the clear colour (the top-right corner, above every room).
int Drawn(const EngineDriver::Image& image, int x0, int x1) {
    if (image.width == 0)
        return 0;
    const uint8_t* clear = image.At(W - 1, 0);
    int count = 0;
    for (int y = H / 2 - 60; y < H / 2 + 60; y += 4)
        for (int x = std::max(x0, 0); x < std::min(x1, W); x += 4) {
            const uint8_t* p = image.At(x, y);
            if (std::abs(p[0] - clear[0]) + std::abs(p[1] - clear[1]) + std::abs(p[2] - clear[2]) > 24)
                ++count;
        }
    return count;
}

// Other tests' windows may take the focus from ours while they run beside it; a
// window without focus holds the scenes and the input. Each frame gets it back.
void KeepFocus() {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&e);
}

void Frames(EngineDriver& driver, int frames) {
    for (int i = 0; i < frames; ++i) {
        KeepFocus();
        driver.Step();
    }
}

// Steps until `done` holds, at most `frames` frames.
template <typename Done>
bool RunUntil(EngineDriver& driver, Done done, int frames = 120) {
    for (int i = 0; i < frames && !done(); ++i)
        Frames(driver, 1);
    return done();
}

// A frame as the lighting system will compose it: until that system exists the
// scene target is put on the back buffer here, with no aberration.
EngineDriver::Image Frame(EngineDriver& driver) {
    Engine& engine = GetEngine();
    EngineDriver::Image image;
    image.width = W;
    image.height = H;
    image.rgba.resize(size_t(W) * H * 4);
    engine.config.beforePresent = [&] {
        engine.graphics->aberrationStrength = 0;
        engine.graphics->PostProcess(PostAberration);
        if (!engine.graphics->Device()->ReadBackBuffer(0, 0, W, H, image.rgba.data()))
            image = EngineDriver::Image();
    };
    Frames(driver, 1);
    engine.config.beforePresent = nullptr;
    return image;
}

// The screen column of world x with the view centred on `viewX`.
int Column(float worldX, float viewX) { return static_cast<int>((worldX - viewX) / 4 + W / 2); }

TEST(TransitScreenshotTest, LogoMenuAndBothRoomsDuringATransit) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    EngineDriver driver({.headless = false, .width = W, .height = H});
    Engine& engine = GetEngine();
    if (!engine.graphics || !engine.graphics->Device())
        GTEST_SKIP() << "no graphics device";
    // Our own caption: other tests look for the game's window by its caption.
    SDL_SetWindowTitle(static_cast<SDL_Window*>(engine.window->GetWindow()->NativeHandle()), "content transit test");
    // The driver resized the window after start-up; the back buffer follows it.
    engine.graphics->Resize(W, H);
    if (!engine.cameras->View())
        engine.cameras->AddCamera({0, 0, 0}, 1, 0); // the camera system is not built yet
    Camera& view = *engine.cameras->View();

    Frames(driver, 30);
    EngineDriver::Image logo = Frame(driver);
    logo.SavePng("transit-0-logo.png");
    driver.PressKey(SDLK_SPACE);
    Frames(driver, 2);
    driver.ReleaseKey(SDLK_SPACE);
    ASSERT_TRUE(RunUntil(driver, [&] {
        return engine.sceneManager->current == engine.sceneManager->scenes[SceneIndexMain];
    }));
    EngineDriver::Image menu = Frame(driver);
    menu.SavePng("transit-1-mainmenu.png");
    EXPECT_GT(Drawn(menu, Column(-400, 0), Column(400, 0)), 100); // the "MainMenu" room
    EXPECT_EQ(Drawn(menu, 0, Column(-500, 0)), 0);                  // nothing left of it

    engine.levelLoader->startLevel = "Level 01";
    engine.sceneManager->RequestScene(SceneIndexGameplay);
    ASSERT_TRUE(RunUntil(driver, [&] { return engine.levelLoader->currentLevel == "Level 01"; }));
    Frames(driver, 2);
    EXPECT_FLOAT_EQ(view.position.x, 480); // the render system placed the view on the level

    engine.messageSystem->queue.Reset();
    ASSERT_TRUE(engine.levelLoader->StartTransit());
    ASSERT_TRUE(RunUntil(driver, [&] { return engine.render->transitionActive; }));
    ASSERT_EQ(engine.render->transitionOffset, (Vec2{960, 0}));
    // Halfway through the pan: the old room's right half and the new room's left half.
    view.position.x = 480 + 480;
    view.dirty = true;
    EngineDriver::Image during = Frame(driver);
    during.SavePng("transit-2-during.png");
    EXPECT_GT(Drawn(during, Column(0, 960), Column(470, 960)), 50);    // Level 01
    EXPECT_GT(Drawn(during, Column(500, 960), Column(1400, 960)), 50); // Level 02, shifted

    // The pan ends: the camera clears the sequence flag and posts 13.
    view.position.x = 480 + 960;
    view.dirty = true;
    engine.stateFlags &= ~SequenceActive;
    engine.messageSystem->Post(Message(MsgTransitPanDone));
    EXPECT_TRUE(RunUntil(driver, [&] { return !engine.render->transitionActive; }));
    Frames(driver, 2);
    EXPECT_FLOAT_EQ(view.position.x, 480); // the new room is placed like the first
    EngineDriver::Image after = Frame(driver);
    after.SavePng("transit-3-after.png");
    EXPECT_GT(Drawn(after, Column(-470, 480), Column(470, 480)), 100);
    EXPECT_EQ(Drawn(after, Column(500, 480), W), 0); // the old room is gone
}

} // namespace
