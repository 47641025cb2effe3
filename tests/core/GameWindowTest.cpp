#include "core/Engine.h"
#include "core/SceneManager.h"
#include "support/EngineDriver.h"
#include <cstdlib>
#include <gtest/gtest.h>

// The real game in a real window: past the logo, the main menu's room is on screen.
TEST(GameWindowTest, TheMainMenuRoomIsDrawnOnScreen) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";
    EngineDriver driver({.headless = false, .width = 320, .height = 180});
    driver.Step(3);
    driver.TapKey(SDLK_SPACE); // skips the logo once the loaders are done
    SceneManager& scenes = *GetEngine().sceneManager;
    ASSERT_TRUE(driver.StepUntil([&] { return scenes.current == scenes.scenes[SceneIndexMain]; }));
    driver.Step(70); // past the scene's fade from black
    EngineDriver::Image shot = driver.Screenshot();
    ASSERT_EQ(shot.width, 320);
    int lit = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            const uint8_t* p = shot.At(x, y);
            lit += (p[0] + p[1] + p[2]) > 60;
        }
    shot.SavePng(driver.UserFolder() + "mainmenu.png");
    EXPECT_GT(lit, shot.width * shot.height / 3) << "saved " << driver.UserFolder() << "mainmenu.png";
}
