// What the catalogue makes of a file a modder edited, and of the shipped one.
#include "AudioTestSupport.h"
#include "audio/SoundCatalogue.h"
#include "audio/SoundDevice.h"
#include "platform/al/SoundBackend.h"
#include "support/EngineDriver.h"
#include <filesystem>
#include <gtest/gtest.h>

namespace {
// Runs while the program's globals are set up, so the variable is in place before a test body
// creates an AL backend. The last argument, 0, keeps a value already in the environment: a driver
// chosen by whoever starts the program, such as the wave writer, wins over "null".
const int kNullOutput = setenv("ALSOFT_DRIVERS", "null", 0);

// GoogleTest makes a new fixture for each test, so entries and names start out empty every time.
// The silent backend keeps these tests independent of an audio driver.
struct CatalogueFixture : ::testing::Test {
    void SetUp() override {
        folder = MakeTempFolder("catalogue");
        WriteTone(folder + "tone.wav", 0.05);
        catalogue.SetDevice(std::make_unique<SoundDevice>(CreateSilentSoundBackend()));
        catalogue.path = folder + "AudioList.json";
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    // Loads `text` with "@" standing for a good file; returns what was printed.
    std::string Load(std::string text, bool expectLoaded = true) {
        // Every "@" is replaced, so ["@", "@"] becomes two mentions of the same file.
        for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + 1))
            text.replace(at, 1, folder + "tone.wav");
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the catalogue reads it.
        std::ofstream(catalogue.path) << text;
        testing::internal::CaptureStdout();
        // A non-fatal check, so the function always goes on to end the capture and return the
        // text.
        EXPECT_EQ(catalogue.Load(), expectLoaded);
        return testing::internal::GetCapturedStdout();
    }
    std::string folder;
    SoundCatalogue catalogue;
};

// Each bad entry is loaded beside a good one, which shows that an error costs the file just that
// entry and that Load still returns true.
TEST_F(CatalogueFixture, BadEntriesAreNamedAndLeftOut) {
    struct Case {
        const char* entry;
        const char* problem;
    };
    // Each problem is the start of the message expected after the entry's name, not necessarily
    // the whole of it.
    const Case cases[] = {
        {R"({"Is3D": false, "IsLooping": false, "Path": ["@"]})", "\"Volume\" is missing"},
        {R"({"Is3D": false, "IsLooping": false, "Path": [], "Volume": 1})", "\"Path\" is empty"},
        {R"({"Is3D": false, "IsLooping": false, "Path": [""], "Volume": 1})", "\"Path\" holds"},
        {R"({"Is3D": false, "IsLooping": false, "Path": "@", "Volume": 1})", "\"Path\" is not an array"},
        {R"({"Is3D": "yes", "IsLooping": false, "Path": ["@"], "Volume": 1})", "\"Is3D\" is not true or false"},
        {R"({"Is3D": false, "Path": ["@"], "Volume": 1})", "\"IsLooping\" is missing"},
        {R"({"Is3D": false, "IsLooping": false, "Path": ["@"], "Volume": "loud"})", "\"Volume\" is not a number"},
        {R"({"Type": 1.5, "Is3D": false, "IsLooping": false, "Path": ["@"], "Volume": 1})", "\"Type\" is not an integer"},
        {R"({"Is3D": false, "IsLooping": false, "Path": ["@"], "Volume": 1, "DSPEffects": [[1, [[2]]]]})", "\"DSPEffects\" holds a range that is not [min, max]"},
        {R"({"Is3D": false, "IsLooping": false, "Path": ["@"], "Volume": 1, "DSPEffects": [1]})", "\"DSPEffects\" holds an effect that is not"},
        {R"([1, 2])", "is not an object"},
    };
    for (const Case& c : cases) {
        // The same catalogue serves every round. Without clearing it, a "Good" left from the round
        // before could hide a failure to read this one.
        catalogue.entries.clear();
        catalogue.names.clear();
        // The entry is spliced in as raw JSON, so it need not be an object: the last case gives
        // {"Bad": [1, 2], "Good": {...}}.
        std::string out = Load(std::string(R"({"Bad": )") + c.entry +
                               R"(, "Good": {"Is3D": true, "IsLooping": false, "Path": ["@"], "Volume": 0.5}})");
        EXPECT_NE(out.find("sound \"Bad\": " + std::string(c.problem)), std::string::npos) << c.entry << "\n" << out;
        EXPECT_EQ(catalogue.Find("Bad"), nullptr) << c.entry;
        ASSERT_NE(catalogue.Find("Good"), nullptr) << c.entry;
        // Find and names are checked separately, because a rejected entry must be absent from
        // both.
        EXPECT_EQ(catalogue.names, std::vector<std::string>{"Good"});
    }
}

TEST_F(CatalogueFixture, AGoodEntryReadsEveryKey) {
    // "B" stands first in the text, yet names is expected as A, B: the list comes out in name
    // order, not file order. Entry B leaves out "Type" and "DSPEffects" to show that both are
    // optional.
    std::string out = Load(R"({"B": {"Is3D": false, "IsLooping": true, "Path": ["@"], "Volume": 0.25},
        "A": {"Type": 1, "Is3D": true, "IsLooping": false, "Path": ["@", "@"], "Volume": 2,
              "DSPEffects": [[2, [[0.1, 0.3], [1, 1]]], [4, []]]}})");
    EXPECT_EQ(out, "");
    EXPECT_EQ(catalogue.names, (std::vector<std::string>{"A", "B"}));
    const SoundEntry* a = catalogue.Find("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->type, 1);
    EXPECT_TRUE(a->is3D);
    EXPECT_FALSE(a->isLooping);
    EXPECT_EQ(a->paths.size(), 2u);
    EXPECT_FLOAT_EQ(a->volume, 2.0f);
    // Fatal, because the lines below index into effects and a short vector would be read out of
    // bounds.
    ASSERT_EQ(a->effects.size(), 2u);
    EXPECT_EQ(a->effects[0].type, 2);
    ASSERT_EQ(a->effects[0].ranges.size(), 2u);
    EXPECT_FLOAT_EQ(a->effects[0].ranges[0].max, 0.3f);
    // The effect [4, []] has a type and no ranges, which is accepted and not reported.
    EXPECT_TRUE(a->effects[1].ranges.empty());
    EXPECT_EQ(catalogue.Find("B")->type, 0);
    // The two entries mention tone.wav three times in all, and the device holds one sound for it.
    EXPECT_EQ(catalogue.Device().LoadedSounds().size(), 1u) << "a shared file is loaded once";
}

TEST_F(CatalogueFixture, UnreadableFilesLeaveTheCatalogueEmpty) {
    std::string out;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(catalogue.Load()) << "no file";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "a missing file is not reported";
    // In turn: JSON cut off in the middle of a value, valid JSON whose root is an array, and an
    // empty file. Unlike a missing file, each must be reported with the catalogue's path.
    for (const char* text : {R"({"A": {"Is3D": fal)", "[]", ""}) {
        out = Load(text, false);
        EXPECT_NE(out.find(catalogue.path), std::string::npos) << text;
        EXPECT_TRUE(catalogue.names.empty());
    }
}

// The catalogue the game ships: every entry reads, every file it names decodes,
// and every name the game plays is in it.
TEST(ShippedCatalogue, HasEverySoundTheGamePlays) {
    // The path is left at its default here, so the test depends on the working directory, as the
    // message on the load check says.
    SoundCatalogue catalogue;
    catalogue.SetDevice(std::make_unique<SoundDevice>(CreateAlSoundBackend()));
    testing::internal::CaptureStdout();
    bool loaded = catalogue.Load();
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(loaded) << "run in the game folder";
    EXPECT_EQ(out, "") << "nothing skipped, nothing failed to decode";
    struct Name {
        const char* name;
        bool music;
    };
    const Name names[] = {
        {"PlayerJump", false}, {"PlayerLand", false}, {"Footstep", false}, {"BoxLand", false},
        {"PushBox", false}, {"CloneSpawn", false}, {"DespawnClone", false}, {"RetrieveClone", false},
        {"SwapComplete", false}, {"SwapFail", false}, {"ShootFail", false}, {"CloneWallSound", false},
        {"PlayerAiming", false}, {"ProjectShot", false}, {"TransferShot", false}, {"DoorMove", false},
        {"WallStop", false}, {"ButtonPress", false}, {"ButtonLetGo", false}, {"WaterSplash", false},
        {"ShortTwitch", false}, {"Fusion", false}, {"GetGauntlet", false}, {"KestrowLogo", false},
        {"uiPress", false}, {"uiHighlight", false}, {"uiPageForward", false}, {"uiPageBackward", false},
        {"NewGame", false}, {"MenuTheme", true}, {"LevelTrack1", true}, {"LevelTrack2", true},
        {"CaveTrack1", true}, {"NightJungle", true},
    };
    for (const Name& n : names) {
        const SoundEntry* entry = catalogue.Find(n.name);
        ASSERT_NE(entry, nullptr) << n.name;
        // Comparing the two truth values checks both directions: a song must be of type kMusic,
        // and an effect must not be.
        EXPECT_EQ(entry->type == SoundCatalogue::kMusic, n.music) << n.name;
        if (n.music) {
            EXPECT_TRUE(entry->isLooping) << n.name;
        }
    }
}

} // namespace
