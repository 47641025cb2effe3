// The game as it ships, started like scripts/play starts it, under the X
// server: from the logo to a room by the menus alone (the keyboard's arrow keys,
// Enter and Escape), and back to the desktop through the quit confirmation.
// Each step waits until the window shows what it leads to; the frames go to
// play-*.png in the test's home folder.
#include "support/EngineDriver.h"
#include "support/GameProcess.h"
#include <chrono>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace {
using Image = GameProcess::Image;
using Clock = std::chrono::steady_clock;

struct Box {
    float x0, y0, x1, y1; // fractions of the window
};

float Brightness(const Image& image, Box b) {
    float rgb[3];
    image.Mean(b.x0, b.y0, b.x1, b.y1, rgb);
    return (rgb[0] + rgb[1] + rgb[2]) / 3;
}

// The journal's warm paper, as the pages and dialogs show it.
bool Parchment(const Image& image, Box b) {
    float rgb[3];
    image.Mean(b.x0, b.y0, b.x1, b.y1, rgb);
    return rgb[0] > 170 && rgb[0] > rgb[2] + 40;
}

// What each screen looks like where it can be told apart (window fractions of
// the UI layout: the journal left of the centre, pages and dialogs centred).
// The confirm dialog: paper in a slate frame.
bool Dialog(const Image& i) {
    float frame[3];
    i.Mean(0.37f, 0.45f, 0.375f, 0.55f, frame);
    return Parchment(i, {0.42f, 0.46f, 0.46f, 0.5f}) && frame[2] > frame[0] + 5;
}
bool MainMenu(const Image& i) {
    return Brightness(i, {0.08f, 0.45f, 0.12f, 0.55f}) < 25 && Brightness(i, {0.2f, 0.3f, 0.3f, 0.33f}) > 70 &&
           !Dialog(i);
}
bool PauseMenu(const Image& i) { return Parchment(i, {0.4f, 0.86f, 0.6f, 0.9f}) && !Dialog(i); }
// The HUD: the level's name plate at the top and the pause and reset bar right of it.
bool Room(const Image& i) {
    return Parchment(i, {0.448f, 0.059f, 0.453f, 0.066f}) && Parchment(i, {0.907f, 0.059f, 0.913f, 0.066f}) &&
           !PauseMenu(i) && !Dialog(i);
}

class PlayThroughTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";
    }
    // Polls the window until it shows `what` in two frames running (not a
    // moment of a fade or an animation); saves the last frame seen.
    bool WaitFor(GameProcess& game, const std::function<bool(const Image&)>& shows, const std::string& name,
                 double seconds = 60) {
        auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        Image image;
        int running = 0;
        while (running < 2 && Clock::now() < deadline && game.Running()) {
            game.Focus(); // a window without the focus holds the game
            running = game.Capture(image) && shows(image) ? running + 1 : 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
        bool seen = running >= 2;
        game.SaveScreenshot(home + "play-" + name + ".png");
        return seen;
    }
    std::string home = MakeTempFolder("play");
};

TEST_F(PlayThroughTest, FromTheLogoToARoomAndBackToTheDesktop) {
    GameProcess game(home);
    ASSERT_TRUE(game.WaitForWindow(" Varnhold ", 60)) << game.Output();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    game.SaveScreenshot(home + "play-1-logo.png");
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
