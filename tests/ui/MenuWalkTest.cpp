// Every menu walked through three times, by mouse, by keyboard (arrow keys and
// Enter) and by a virtual gamepad, on the real engine without a GPU.
#include "support/MenuDriver.h"
#include "content/LevelLoader.h"
#include "core/Input.h"
#include "ecs/Transform.h"
#include "render/Sprite.h"
#include "render/Texture.h"
#include "settings/SettingsLoader.h"
#include <gtest/gtest.h>

namespace {

using P = UISystem;

class MenuWalkTest : public ::testing::TestWithParam<Device> {};

bool TopIs(int panel) { return UI().IsTopPanel(panel); }

TEST_P(MenuWalkTest, EveryMenuFromNewGameToQuit) {
    EngineDriver driver;
    MenuDriver menu(driver, GetParam());
    Engine& engine = GetEngine();
    SettingsLoader& settings = *engine.settings;
    menu.SkipLogoToMainMenu();
    ASSERT_TRUE(TopIs(P::PanelMainMenu));

    // A new game: the journal burns away, the character jumps, the first room loads.
    menu.Press(P::PanelMainMenu, "StartGame");
    EXPECT_TRUE(UI().newGameRequested);
    EXPECT_TRUE(UI().busy);
    ASSERT_TRUE(menu.WaitForScene(SceneIndexGameplay));
    EXPECT_EQ(engine.levelLoader->currentLevel, "Level 01");
    EXPECT_TRUE(UI().panelStack.empty());

    // Pause, options: switch the hints, apply.
    menu.Pause();
    ASSERT_TRUE(engine.stateFlags & Paused);
    ASSERT_TRUE(TopIs(P::PanelPause));
    menu.Press(P::PanelPause, "Options");
    ASSERT_TRUE(TopIs(P::PanelOptions));
    bool hints = settings.inGameHints;
    menu.Press(P::PanelOptions, "ToggleHints");
    EXPECT_EQ(settings.inGameHints, !hints);
    EXPECT_TRUE(settings.m_dirty);
    menu.Press(P::PanelOptions, "Apply");
    EXPECT_FALSE(settings.m_dirty);
    menu.Press(P::PanelOptions, "Back");
    ASSERT_TRUE(TopIs(P::PanelPause));

    // Back to the main menu through its confirmation.
    menu.Press(P::PanelPause, "ToMenu");
    ASSERT_TRUE(TopIs(P::PanelConfirm));
    menu.Press(P::PanelConfirm, "Yes");
    ASSERT_TRUE(menu.WaitForScene(SceneIndexMain));
    EXPECT_FALSE(engine.stateFlags & Paused);
    ASSERT_TRUE(TopIs(P::PanelMainMenu));

    // Continue: the saved level.
    menu.Press(P::PanelMainMenu, "ContinueGame????");
    ASSERT_TRUE(menu.WaitForScene(SceneIndexGameplay));
    EXPECT_EQ(engine.levelLoader->currentLevel, settings.currentLevel);
    menu.Pause();
    menu.Press(P::PanelPause, "ToMenu");
    menu.Press(P::PanelConfirm, "Yes");
    ASSERT_TRUE(menu.WaitForScene(SceneIndexMain));

    // Level select: a locked level refuses; both pages; back to the menu.
    menu.Press(P::PanelMainMenu, "LevelSelect");
    ASSERT_TRUE(TopIs(P::PanelLevelSelect));
    Entity second = menu.Find(P::PanelLevelSelect, "LevelP01", 3); // level 2: past "Level 01"
    Sprite* thumb = UI().SpriteOf(second);
    ASSERT_TRUE(thumb && thumb->texture);
    EXPECT_EQ(thumb->texture->name, "Locked");
    menu.Press(second);
    driver.Step(5);
    EXPECT_FALSE(UI().busy);
    EXPECT_EQ(Scenes().sceneIndex, SceneIndexMain);
    menu.Press(P::PanelLevelSelect, "next");
    EXPECT_EQ(UI().TransformOf(UI().levelPages[1])->position.x, 0);
    menu.Press(P::PanelLevelSelect, "Back");
    EXPECT_EQ(UI().TransformOf(UI().levelPages[0])->position.x, 0);
    menu.Press(P::PanelLevelSelect, "menu");
    ASSERT_TRUE(TopIs(P::PanelMainMenu));

    // How to play, and the credits.
    menu.Press(P::PanelMainMenu, "SettingsSelect", 0);
    ASSERT_TRUE(TopIs(P::PanelHowToPlay));
    menu.Press(P::PanelHowToPlay, "Back");
    ASSERT_TRUE(TopIs(P::PanelMainMenu));
    menu.Press(P::PanelMainMenu, "Credits");
    ASSERT_TRUE(TopIs(P::PanelCredits));
    EXPECT_TRUE(UI().creditsRunning);
    driver.Step(30);
    menu.Press(P::PanelCredits, "Back");
    ASSERT_TRUE(TopIs(P::PanelMainMenu));
    driver.Step(2);
    EXPECT_FALSE(UI().creditsRunning);

    // Quit, through its confirmation.
    menu.Press(P::PanelMainMenu, "ExitGame");
    ASSERT_TRUE(TopIs(P::PanelConfirm));
    menu.Press(P::PanelConfirm, "Yes");
    driver.Step(3);
    EXPECT_FALSE(driver.running());
}

INSTANTIATE_TEST_SUITE_P(ByDevice, MenuWalkTest, ::testing::Values(Device::Mouse, Device::Keyboard, Device::Gamepad),
                         [](const auto& info) { return std::string(DeviceName(info.param)); });

} // namespace
