// A replayed timed run through two fixture rooms: what it unlocks, once, and
// the telemetry report it writes, checked against what the replay did frame by
// frame. The gauntlet and the ending are posted here as their sequences will.
#include "core/Engine.h"
#include "ecs/Message.h"
#include "ecs/MessageSystem.h"
#include "ecs/TransformManager.h"
#include "ecs/World.h"
#include "gameplay/Achievements.h"
#include "gameplay/PlayerSystem.h"
#include "platform/UserFolder.h"
#include "scenes/ReplayRun.h"
#include "support/FileText.h"
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <rapidjson/document.h>

namespace {
namespace fs = std::filesystem;
using A = EAchievements;

const std::string Fixture = std::string(VARNHOLD_SOURCE_DIR) + "/tests/gameplay/fixtures/TimedRun.replay";
constexpr uint64_t GauntletFrame = 100;

std::vector<std::string> Reports(const std::string& userFolder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(userFolder))
        if (entry.path().filename().string().rfind("Player_Report_", 0) == 0)
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// What a run did, as seen after every frame.
struct RunSeen {
    ReplayOutcome outcome;
    std::vector<int> unlocked;           // at the end
    std::vector<Vec2> player;            // after frames 2 on: the first frame has no level yet
    std::vector<Vec2> clone;             // likewise, while the clone is out
};

// `sequences`: the gauntlet is taken at GauntletFrame and the ending finishes
// two frames before the end.
RunSeen Play(const Replay& replay, const std::string& home, bool sequences = true) {
    RunSeen run;
    uint64_t last = replay.FrameCount();
    ReplayPlayOptions options;
    options.home = home;
    options.afterFrame = [&](uint64_t frame) {
        Engine& engine = GetEngine();
        if (sequences && frame == GauntletFrame)
            engine.messageSystem->Post(Message(MsgGauntletTaken));
        if (sequences && frame == last - 2)
            engine.messageSystem->Post(Message(MsgEndingDone, 0));
        if (frame == last)
            run.unlocked = engine.achievements->Unlocked();
        PlayerSystem& players = *engine.player;
        TransformManager& transforms = *engine.world->Transforms(0);
        if (frame < 2)
            return;
        run.player.push_back(transforms.Find(players.m_player)->position);
        if (players.m_cloneActive)
            run.clone.push_back(transforms.Find(players.m_clone)->position);
    };
    std::string error;
    EXPECT_TRUE(PlayReplay(replay, options, run.outcome, error)) << error;
    return run;
}

// Every level's positions of one kind, in the report's order, one after another.
std::vector<Vec2> Positions(const rapidjson::Document& report, const char* key) {
    std::vector<Vec2> all;
    for (auto level = report.MemberBegin(); level != report.MemberEnd(); ++level)
        for (const auto& p : level->value[key].GetArray())
            all.push_back({static_cast<float>(p[0].GetDouble()), static_cast<float>(p[1].GetDouble())});
    return all;
}

class TimedRunReplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(ReadReplayFile(Fixture, replay, error)) << error;
    }
    void TearDown() override { fs::remove_all(home); }
    Replay replay;
    std::string home = MakeTempFolder("timed-run");
    std::string user = home + "Documents/Kestrow/Varnhold/";
};

TEST_F(TimedRunReplayTest, UnlocksWhatItEarnedOnceAndReportsWhatItDid) {
    RunSeen first = Play(replay, home);
    for (const std::string& line : first.outcome.unmet)
        ADD_FAILURE() << line;
    std::vector<int> expected;
    for (A a : {A::ACH_PICKUP_GAUNTLET, A::ACH_WIN, A::ACH_WIN_PROJECT_LESS_24, A::ACH_WIN_SWAP_LESS_10,
                A::ACH_WIN_TIME_LESS_6, A::ACH_WIN_TIME_LESS_12, A::ACH_WIN_NOTOUCH})
        expected.push_back(static_cast<int>(a));
    EXPECT_EQ(first.unlocked, expected);
    std::string store = ReadFileText(user + "Achievements.json");
    EXPECT_NE(store.find("\"EAchievements::ACH_WIN_TIME_LESS_6\": true"), std::string::npos) << store;
    EXPECT_NE(store.find("\"EAchievements::ACH_REMOVE_GAUNTLET\": false"), std::string::npos) << store;

    // One report, numbered by what the folder held: the settings and the achievements.
    ASSERT_EQ(Reports(user), std::vector<std::string>{"Player_Report_2.json"});
    std::string text = ReadFileText(user + "Player_Report_2.json");
    rapidjson::Document report;
    report.Parse(text.c_str());
    ASSERT_TRUE(report.IsObject()) << text;
    EXPECT_NE(text.find("\n    \"Level 01\": {\n        \"PlayerDeaths\": 0,\n"), std::string::npos)
        << "pretty, four spaces a level";
    ASSERT_EQ(report.MemberCount(), 2u);
    const auto& one = report["Level 01"];
    const auto& two = report["Level 02"];
    EXPECT_EQ(report.MemberBegin()->name.GetString(), std::string("Level 01")) << "in the order played";
    EXPECT_EQ(one["PlayerJumps"].GetUint(), 2u);
    EXPECT_EQ(one["PlayerProjections"].GetUint(), 1u);
    EXPECT_EQ(one["PlayerSwaps"].GetUint(), 1u);
    EXPECT_EQ(one["PlayerDeaths"].GetUint(), 0u);
    EXPECT_EQ(one["DeathPos"].Size(), 0u);
    // From its start (its level-loaded message, frame 2) to the shortcut's
    // transition, told the frame after the room changed, at 1/50 s a frame.
    EXPECT_NEAR(one["PlayerLevelTime"].GetDouble(), (double(first.outcome.reachedAt) - 1) * 0.02, 1e-9);
    EXPECT_EQ(two["PlayerJumps"].GetUint(), 1u);
    EXPECT_EQ(two["PlayerProjections"].GetUint(), 0u);
    EXPECT_EQ(two["PlayerLevelTime"].GetDouble(), 0.0) << "never left";
    EXPECT_GT(two["PlayerPos"].Size(), 0u);
    // Frames of 1/50 s are longer than the 1/60 s sampling rate: every frame is a sample.
    EXPECT_EQ(Positions(report, "PlayerPos"), first.player);
    EXPECT_EQ(Positions(report, "ClonePos"), first.clone);
    EXPECT_GT(first.clone.size(), 100u) << "the clone was out for a while";

    // Again in the same folder: nothing unlocks twice, and the report is a new file.
    RunSeen second = Play(replay, home);
    EXPECT_TRUE(second.outcome.Met());
    EXPECT_TRUE(second.unlocked.empty());
    EXPECT_EQ(ReadFileText(user + "Achievements.json"), store);
    EXPECT_EQ(Reports(user), (std::vector<std::string>{"Player_Report_2.json", "Player_Report_3.json"}));
    EXPECT_EQ(ReadFileText(user + "Player_Report_2.json"), text);
}

TEST_F(TimedRunReplayTest, WithTelemetryOffNothingIsWritten) {
    replay.telemetric = false;
    replay.segments.resize(4);
    Play(replay, home, false);
    EXPECT_TRUE(Reports(user).empty());
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(user))
        files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"Settings.json"});
}

} // namespace
