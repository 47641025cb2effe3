#include "settings/SettingsLoader.h"
#include "support/EngineDriver.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

struct SettingsFixture : ::testing::Test {
    void SetUp() override {
        folder = MakeTempFolder("settings");
        settings.m_userFolderOverride = folder;
        settings.m_defaultsPath = folder + "defaults.json";
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    void WriteUser(const std::string& text) { std::ofstream(folder + "Settings.json") << text; }
    std::string ReadUser() {
        std::ifstream in(folder + "Settings.json");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string folder;
    SettingsLoader settings;
};

TEST_F(SettingsFixture, MissingKeysTakeTheirDefaults) {
    WriteUser(R"({"Volume": 0.4})");
    settings.screenWidth = 1024;
    settings.m_resolutionIndex = 2;
    ASSERT_TRUE(settings.Load());
    EXPECT_TRUE(settings.inGameHints);
    EXPECT_TRUE(settings.controller);
    EXPECT_FALSE(settings.telemetric);
    EXPECT_EQ(settings.screenWidth, 1920);
    EXPECT_EQ(settings.m_resolutionIndex, 2); // left alone without "ScreenWidth"
    EXPECT_EQ(settings.particlePoolSize, 5000u);
    EXPECT_FLOAT_EQ(settings.telemetricRate, 1.0f / 60.0f);
    EXPECT_EQ(settings.currentLevel, "Level 01");
    EXPECT_FLOAT_EQ(settings.volume, 0.4f);
    EXPECT_EQ(settings.envirmentalLight[0], 255.0f);
}

TEST_F(SettingsFixture, UnknownWidthSelectsTheLastResolution) {
    WriteUser(R"({"ScreenWidth": 1366, "ScreenHeight": 768})");
    settings.Load();
    EXPECT_EQ(settings.m_resolutionIndex, 6);
    WriteUser(R"({"ScreenWidth": 1600})");
    settings.Load();
    EXPECT_EQ(settings.m_resolutionIndex, 3);
}

TEST_F(SettingsFixture, SaveThenLoadReproducesEveryField) {
    settings.gravity = 3.5f;
    settings.screenWidth = 2560;
    settings.screenHeight = 1440;
    settings.playerName = "Player";
    settings.volume = 0.25f;
    settings.telemetricRate = 1.0f / 60.0f;
    settings.particlePoolSize = 4000000000u;
    settings.inGameHints = false;
    settings.maxLevel = "Level 07";
    settings.shakeOffSet[1] = -3;
    settings.corruption = 3;
    settings.envirmentalLight[2] = 17;
    ASSERT_TRUE(settings.Save());
    EXPECT_NE(ReadUser().find("\n    \"Gravity\": 3.5,\n"), std::string::npos);
    EXPECT_NE(ReadUser().find("0.01666666753590107"), std::string::npos);

    SettingsLoader loaded;
    loaded.m_userFolderOverride = folder;
    ASSERT_TRUE(loaded.Load());
    EXPECT_EQ(loaded.gravity, 3.5f);
    EXPECT_EQ(loaded.screenWidth, 2560);
    EXPECT_EQ(loaded.m_resolutionIndex, 5);
    EXPECT_EQ(loaded.playerName, "Player");
    EXPECT_EQ(loaded.volume, 0.25f);
    EXPECT_EQ(loaded.telemetricRate, 1.0f / 60.0f);
    EXPECT_EQ(loaded.particlePoolSize, 4000000000u);
    EXPECT_FALSE(loaded.inGameHints);
    EXPECT_EQ(loaded.maxLevel, "Level 07");
    EXPECT_EQ(loaded.shakeOffSet[1], -3);
    EXPECT_EQ(loaded.corruption, 3);
    EXPECT_EQ(loaded.envirmentalLight[2], 17);
    EXPECT_FALSE(std::filesystem::exists(folder + "Settings.json.tmp"));
}

TEST_F(SettingsFixture, KeysAreWrittenInTheirFixedOrder) {
    settings.Save();
    std::string text = ReadUser();
    const char* order[] = {"Gravity", "Friction", "ScreenWidth", "ScreenHeight", "PlayerName",
                           "CloneName", "ProjectileName", "DefaultLevel", "Volume", "SFXVolume",
                           "FrameLimit", "Telemetric\"", "TelemetricRate", "ParticlePoolSize",
                           "FullScreen", "InGameHints", "CurrentLevel", "MaxLevel", "Controller",
                           "ShakeDuration", "ShakeOffSet", "ShakeRotation", "Corruption",
                           "EnvirmentalLight"};
    size_t at = 0;
    for (const char* key : order) {
        size_t found = text.find(std::string("\"") + key, at);
        ASSERT_NE(found, std::string::npos) << key;
        at = found;
    }
}

struct BadFileCase {
    const char* name;
    const char* text;
    const char* reportMentions; // "" when nothing is reported
};

class SettingsBadFileTest : public SettingsFixture, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(SettingsBadFileTest, IsReportedAndTheRestStillLoads) {
    std::ofstream(folder + "defaults.json") << R"({"Gravity": 9.0, "Volume": 0.5})";
    WriteUser(GetParam().text);
    testing::internal::CaptureStdout();
    settings.Load();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(GetParam().reportMentions), std::string::npos) << out;
    EXPECT_GE(settings.volume, 0.0f);
    EXPECT_LE(settings.volume, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SettingsBadFileTest,
    ::testing::Values(BadFileCase{"Truncated", R"({"Gravity": 4.0, "Volume": 0.)", "Settings.json"},
                      BadFileCase{"NotAnObject", R"([1, 2, 3])", "Settings.json"},
                      BadFileCase{"WrongType", R"({"Volume": "loud", "Gravity": 2})", "\"Volume\""},
                      BadFileCase{"ShortArray", R"({"ShakeOffSet": [1]})", "\"ShakeOffSet\""},
                      BadFileCase{"AbsurdNumber", R"({"ScreenWidth": 1e99})", "\"ScreenWidth\""},
                      BadFileCase{"VolumeOutOfRange", R"({"Volume": 7})", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsFixture, BrokenUserFileFallsBackToTheDefaults) {
    std::ofstream(folder + "defaults.json") << R"({"Gravity": 9.0})";
    WriteUser("{ not json");
    testing::internal::CaptureStdout();
    EXPECT_TRUE(settings.Load());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(settings.gravity, 9.0f);
}

TEST_F(SettingsFixture, WrongTypeKeepsTheOtherKeys) {
    WriteUser(R"({"Volume": "loud", "Gravity": 2})");
    testing::internal::CaptureStdout();
    settings.Load();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(settings.gravity, 2.0f);
}

TEST_F(SettingsFixture, NeitherFileLeavesTheInitialValues) {
    EXPECT_FALSE(settings.Load());
    EXPECT_EQ(settings.gravity, 0.0f);
    EXPECT_FALSE(settings.controller);
}

TEST_F(SettingsFixture, UnwritableFolderFailsTheSaveWithALine) {
    settings.m_userFolderOverride = "/proc/varnhold-cannot-exist/";
    testing::internal::CaptureStdout();
    EXPECT_FALSE(settings.Save());
    EXPECT_NE(testing::internal::GetCapturedStdout().find("cannot write"), std::string::npos);
}

TEST_F(SettingsFixture, LevelProgressComparesNamesAsStrings) {
    settings.maxLevel = "Level 09";
    settings.RecordLevel("Level 10");
    EXPECT_EQ(settings.maxLevel, "Level 10");
    settings.RecordLevel("Level 03");
    EXPECT_EQ(settings.currentLevel, "Level 03");
    EXPECT_EQ(settings.maxLevel, "Level 10");
    std::filesystem::remove(folder + "Settings.json");
    settings.RecordLevel("Ending");
    EXPECT_EQ(settings.currentLevel, "Level 03");
    EXPECT_TRUE(std::filesystem::exists(folder + "Settings.json")); // saved in every case
}

} // namespace

namespace {
TEST_F(SettingsFixture, DeeplyNestedFileIsRejectedWithoutExhaustingTheStack) {
    WriteUser(std::string(200000, '[') + std::string(200000, ']'));
    std::ofstream(folder + "defaults.json") << R"({"Gravity": 7.0})";
    testing::internal::CaptureStdout();
    EXPECT_TRUE(settings.Load());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(settings.gravity, 7.0f);
}
} // namespace
