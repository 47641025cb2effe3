/*
 * Runs the settings loader against real files in a temporary folder that is made and removed
 * around each test. Tests write a user file, and sometimes a defaults file, then compare the
 * loaded fields and the lines printed to stdout; others save and read the result back through a
 * second loader. The later ones hold the loader to its promises about damage: unusable values are
 * replaced, an unreadable file is not written over, and a save cut short leaves a whole file.
 * Paths must be set before a load or save, and output captured before the call that prints it.
 */
#include "settings/SettingsLoader.h"
#include "support/EngineDriver.h"
#include <csignal>
#include <filesystem>
#include <random>
#include <sys/wait.h>
#include <unistd.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

struct SettingsFixture : ::testing::Test {
    void SetUp() override {
        // File names are appended to this string directly, so it has to end with a separator.
        folder = MakeTempFolder("settings");
        settings.m_userFolderOverride = folder;
        // Nothing exists at this path until a test writes it, so by default the loader has only
        // the user's file and its built-in values.
        settings.m_defaultsPath = folder + "defaults.json";
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before a load follows.
    void WriteUser(const std::string& text) { std::ofstream(folder + "Settings.json") << text; }
    // Gives an empty string when the file cannot be opened.
    std::string ReadUser() {
        std::ifstream in(folder + "Settings.json");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Loads `text` as the user's file into a loader of its own; what it printed.
    std::string LoadUser(SettingsLoader& s, const std::string& text) {
        // Only the user folder is redirected; the path of the defaults stays as the loader itself
        // sets it.
        s.m_userFolderOverride = folder;
        WriteUser(text);
        testing::internal::CaptureStdout();
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(s.Load()) << text;
        return testing::internal::GetCapturedStdout();
    }
    std::string folder;
    SettingsLoader settings;
};

TEST_F(SettingsFixture, MissingKeysTakeTheirDefaults) {
    WriteUser(R"({"Volume": 0.4})");
    // These two start away from their defaults, so the checks can tell a field that was reset from
    // one left alone: the width goes from 1024 to 1920, the index stays 2.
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

// 1366 matches no known width and gives index 6, even with a height beside it. The second load
// uses the same loader, so the index must also come back from 6 to 3.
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
    settings.particlePoolSize = 1000000u; // the largest pool the game takes
    settings.inGameHints = false;
    settings.maxLevel = "Level 07";
    settings.shakeOffSet[1] = -3;
    settings.corruption = 3;
    settings.envirmentalLight[2] = 17;
    ASSERT_TRUE(settings.Save());
    // Pins the layout as well as the value: one key to a line, indented by four spaces, with 3.5
    // written without padding.
    EXPECT_NE(ReadUser().find("\n    \"Gravity\": 3.5,\n"), std::string::npos);
    // This is the float nearest to 1/60 written out as a double. With that many digits it reads
    // back as the same float, which is why the rate can be compared exactly below.
    EXPECT_NE(ReadUser().find("0.01666666753590107"), std::string::npos);

    SettingsLoader loaded;
    loaded.m_userFolderOverride = folder;
    ASSERT_TRUE(loaded.Load());
    EXPECT_EQ(loaded.gravity, 3.5f);
    EXPECT_EQ(loaded.screenWidth, 2560);
    // The index was not set before the save; the load works it out from the width of 2560.
    EXPECT_EQ(loaded.m_resolutionIndex, 5);
    EXPECT_EQ(loaded.playerName, "Player");
    EXPECT_EQ(loaded.volume, 0.25f);
    EXPECT_EQ(loaded.telemetricRate, 1.0f / 60.0f);
    EXPECT_EQ(loaded.particlePoolSize, 1000000u);
    EXPECT_FALSE(loaded.inGameHints);
    EXPECT_EQ(loaded.maxLevel, "Level 07");
    EXPECT_EQ(loaded.shakeOffSet[1], -3);
    EXPECT_EQ(loaded.corruption, 3);
    EXPECT_EQ(loaded.envirmentalLight[2], 17);
    for (const auto& entry : std::filesystem::directory_iterator(folder)) // no temporary file left
        EXPECT_EQ(entry.path().filename(), "Settings.json");
}

TEST_F(SettingsFixture, KeysAreWrittenInTheirFixedOrder) {
    settings.Save();
    std::string text = ReadUser();
    // Telemetric carries its closing quote because the bare name is also the start of
    // TelemetricRate and would be found there if its own key were missing.
    const char* order[] = {"Gravity", "Friction", "ScreenWidth", "ScreenHeight", "PlayerName",
                           "CloneName", "ProjectileName", "DefaultLevel", "Volume", "SFXVolume",
                           "FrameLimit", "Telemetric\"", "TelemetricRate", "ParticlePoolSize",
                           "FullScreen", "InGameHints", "CurrentLevel", "MaxLevel", "Controller",
                           "ShakeDuration", "ShakeOffSet", "ShakeRotation", "Corruption",
                           "EnvirmentalLight"};
    size_t at = 0;
    for (const char* key : order) {
        // The search starts at the key found before, so a key written too early is not found and
        // fails the test.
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

// The fixture already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in that base a second time.
class SettingsBadFileTest : public SettingsFixture, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(SettingsBadFileTest, IsReportedAndTheRestStillLoads) {
    std::ofstream(folder + "defaults.json") << R"({"Gravity": 9.0, "Volume": 0.5})";
    WriteUser(GetParam().text);
    testing::internal::CaptureStdout();
    settings.Load();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(GetParam().reportMentions), std::string::npos) << out;
    // The right volume differs from case to case, so only the range is checked: a 7 in the file
    // must not come through as 7.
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
    // Load succeeds as long as one of the two files can be read. The 9.0 can only come from the
    // defaults file, as the built-in gravity is 4.0.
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

// With no file at all, Load fails and does not even fill in the built-in defaults: gravity stays 0
// instead of 4, and the controller stays off instead of on.
TEST_F(SettingsFixture, NeitherFileLeavesTheInitialValues) {
    EXPECT_FALSE(settings.Load());
    EXPECT_EQ(settings.gravity, 0.0f);
    EXPECT_FALSE(settings.controller);
}

TEST_F(SettingsFixture, UnwritableFolderFailsTheSaveWithALine) {
    // /proc takes no new folders, not even from root, so the save fails whoever runs the test.
    settings.m_userFolderOverride = "/proc/varnhold-cannot-exist/";
    testing::internal::CaptureStdout();
    EXPECT_FALSE(settings.Save());
    EXPECT_NE(testing::internal::GetCapturedStdout().find("cannot write"), std::string::npos);
}

TEST_F(SettingsFixture, LevelProgressComparesNamesAsStrings) {
    settings.maxLevel = "Level 09";
    // "Level 10" sorts after "Level 09" because '1' is greater than '0' at the first difference.
    // This order matches the rooms only while the numbers have two digits; "Level 9" would sort
    // after "Level 10".
    settings.RecordLevel("Level 10");
    EXPECT_EQ(settings.maxLevel, "Level 10");
    settings.RecordLevel("Level 03");
    EXPECT_EQ(settings.currentLevel, "Level 03");
    EXPECT_EQ(settings.maxLevel, "Level 10");
    // With the file gone, finding it again proves that the next call saved.
    std::filesystem::remove(folder + "Settings.json");
    // The ending is not recorded as the current level, so Level 03 stays.
    settings.RecordLevel("Ending");
    EXPECT_EQ(settings.currentLevel, "Level 03");
    EXPECT_TRUE(std::filesystem::exists(folder + "Settings.json")); // saved in every case
}

} // namespace

namespace {
// The brackets balance, so only the depth speaks against the file. A parser that calls itself once
// per bracket without a limit would go 200000 calls deep.
TEST_F(SettingsFixture, DeeplyNestedFileIsRejectedWithoutExhaustingTheStack) {
    WriteUser(std::string(200000, '[') + std::string(200000, ']'));
    std::ofstream(folder + "defaults.json") << R"({"Gravity": 7.0})";
    testing::internal::CaptureStdout();
    EXPECT_TRUE(settings.Load());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(settings.gravity, 7.0f);
}
} // namespace

namespace {

struct UnusableCase {
    const char* text;
    const char* key;
};

TEST_F(SettingsFixture, ValuesTheGameCannotUseAreReportedAndTakeTheirDefault) {
    // Each case breaks one key. 1e39 is past the largest float, about 3.4e38. A pool of 4000000000
    // would still fit an unsigned 32-bit number, but lies far above the largest pool of 1000000.
    const UnusableCase cases[] = {
        {R"({"Gravity": 1e39})", "Gravity"},           // past a float: it was infinity
        {R"({"Friction": -1e39})", "Friction"},
        {R"({"ScreenWidth": -2147483648})", "ScreenWidth"},
        {R"({"ScreenWidth": 0})", "ScreenWidth"},
        {R"({"ScreenWidth": -1})", "ScreenWidth"},
        {R"({"ScreenHeight": 100000})", "ScreenHeight"},
        {R"({"ParticlePoolSize": 4000000000})", "ParticlePoolSize"},
        {R"({"TelemetricRate": 0})", "TelemetricRate"},
        {R"({"EnvirmentalLight": [1, 2, 1e39, 4]})", "EnvirmentalLight"},
    };
    for (const UnusableCase& c : cases) {
        // A new loader for each case, so a value left by the one before cannot hide a missing
        // default.
        SettingsLoader s;
        std::string out = LoadUser(s, c.text);
        EXPECT_NE(out.find(std::string("\"") + c.key + "\" is not"), std::string::npos) << c.text << ": " << out;
        // One bad key must give exactly one line, even for an array with a single bad element.
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
        EXPECT_FLOAT_EQ(s.gravity, 4.0f) << c.text;
        EXPECT_FLOAT_EQ(s.friction, 25.0f) << c.text;
        EXPECT_EQ(s.screenWidth, 1920) << c.text;
        EXPECT_EQ(s.screenHeight, 1080) << c.text;
        EXPECT_EQ(s.corruption, 0) << c.text;
        EXPECT_EQ(s.particlePoolSize, 5000u) << c.text;
        EXPECT_FLOAT_EQ(s.envirmentalLight[2], 255.0f) << c.text;
        // And what the next save writes reads back, silently.
        ASSERT_TRUE(s.Save()) << c.text;
        SettingsLoader again;
        again.m_userFolderOverride = folder;
        testing::internal::CaptureStdout();
        EXPECT_TRUE(again.Load());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.text;
    }
}

// A volume or a corruption stage just past its range keeps what the player
// meant: the nearest usable value, with a line.
TEST_F(SettingsFixture, VolumesAndTheCorruptionStagePastTheirRangeTakeTheNearestValue) {
    // Each row has one value out of range, next to the values expected after the load. A volume of
    // 1e39 becomes 1, whereas a gravity of 1e39 takes its default. Where Corruption is missing, 0
    // is expected.
    const struct {
        const char* text;
        float volume, sfxVolume;
        int corruption;
    } cases[] = {
        {R"({"Volume": 0.5, "SFXVolume": 0.5, "Corruption": 9})", 0.5f, 0.5f, 4},
        {R"({"Volume": 0.5, "SFXVolume": 0.5, "Corruption": -3})", 0.5f, 0.5f, 0},
        {R"({"Volume": 1.7, "SFXVolume": 0.5, "Corruption": 2})", 1, 0.5f, 2},
        {R"({"Volume": 0.5, "SFXVolume": -0.5})", 0.5f, 0, 0},
        {R"({"Volume": 1e39, "SFXVolume": 0.5})", 1, 0.5f, 0},
    };
    for (const auto& c : cases) {
        SettingsLoader s;
        std::string out = LoadUser(s, c.text);
        EXPECT_NE(out.find("is not within its range; using"), std::string::npos) << c.text << ": " << out;
        EXPECT_FLOAT_EQ(s.volume, c.volume) << c.text;
        EXPECT_FLOAT_EQ(s.sfxVolume, c.sfxVolume) << c.text;
        EXPECT_EQ(s.corruption, c.corruption) << c.text;
    }
}

TEST_F(SettingsFixture, AValueThatCannotBeWrittenIsSavedAsItsDefault) {
    // JSON has no way to write infinity or NaN, so writing them as they are would make the whole
    // file unreadable and lose the progress in it.
    settings.gravity = std::numeric_limits<float>::infinity();
    settings.volume = std::numeric_limits<float>::quiet_NaN();
    settings.maxLevel = "Level 07";
    testing::internal::CaptureStdout();
    ASSERT_TRUE(settings.Save());
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("\"Gravity\" holds a value that cannot be saved"), std::string::npos) << out;
    // A key whose value came out empty would leave a colon followed directly by a comma.
    EXPECT_EQ(ReadUser().find(": ,"), std::string::npos) << ReadUser();
    SettingsLoader loaded;
    loaded.m_userFolderOverride = folder;
    ASSERT_TRUE(loaded.Load());
    EXPECT_FLOAT_EQ(loaded.gravity, 4.0f);
    EXPECT_FLOAT_EQ(loaded.volume, 0.0f);
    EXPECT_EQ(loaded.maxLevel, "Level 07"); // the progress is kept
}

TEST_F(SettingsFixture, AUserFileThatCannotBeReadIsNeverWrittenOver) {
    std::ofstream(folder + "defaults.json") << R"({"Gravity": 9.0})";
    // The comma at the end and the missing brace make this invalid, though both levels can still
    // be read by eye and would be lost if the file were replaced.
    const std::string broken = R"({"MaxLevel": "Level 09", "CurrentLevel": "Level 08",)"; // a hand edit gone wrong
    WriteUser(broken);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(settings.Load()); // the defaults
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Settings.json cannot be read (not valid JSON"), std::string::npos) << out;
    EXPECT_NE(out.find("left as it is"), std::string::npos) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_EQ(settings.gravity, 9.0f);

    testing::internal::CaptureStdout();
    // RecordLevel saves by itself, so this and the Save below are two attempts, and neither may
    // touch the file or print.
    settings.RecordLevel("Level 02"); // saves on every level load
    EXPECT_FALSE(settings.Save());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), ""); // said once, at the load
    EXPECT_EQ(ReadUser(), broken);
    EXPECT_EQ(settings.currentLevel, "Level 02"); // progress goes on in memory

    // Mended or removed, it is written again after the next load.
    std::filesystem::remove(folder + "Settings.json");
    // The refusal to save lasts until a load no longer meets the broken file; removing it is not
    // enough without this call.
    settings.Load();
    EXPECT_TRUE(settings.Save());
    EXPECT_NE(ReadUser().find("\"CurrentLevel\""), std::string::npos);
}

TEST_F(SettingsFixture, AUserFileThatCannotBeOpenedIsNeverWrittenOver) {
    // A folder where the file should be: it opens as no file does.
    std::filesystem::create_directories(folder + "Settings.json/kept");
    testing::internal::CaptureStdout();
    settings.Load();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("cannot be read"), std::string::npos) << out;
    EXPECT_FALSE(settings.Save());
    // The folder inside keeps the outer one from being empty, so this also shows that the save did
    // not clear the way for itself.
    EXPECT_TRUE(std::filesystem::exists(folder + "Settings.json/kept"));
}

// Saves in a loop with ever-changing progress until it is killed.
[[noreturn]] void SaveForever(const std::string& folder, int seed) {
    // Runs in a forked child and must not return, or the child would go on into the parent's test
    // code and the TearDown that deletes the folder.
    SettingsLoader s;
    s.m_userFolderOverride = folder;
    std::mt19937 random(static_cast<unsigned>(seed));
    for (int i = 0;; ++i) {
        s.corruption = i % 5;
        // The numbers run from 10 to 99, and the corruption above from 0 to 4, so each saved file
        // holds usable values and any complaint on reading points to a damaged file.
        s.maxLevel = "Level " + std::to_string(10 + i % 90);
        // Lengths from 0 to 2999 make one file often shorter than the last, so an overwrite in
        // place could leave the tail of the longer one behind.
        s.playerName = std::string(random() % 3000, 'x'); // files of many sizes
        s.Save();
    }
}

// The file as a fresh start of the game reads it: true when it is whole.
bool ReadsWhole(const std::string& folder) {
    SettingsLoader s;
    s.m_userFolderOverride = folder;
    // No such file is ever written, so Load can succeed only through the user's file.
    s.m_defaultsPath = folder + "no-defaults.json";
    testing::internal::CaptureStdout();
    bool ok = s.Load();
    std::string out = testing::internal::GetCapturedStdout();
    // A silent load matters as much as a successful one, since a damaged file would be reported.
    // The rfind from position 0 tests for a prefix.
    return ok && out.empty() && s.maxLevel.rfind("Level ", 0) == 0;
}

TEST_F(SettingsFixture, KillingTheGameInTheMiddleOfSavesAlwaysLeavesAWholeFile) {
    settings.maxLevel = "Level 01";
    // A whole file is there before the first fork, so a child killed before it finishes its first
    // save still leaves something to read.
    settings.Save();
    std::mt19937 random(7);
    for (int round = 0; round < 100; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            SaveForever(folder, round);
        // Waits between 500 and 4499 microseconds, so that the kills land at different points of a
        // save. The fixed seed above repeats the same delays in each run.
        usleep(500 + random() % 4000);
        // SIGKILL cannot be caught, so the child gets no chance to finish or tidy up. Waiting for
        // it afterwards makes sure it has stopped writing before the file is checked.
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        ASSERT_TRUE(ReadsWhole(folder)) << "after kill " << round << ":\n" << ReadUser().substr(0, 200);
    }
}

// Both children save into the same folder without knowing of each other, so their writes must not
// mix in one file.
TEST_F(SettingsFixture, TwoCopiesOfTheGameSavingAtOnceLeaveAWholeFile) {
    settings.maxLevel = "Level 01";
    settings.Save();
    pid_t copies[2];
    for (int i = 0; i < 2; ++i) {
        copies[i] = fork();
        ASSERT_GE(copies[i], 0);
        if (copies[i] == 0)
            SaveForever(folder, 100 + i);
    }
    for (int check = 0; check < 50; ++check) {
        usleep(2000);
        // Read while both children are still saving: each of the 50 looks, at least 2 milliseconds
        // apart, must find one complete file.
        ASSERT_TRUE(ReadsWhole(folder)) << "check " << check;
    }
    for (pid_t copy : copies) {
        kill(copy, SIGKILL);
        waitpid(copy, nullptr, 0);
    }
    // Checked once more after both were killed at an arbitrary point of their saves.
    EXPECT_TRUE(ReadsWhole(folder));
}

} // namespace
