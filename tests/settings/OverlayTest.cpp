// The debug overlay: hidden it leaves every frame as it would be without it,
// Shift+M (M in the editor scene) shows it over the room, and its recording
// writes a replay into the user folder that plays back to where it went.
#include "content/LevelLoader.h"
#include "core/Engine.h"
#include "core/Input.h"
#include "core/PlaceholderSystem.h"
#include "core/SceneManager.h"
#include "render/Graphics.h"
#include "scenes/GameSceneManager.h"
#include "scenes/ReplayRun.h"
#include "settings/ImGUISystem.h"
#include "support/EngineDriver.h"
#include <gtest/gtest.h>
#include <cstdlib>

namespace {

bool HaveGraphics() { return GetEngine().graphics && GetEngine().graphics->Device(); }

// The overlay's slot holds a placeholder instead, as before the overlay existed.
void RemoveOverlay() {
    Engine& engine = GetEngine();
    ISystem*& slot = engine.systems[Engine::StartupSystemCount + BitImGUISystem];
    slot->Shutdown();
    delete slot;
    slot = new PlaceholderSystem("ImGUI");
    engine.imgui = nullptr;
}

// Frames through a real window are steadier as a replay plays them: other
// tests' windows on the display cannot take the focus and pause the game.
DriverOptions Window(int width = 320, int height = 180) {
    return {.headless = false, .width = width, .height = height, .replay = ReplayMode::Playing};
}

// A room's frame after a few frames of play; the overlay hidden or not there.
EngineDriver::Image RoomFrame(bool withOverlay) {
    EngineDriver driver(Window());
    if (!HaveGraphics())
        return {};
    if (!withOverlay)
        RemoveOverlay();
    EXPECT_TRUE(StartGameplayIn("Level 01"));
    driver.Step(12);
    EngineDriver::Image frame = driver.Screenshot();
    if (withOverlay) {
        EXPECT_FALSE(GetEngine().imgui->HasDrawData()) << "hidden, it built nothing to draw";
    }
    return frame;
}

// `first` held, then `second` with it for a frame, then both let go.
void Chord(EngineDriver& driver, SDL_Keycode first, SDL_Keycode second) {
    if (first)
        driver.PressKey(first);
    driver.Step();
    driver.PressKey(second);
    driver.Step();
    driver.ReleaseKey(second);
    if (first)
        driver.ReleaseKey(first);
    driver.Step();
}

// The same through the device layer, as a replay gives it.
void FedChord(EngineDriver& driver, Key first, Key second) {
    DeviceFrame frame;
    frame.keys.down.set(size_t(first));
    for (int step = 0; step < 3; ++step) {
        frame.keys.down.set(size_t(second), step == 1);
        if (step == 2)
            frame.keys.down.reset();
        GetEngine().input->Feed(frame);
        driver.Step();
    }
}

TEST(OverlayTest, AFrameWithTheOverlayHiddenIsTheFrameWithoutIt) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    EngineDriver::Image with = RoomFrame(true);
    if (with.width == 0)
        GTEST_SKIP() << "no graphics device";
    EngineDriver::Image without = RoomFrame(false);
    ASSERT_EQ(with.width, without.width);
    ASSERT_EQ(with.height, without.height);
    EXPECT_TRUE(with.rgba == without.rgba) << "the hidden overlay changed the frame";
}

TEST(OverlayTest, ShiftMShowsTheOverlayOverARoom) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    EngineDriver driver(Window(640, 360));
    if (!HaveGraphics())
        GTEST_SKIP() << "no graphics device";
    ImGUISystem& overlay = *GetEngine().imgui;
    ASSERT_TRUE(StartGameplayIn("Level 01"));
    driver.Step(5);
    EngineDriver::Image room = driver.Screenshot();
    FedChord(driver, Key::LeftShift, Key::M);
    ASSERT_TRUE(overlay.Visible());
    for (auto& window : overlay.windows)
        window->open = std::string(window->Title()) != "Sounds";
    driver.Step(3); // windows size themselves to their contents over the first frames
    EngineDriver::Image shown = driver.Screenshot();
    shown.SavePng("overlay-open.png");
    ASSERT_EQ(shown.width, room.width);
    int changed = 0, menuBar = 0;
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x) {
            const uint8_t *a = shown.At(x, y), *b = room.At(x, y);
            bool differs = std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 30;
            changed += differs;
            menuBar += differs && y < 12;
        }
    EXPECT_GT(menuBar, shown.width * 6) << "the menu bar runs along the top (saved overlay-open.png)";
    EXPECT_GT(changed, shown.width * shown.height / 5) << "the windows cover part of the room";

    FedChord(driver, Key::LeftShift, Key::M);
    EXPECT_FALSE(overlay.Visible());
    EXPECT_FALSE(overlay.HasDrawData());
}

TEST(OverlayTest, MTogglesItInTheEditorSceneShiftMInARoomOrTheMainMenu) {
    EngineDriver driver;
    ImGUISystem& overlay = *GetEngine().imgui;
    ASSERT_TRUE(StartGameplayIn("Level 01"));
    driver.Step(2);
    Chord(driver, 0, SDLK_m);
    EXPECT_FALSE(overlay.Visible()) << "M alone is nothing in a room";
    Chord(driver, SDLK_RSHIFT, SDLK_m);
    EXPECT_TRUE(overlay.Visible());
    EXPECT_TRUE(overlay.HasDrawData()) << "the windows are laid out headless too";
    Chord(driver, SDLK_LSHIFT, SDLK_m);
    EXPECT_FALSE(overlay.Visible());

    uint32_t editorBefore = overlay.stateFlags & ImGUISystem::EditorWindows;
    GetEngine().sceneManager->RequestScene(SceneIndexEditor);
    driver.Step(2);
    EXPECT_NE(overlay.stateFlags & ImGUISystem::EditorWindows, editorBefore) << "the editor scene switches its windows";
    Chord(driver, 0, SDLK_m);
    EXPECT_TRUE(overlay.Visible()) << "M alone in the editor scene";

    // From the main menu, the overlay's room jump is a way into any room.
    Engine& engine = GetEngine();
    engine.sceneManager->RequestScene(SceneIndexMain);
    driver.Step(2);
    Chord(driver, 0, SDLK_m);
    EXPECT_TRUE(overlay.Visible()) << "M alone is nothing in the main menu";
    Chord(driver, SDLK_LSHIFT, SDLK_m);
    EXPECT_FALSE(overlay.Visible());
    ASSERT_TRUE(JumpToRoom("Level 02"));
    EXPECT_FALSE(JumpToRoom("Level 99"));
    driver.Step(2);
    EXPECT_EQ(engine.GetCurrentSceneIndex(), SceneIndexGameplay);
    EXPECT_EQ(engine.levelLoader->currentLevel, "Level 02");
}

TEST(OverlayTest, ItsRecordingWritesAReplayIntoTheUserFolderThatPlaysBack) {
    std::string path;
    {
        EngineDriver driver;
        ASSERT_TRUE(StartGameplayIn("Level 01"));
        driver.Step(20);
        RoomRecording recording;
        auto frame = [&](int n) {
            for (int i = 0; i < n; ++i) {
                driver.Step();
                recording.Tick();
            }
        };
        ASSERT_TRUE(recording.Start()); // the overlay's button
        frame(10);
        driver.PressKey(SDLK_LSHIFT);
        frame(3);
        driver.PressKey(SDLK_n);
        frame(2);
        driver.ReleaseKey(SDLK_n);
        driver.ReleaseKey(SDLK_LSHIFT);
        frame(5);
        EXPECT_EQ(recording.recorder().frames(), 20u) << "from the frame that loaded the room again";
        std::string error;
        path = recording.Stop(error);
        ASSERT_FALSE(path.empty()) << error;
        EXPECT_NE(path.find("/Kestrow/Varnhold/Replay_1.replay"), std::string::npos) << path;
        EXPECT_FALSE(recording.Active());
    }
    Replay replay;
    std::string error;
    ASSERT_TRUE(ReadReplayFile(path, replay, error)) << error;
    EXPECT_EQ(replay.room, "Level 01");
    EXPECT_EQ(replay.expect.room, "Level 02");
    ReplayOutcome outcome;
    ASSERT_TRUE(PlayReplay(replay, {}, outcome, error)) << error;
    EXPECT_TRUE(outcome.Met()) << (outcome.unmet.empty() ? "" : outcome.unmet[0]);
}

} // namespace
