// The game as it ships, started like scripts/play starts it, under the X
// server: from the logo to a room by the menus alone (the keyboard's arrow keys,
// Enter and Escape), and back to the desktop through the quit confirmation.
// Screenshots of the way go to play-*.png in the test's home folder.
#include "support/EngineDriver.h"
#include "support/GameProcess.h"
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

namespace {
void Wait(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

TEST(PlayThroughTest, FromTheLogoToARoomAndBackToTheDesktop) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";
    std::string home = MakeTempFolder("play");
    GameProcess game(home);
    ASSERT_TRUE(game.WaitForWindow(" Varnhold ", 60)) << game.Output();
    Wait(0.5);
    game.SaveScreenshot(home + "play-1-logo.png");
    ASSERT_TRUE(game.TapKey("space"));
    Wait(4.0); // the textures finish loading, the menu fades in
    game.SaveScreenshot(home + "play-2-menu.png");

    // The close button asks first after the logo; No keeps the game.
    ASSERT_TRUE(game.RequestClose());
    Wait(1.0);
    ASSERT_TRUE(game.Running()) << "the game quit without asking";
    game.SaveScreenshot(home + "play-3-quit-question.png");
    game.TapKey("Right"); // Yes -> No
    game.TapKey("Return");
    Wait(0.5);
    ASSERT_TRUE(game.Running());

    // A new game: the first button of the menu.
    game.TapKey("Up");
    game.TapKey("Down"); // back on "New Game"
    game.TapKey("Return");
    Wait(5.0); // the character's jump, then the room fades in
    game.SaveScreenshot(home + "play-4-room.png");

    // Pause, and back to the menu: only a room can be paused, so only from a
    // room does this way lead out of the game.
    game.TapKey("Escape");
    Wait(0.5);
    game.SaveScreenshot(home + "play-5-pause.png");
    for (int i = 0; i < 3; ++i)
        game.TapKey("Down"); // Resume, How to Play, Options, Main Menu
    game.TapKey("Return");
    Wait(0.5);
    game.TapKey("Return"); // Yes
    Wait(2.5);
    game.SaveScreenshot(home + "play-6-menu-again.png");
    game.TapKey("Up"); // round to "Quit Game"
    game.TapKey("Return");
    Wait(0.5);
    game.SaveScreenshot(home + "play-7-quit.png");
    game.TapKey("Return"); // Yes
    EXPECT_EQ(game.WaitForExit(15), 0) << "the way out failed; see " << home << "play-*.png";
    EXPECT_NE(game.Output().find("Engine: Shutdown"), std::string::npos);
}
} // namespace
