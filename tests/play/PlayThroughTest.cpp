// The game as it ships, started like scripts/play starts it, under the X
// server: from the logo to a room by the menus alone (the keyboard's arrow keys,
// Enter and Escape), and back to the desktop through the quit confirmation.
// Each step waits until the window shows what it leads to; the frames go to
// play-*.png in the test's home folder.
#include "support/EngineDriver.h"
#include "support/GameProcess.h"
#include "support/MenuScreens.h"
#include <cstdlib>
#include <gtest/gtest.h>

namespace {
using namespace menu_screens;

class PlayThroughTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";
    }
    bool WaitFor(GameProcess& game, bool (*shows)(const Image&), const std::string& name, double seconds = 60) {
        return WaitForScreen(game, shows, home + "play-" + name + ".png", seconds);
    }
    std::string home = MakeTempFolder("play");
};

TEST_F(PlayThroughTest, FromTheLogoToARoomAndBackToTheDesktop) {
    GameProcess game(home);
    ASSERT_TRUE(game.WaitForWindow(" Varnhold ", 60)) << game.Output();
    ASSERT_TRUE(WaitFor(game, Logo, "1-logo", 30)) << "no logo; see " << home;
    ASSERT_TRUE(game.TapKey("space"));
    ASSERT_TRUE(WaitFor(game, MainMenu, "2-menu")) << "no main menu; see " << home;

    // The close button asks first after the logo; No keeps the game.
    ASSERT_TRUE(game.RequestClose());
    ASSERT_TRUE(WaitFor(game, Dialog, "3-quit-question")) << "the game did not ask; see " << home;
    game.TapKey("Right"); // Yes -> No
    game.TapKey("Return");
    ASSERT_TRUE(WaitFor(game, MainMenu, "3-kept"));

    // A new game: the first button of the menu.
    game.TapKey("Up");
    game.TapKey("Down"); // round the menu and back on "New Game"
    game.TapKey("Return");
    ASSERT_TRUE(WaitFor(game, Room, "4-room")) << "no room; see " << home;

    // Pause, and back to the main menu through its question.
    game.TapKey("Escape");
    ASSERT_TRUE(WaitFor(game, PauseMenu, "5-pause"));
    for (int i = 0; i < 3; ++i)
        game.TapKey("Down"); // Resume, How to Play, Options, Main Menu
    game.TapKey("Return");
    ASSERT_TRUE(WaitFor(game, Dialog, "6-to-menu"));
    game.TapKey("Return"); // Yes
    ASSERT_TRUE(WaitFor(game, MainMenu, "7-menu-again"));

    // Quit through its question.
    game.TapKey("Up"); // round to "Quit Game"
    game.TapKey("Return");
    ASSERT_TRUE(WaitFor(game, Dialog, "8-quit"));
    game.TapKey("Return"); // Yes
    EXPECT_EQ(game.WaitForExit(30), 0) << "the way out failed; see " << home;
    EXPECT_NE(game.Output().find("Engine: Shutdown"), std::string::npos);
}

} // namespace
