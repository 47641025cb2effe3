// The replay tool's recording, in a real window driven through the X server as a
// player's keyboard would: what was played is written and plays back to where
// the recording went.
#include "support/GameProcess.h"
#include "support/ProgramRun.h"
#include "platform/UserFolder.h"
#include <gtest/gtest.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

const std::string Tool = std::string(VARNHOLD_GAME_DIR) + "/../tools-bin/replay";

ProgramRun RunTool(const std::string& arguments) { return RunProgram("\"" + Tool + "\" " + arguments); }

TEST(ReplayToolRecordTest, RecordWritesWhatWasPlayedInTheWindowAndItPlaysBack) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    std::string folder = MakeTempFolder("replay-record");
    GameProcess game(folder, {Tool, "record", folder + "shortcut.replay", "--room", "Level 01"});
    ASSERT_TRUE(game.WaitForWindow(" Varnhold ", 60)) << game.Output();
    ASSERT_TRUE(game.WaitForOutput("recording Level 01 in the game's window", 60)) << game.Output();
    // Shift+N skips to the next room. The tool records at the game's speed, so
    // each key stays as it is for a while: every change gets a frame of its own.
    auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(300)); };
    // Other tests' windows take the focus now and then; a window losing it lets
    // go of its keys, so the focus is taken back before each press.
    game.Focus();
    pause();
    ASSERT_TRUE(game.SendKey("Shift_L", true));
    pause();
    game.Focus();
    ASSERT_TRUE(game.SendKey("n", true));
    pause();
    ASSERT_TRUE(game.SendKey("n", false));
    pause(); // a busy machine runs few frames: every change keeps a frame of its own
    ASSERT_TRUE(game.SendKey("Shift_L", false));
    pause();
    ASSERT_TRUE(game.RequestClose());
    ASSERT_EQ(game.WaitForExit(30), 0) << game.Output();
    EXPECT_NE(game.Output().find("recorded "), std::string::npos) << game.Output();
    EXPECT_NE(game.Output().find("expects reaching Level 02 within "), std::string::npos) << game.Output();

    ProgramRun played = RunTool("play \"" + folder + "shortcut.replay\"");
    EXPECT_EQ(played.status, 0) << played.output;
    EXPECT_NE(played.output.find("expectation met"), std::string::npos) << played.output;
    std::filesystem::remove_all(folder);
}

} // namespace
