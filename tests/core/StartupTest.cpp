#include "support/EngineDriver.h"
#include "support/GameProcess.h"
#include <cstdlib>
#include <gtest/gtest.h>

// The real executable under the X server: it opens its window, and closing the
// window on the logo screen quits at once, without a confirmation.
TEST(StartupTest, ClosingTheWindowOnTheLogoScreenQuitsAtOnce) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";
    std::string home = MakeTempFolder("startup");
    GameProcess game(home);
    ASSERT_TRUE(game.WaitForWindow(" Varnhold ", 60)) << game.Output();
    ASSERT_TRUE(game.RequestClose());
    EXPECT_EQ(game.WaitForExit(30), 0);
    std::string out = game.Output();
    size_t init = out.find("Engine: Init\n"), run = out.find("Engine: Run\n"),
           shutdown = out.find("Engine: Shutdown\n");
    ASSERT_NE(shutdown, std::string::npos) << out;
    EXPECT_LT(init, run);
    EXPECT_LT(run, shutdown);
}
