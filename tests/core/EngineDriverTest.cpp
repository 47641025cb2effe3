/*
 * Runs the engine frame by frame through EngineDriver and checks start-up order, quitting,
 * pausing, focus and fullscreen. Most input is queued as SDL events or driver key taps and takes
 * effect in a following Step, which returns false once the loop has ended. The tests then read
 * state shared by the systems: stateFlags for what is going on, systemMask for which frame systems
 * run. Several write sceneIndex straight into the scene manager, which is enough for the pause
 * rules to see gameplay without requesting that scene.
 */
#include "core/Engine.h"
#include "core/EngineSystem.h"
#include "core/SceneManager.h"
#include "platform/GraphicsDevice.h"
#include "platform/Window.h"
#include "render/Graphics.h"
#include "support/EngineDriver.h"
#include <gtest/gtest.h>

namespace {

// windowEvent matters only for SDL_WINDOWEVENT; SDL copies the event into its queue, so a local is
// enough.
void Push(Uint32 type, Uint8 windowEvent = 0) {
    SDL_Event e;
    SDL_zero(e);
    e.type = type;
    e.window.event = windowEvent;
    SDL_PushEvent(&e);
}

TEST(EngineDriverTest, StartsEveryFrameSystemInUpdateOrder) {
    EngineDriver driver;
    Engine& engine = GetEngine();
    ASSERT_EQ(engine.systems.size(), size_t(Engine::StartupSystemCount + 21));
    EXPECT_EQ(engine.systems[0]->GetName(), "0"); // the settings
    EXPECT_EQ(engine.systems[1]->GetName(), "Engine System");
    EXPECT_EQ(engine.systems[2]->GetName(), "Graphics");
    EXPECT_EQ(engine.systems[5]->GetName(), "Level Loader");
    // Looked up by mask bit, which counts from the first system after the start-up ones, not by
    // place in systems.
    EXPECT_EQ(engine.GetFrameSystem(BitMessageSystem)->GetName(), "Message System");
    EXPECT_EQ(engine.GetFrameSystem(BitSceneManager)->GetName(), "SceneManager");
    EXPECT_EQ(engine.GetFrameSystem(BitTransitSystem)->GetName(), "Button System");
    EXPECT_EQ(engine.GetFrameSystem(BitTelemetricsSystem)->GetName(), "Test");
    EXPECT_EQ(engine.timer->minFrameTime, 0.005);
    EXPECT_EQ(engine.GetCurrentSceneIndex(), SceneIndexLogo); // requested at Init
    ASSERT_TRUE(driver.Step(2));
    EXPECT_NEAR(engine.dt, 1.0 / 60, 1e-6);
}

TEST(EngineDriverTest, QuitQueuedBehindOtherEventsEndsTheLoopInThatFrame) {
    EngineDriver driver;
    driver.PressKey(SDLK_a);
    driver.ReleaseKey(SDLK_a);
    // The quit sits between key events: the frame has to read past the first two to find it, and
    // the key behind it must not keep the loop alive.
    Push(SDL_QUIT);
    driver.PressKey(SDLK_b);
    EXPECT_FALSE(driver.Step());
}

TEST(EngineDriverTest, PauseIsRefusedOutsideGameplayAndInASequence) {
    EngineDriver driver;
    Engine& engine = GetEngine();
    driver.Step();
    uint32_t logoMask = engine.systemMask; // the logo scene keeps the menu group off
    EXPECT_FALSE(engine.SetPaused(true, true)); // the logo scene
    EXPECT_EQ(engine.systemMask, logoMask);

    engine.sceneManager->sceneIndex = SceneIndexGameplay;
    engine.stateFlags |= SequenceActive;
    EXPECT_FALSE(engine.SetPaused(true, true));
    engine.stateFlags &= ~SequenceActive;

    ASSERT_TRUE(engine.SetPaused(true, true));
    EXPECT_TRUE(engine.stateFlags & Paused);
    EXPECT_EQ(engine.systemMask & MaskGroup::Pause, 0u);
    EXPECT_FALSE(engine.SetPaused(true, true)); // already paused

    engine.stateFlags |= SequenceActive; // a sequence keeps the simulation frozen
    // Leaving pause is allowed during a sequence, although entering it is not.
    EXPECT_TRUE(engine.SetPaused(false, false));
    EXPECT_FALSE(engine.stateFlags & Paused);
    EXPECT_EQ(engine.systemMask & MaskGroup::Simulation, 0u);
    // The camera's bit is on while the whole Simulation group is off, so the camera is not part of
    // that group and keeps running during a sequence.
    EXPECT_TRUE(engine.systemMask & (1u << BitCameraSystem));
}

TEST(EngineDriverTest, LosingFocusInGameplayPausesAndRegainingItDoesNot) {
    EngineDriver driver;
    Engine& engine = GetEngine();
    driver.Step();
    // Pausing is refused outside gameplay, so the scene index is set before the focus is lost.
    engine.sceneManager->sceneIndex = SceneIndexGameplay;
    Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST);
    driver.Step();
    EXPECT_TRUE(engine.stateFlags & WindowInactive);
    EXPECT_TRUE(engine.stateFlags & Paused);
    EXPECT_EQ(engine.systemMask & MaskGroup::Focus, 0u);

    Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED);
    driver.Step();
    EXPECT_FALSE(engine.stateFlags & WindowInactive);
    // Compared with the whole group: each bit has to come back, not just one.
    EXPECT_EQ(engine.systemMask & MaskGroup::Focus, MaskGroup::Focus);
    EXPECT_TRUE(engine.stateFlags & Paused); // stays until the pause menu is closed
}

TEST(EngineDriverTest, EscapeTogglesPauseOnlyInGameplay) {
    EngineDriver driver;
    Engine& engine = GetEngine();
    driver.TapKey(SDLK_ESCAPE);
    driver.Step();
    EXPECT_FALSE(engine.stateFlags & Paused);
    engine.sceneManager->sceneIndex = SceneIndexGameplay;
    driver.TapKey(SDLK_ESCAPE);
    driver.Step();
    EXPECT_TRUE(engine.stateFlags & Paused);
    driver.TapKey(SDLK_ESCAPE);
    driver.Step();
    EXPECT_FALSE(engine.stateFlags & Paused);
}

TEST(EngineDriverTest, ClosingOnTheLogoScreenQuitsAndElsewhereDoesNot) {
    EngineDriver driver;
    GetEngine().sceneManager->sceneIndex = SceneIndexMain;
    driver.CloseWindow();
    EXPECT_TRUE(driver.Step(3));
    GetEngine().sceneManager->sceneIndex = SceneIndexLogo;
    driver.CloseWindow();
    EXPECT_FALSE(driver.Step(3));
}

TEST(EngineDriverTest, FullscreenTwiceRestoresThePlacement) {
    EngineDriver driver;
    EngineSystem& system = *GetEngine().window;
    Window& window = *system.GetWindow();
    int w0, h0;
    window.GetClientSize(w0, h0);
    system.ToggleFullscreen();
    EXPECT_TRUE(system.fullscreen);
    system.ToggleFullscreen();
    EXPECT_FALSE(system.fullscreen);
    int w1, h1;
    // The client size is what is compared; no frame runs between the two toggles.
    window.GetClientSize(w1, h1);
    EXPECT_EQ(w0, w1);
    EXPECT_EQ(h0, h1);
}

TEST(EngineDriverTest, TheFrameFollowsTheWindowIntoAndOutOfFullscreen) {
    EngineDriver driver;
    Window& window = *GetEngine().window->GetWindow();
    Graphics& graphics = *GetEngine().graphics;
    // Checks that window, Graphics and device agree on the width, and returns it so that each call
    // can also tell windowed from fullscreen.
    auto expectFrameOfWindow = [&](const char* when) {
        int w = 0, h = 0;
        window.GetClientSize(w, h);
        EXPECT_EQ(graphics.windowWidth, static_cast<float>(w)) << when;
        EXPECT_EQ(graphics.windowHeight, static_cast<float>(h)) << when;
        EXPECT_EQ(graphics.Device()->width, w) << when;
        return w;
    };
    EXPECT_EQ(expectFrameOfWindow("windowed"), 320);
    driver.TapKey(SDLK_F11);
    driver.Step(3);
    ASSERT_TRUE(GetEngine().window->fullscreen);
    EXPECT_GT(expectFrameOfWindow("fullscreen"), 320);
    driver.TapKey(SDLK_F11);
    driver.Step(3);
    EXPECT_EQ(expectFrameOfWindow("windowed again"), 320);
}

TEST(WindowPlacementTest, OriginIsCentredAndNeverNegative) {
    // (1920 - 1280) / 2 = 320; a window larger than the screen would get a negative origin and
    // gets 0 instead; the odd 641 / 2 is cut to 320.
    EXPECT_EQ(CentredOrigin(1920, 1280), 320);
    EXPECT_EQ(CentredOrigin(1280, 1921), 0);
    EXPECT_EQ(CentredOrigin(1921, 1280), 320);
    // Sizes no screen has cannot overflow the sum.
    EXPECT_EQ(CentredOrigin(1920, INT32_MIN), (1920 + 2147483648LL) / 2);
    // The difference, 4294967295, needs more than 32 bits, but its truncated half is 2147483647
    // and just fits.
    EXPECT_EQ(CentredOrigin(INT32_MAX, INT32_MIN), INT32_MAX);
}

} // namespace
