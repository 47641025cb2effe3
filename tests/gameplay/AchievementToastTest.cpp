// The toast of an unlock in a real window: the plate with the achievement's
// picture and lettering slides in at the top right over the room, leaves the
// rest of the frame as it was, and is gone again after its few seconds.
#include "core/Engine.h"
#include "ecs/Message.h"
#include "ecs/MessageSystem.h"
#include "gameplay/Achievements.h"
#include "render/Graphics.h"
#include "scenes/GameSceneManager.h"
#include "support/EngineDriver.h"
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Mean of |a - b| over the colour channels of a pixel rectangle.
double Difference(const EngineDriver::Image& a, const EngineDriver::Image& b, int x0, int y0, int x1, int y1) {
    double sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            for (int c = 0; c < 3; ++c)
                sum += std::abs(int(a.At(x, y)[c]) - int(b.At(x, y)[c]));
    return sum / (3.0 * (x1 - x0) * (y1 - y0));
}

TEST(AchievementToastTest, AnUnlockShowsItsPlateOverTheRoomAndGoesAgain) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display";
    constexpr int W = 320, H = 180;
    EngineDriver driver({.headless = false, .width = W, .height = H, .replay = ReplayMode::Playing});
    Engine& engine = GetEngine();
    if (!engine.graphics || !engine.graphics->Device())
        GTEST_SKIP() << "no graphics device";
    ASSERT_TRUE(StartGameplayIn("Level 01"));
    driver.Step(20);
    std::string account = MakeTempFolder("toast");
    engine.achievements->UseStore(CreateAchievementStore(account, Achievements::Definitions()));
    driver.Step();
    ASSERT_TRUE(engine.SetPaused(true, false)); // the room holds still; the toast does not
    driver.Step(2);
    EngineDriver::Image room = driver.RoomScreenshot();

    engine.messageSystem->Post(Message(MsgGauntletTaken));
    driver.Step(40);
    ASSERT_TRUE(engine.achievements->toasts().Showing());
    EngineDriver::Image toast = driver.RoomScreenshot();
    if (const char* out = std::getenv("VARNHOLD_SHOTS"))
        toast.SavePng(std::string(out) + "/achievement-toast.png");

    // The plate: 620 x 148 of the 1920 x 1080 view, 36 from the top right corner.
    const int x0 = (1920 - 36 - 620) * W / 1920, x1 = (1920 - 36) * W / 1920;
    const int y0 = 36 * H / 1080, y1 = (36 + 148) * H / 1080;
    EXPECT_GT(Difference(room, toast, x0, y0, x1, y1), 20.0) << "the plate is over the room";
    EXPECT_LT(Difference(room, toast, 0, 0, x0 - 8, H), 1.0) << "the rest of the frame is as it was";
    EXPECT_LT(Difference(room, toast, x0, y1 + 8, W, H), 1.0);
    // The gauntlet's medal glows teal in the plate's left well: the middle of its face.
    double r = 0, g = 0, b = 0;
    int picture = (148 - 28) * H / 1080, left = x0 + 14 * W / 1920, top = y0 + 14 * H / 1080;
    int cx = left + picture / 2, cy = top + picture * 44 / 100, half = picture / 6;
    for (int y = cy - half; y < cy + half; ++y)
        for (int x = cx - half; x < cx + half; ++x) {
            r += toast.At(x, y)[0];
            g += toast.At(x, y)[1];
            b += toast.At(x, y)[2];
        }
    EXPECT_GT(g, r * 1.3) << "teal, not the room's colours";
    EXPECT_GT(b, r * 1.2);

    driver.Step(int((AchievementToasts::SlideSeconds * 2 + AchievementToasts::HoldSeconds) * 60));
    EXPECT_FALSE(engine.achievements->toasts().Showing());
    EXPECT_LT(Difference(room, driver.RoomScreenshot(), 0, 0, W, H), 1.0) << "gone again";
    std::filesystem::remove_all(account);
}

} // namespace
