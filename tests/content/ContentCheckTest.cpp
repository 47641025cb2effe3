/*
 * Runs the contentcheck tool as a separate process on the shipped game folder and on a broken
 * fixture, judging it by exit status and printed text. The last test skips the tool and reads the
 * shipped level list directly through LevelLoader.
 */
#include "content/LevelLoader.h"
#include "support/ProgramRun.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <string>

namespace {

// Both paths are quoted for the shell, so folders with spaces work.
ProgramRun ContentCheck(const std::string& folder) {
    std::string tool = std::string(VARNHOLD_GAME_DIR) + "/../tools-bin/contentcheck";
    return RunProgram("\"" + tool + "\" \"" + folder + "\"");
}

TEST(ContentCheckTest, TheShippedContentIsComplete) {
    if (!std::filesystem::exists(std::string(VARNHOLD_GAME_DIR) + "/Assets/Json/TextureList.json"))
        GTEST_SKIP() << "the image tool's texture list is not in the game folder yet";
    ProgramRun run = ContentCheck(VARNHOLD_GAME_DIR);
    EXPECT_EQ(run.status, 0) << run.output;
}

TEST(ContentCheckTest, AFixtureWithAMissingTextureAndAMissingPrefabFails) {
    ProgramRun run = ContentCheck(std::string(VARNHOLD_SOURCE_DIR) + "/tests/content/fixtures/broken");
    // Status 1 is the tool's answer for incomplete content; the two searches below show that it
    // goes on after the first problem and names both.
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("texture \"Missing.png\""), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Requested prefab with name \"NoSuchPrefab\""), std::string::npos) << run.output;
}

TEST(ContentCheckTest, TheRoomsFillTheViewAndAreChained) {
    // No path or services are set, so the loader uses its defaults.
    LevelLoader levels; // reads the game folder's level list
    ASSERT_TRUE(levels.Init());
    for (const char* name : {"MainMenu", "Level 01", "Level 02", "Level 03", "Level 04"}) {
        const LevelRecord* r = levels.Find(name);
        ASSERT_TRUE(r) << name;
        EXPECT_EQ(r->mapSize, (Vec2{1920, 1088})) << name; // 60 x 34 tiles of 64 pixels
    }
    EXPECT_EQ(levels.Find("Level 01")->nextLevel, "Level 02");
    EXPECT_EQ(levels.Find("Level 02")->nextLevel, "Level 03");
    EXPECT_EQ(levels.Find("Level 03")->nextLevel, "Level 04");
}

} // namespace
