// The telemetry system's bookkeeping in the running game (a level played
// again, a level's time, deaths, the sampling rate), switched off, and the
// report's file: its form and a number that is never one already taken.
#include "core/Engine.h"
#include "ecs/Message.h"
#include "ecs/MessageSystem.h"
#include "ecs/TransformManager.h"
#include "ecs/World.h"
#include "gameplay/PlayerSystem.h"
#include "gameplay/TelemetricsSystem.h"
#include "scenes/GameSceneManager.h"
#include "settings/SettingsLoader.h"
#include "support/EngineDriver.h"
#include "support/FileText.h"
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {
namespace fs = std::filesystem;

TelemetricMessage Event(int32_t kind) {
    TelemetricMessage m;
    m.kind = kind;
    return m;
}

// The game in "Level 01", and a telemetry system of the test's own fed by hand.
struct Session {
    Session() {
        EXPECT_TRUE(StartGameplayIn("Level 01"));
        driver.Step(3);
        telemetry.enabled = true;
    }
    Vec2 PlayerAt() const {
        return GetEngine().world->Transforms(0)->Find(GetEngine().player->m_player)->position;
    }
    EngineDriver driver;
    TelemetricsSystem telemetry;
};

TEST(TelemetryTest, ALevelPlayedAgainKeepsItsLastAttempt) {
    Session s;
    TelemetricsSystem& t = s.telemetry;
    t.Receive(Message(MsgSceneStarted));
    t.Receive(Message(MsgLevelLoaded));
    EXPECT_EQ(t.currentLevel, "Level 01");
    for (int i = 0; i < 5; ++i)
        t.Receive(Event(0));
    t.Receive(Event(2));
    t.Receive(Event(3));
    t.Receive(Event(3)); // a transfer that missed the clone counts all the same
    t.Receive(Event(7)); // not a kind
    const LevelTelemetry* level = t.Find("Level 01");
    ASSERT_TRUE(level);
    EXPECT_EQ(level->jumps, 5u);
    EXPECT_EQ(level->projections, 1u);
    EXPECT_EQ(level->swaps, 2u);
    // A death: where the player was.
    t.Receive(Event(1));
    EXPECT_EQ(level->deaths, 1u);
    EXPECT_EQ(level->deathPositions, std::vector<Vec2>{s.PlayerAt()});

    // A scene start does not reset it; the level loading again does.
    t.Receive(Message(MsgSceneStarted));
    EXPECT_EQ(t.Find("Level 01")->jumps, 5u);
    t.Receive(Message(MsgLevelLoaded));
    t.Receive(Event(0));
    t.Receive(Event(0));
    level = t.Find("Level 01");
    EXPECT_EQ(level->jumps, 2u);
    EXPECT_EQ(level->projections + level->swaps + level->deaths, 0u);
    EXPECT_TRUE(level->deathPositions.empty());
    EXPECT_EQ(t.levels.size(), 1u);
}

TEST(TelemetryTest, ALevelsTimeRunsFromItsStartToItsTransition) {
    Session s;
    TelemetricsSystem& t = s.telemetry;
    t.Receive(Message(MsgLevelLoaded));
    // Wall time, whatever the frames did meanwhile (a pause counts).
    s.driver.clock.now += 42500000;
    testing::internal::CaptureStdout();
    t.Receive(RoomTransitMessage());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "42.5\n");
    EXPECT_DOUBLE_EQ(t.Find("Level 01")->levelTime, 42.5);

    ASSERT_TRUE(JumpToRoom("Level 02"));
    s.driver.Step(2);
    t.Receive(Message(MsgLevelLoaded));
    EXPECT_EQ(t.Find("Level 02")->levelTime, 0.0) << "never left";
    EXPECT_DOUBLE_EQ(t.Find("Level 01")->levelTime, 42.5);
}

TEST(TelemetryTest, SamplesAreTakenEveryRateSeconds) {
    Session s;
    TelemetricsSystem& t = s.telemetry;
    t.Receive(Message(MsgLevelLoaded));
    struct Case {
        float rate;
        int frames, samples;
    };
    // Frames of exactly 1/60 s: at the shipped 1/60 every frame is a sample; at
    // 0.1 s the sum of six frames reaches the rate (in single precision).
    for (Case c : {Case{1.0f / 60.0f, 12, 12}, Case{0.1f, 12, 2}, Case{0.1f, 5, 0}}) {
        t.Receive(Message(MsgLevelLoaded));
        t.rate = c.rate;
        t.accumulator = 0;
        for (int i = 0; i < c.frames; ++i)
            t.Update(1.0f / 60.0f);
        const LevelTelemetry* level = t.Find("Level 01");
        EXPECT_EQ(level->playerPositions.size(), size_t(c.samples)) << c.rate << " over " << c.frames;
        if (c.samples) {
            EXPECT_EQ(level->playerPositions.back(), s.PlayerAt());
        }
        EXPECT_TRUE(level->clonePositions.empty()) << "the clone is not out";
    }
    t.enabled = false;
    t.Update(1.0f);
    EXPECT_EQ(t.Find("Level 01")->playerPositions.size(), 0u);
}

TEST(TelemetryTest, SwitchedOffItListensToNothingAndWritesNothing) {
    std::string user;
    {
        EngineDriver driver;
        Engine& engine = GetEngine();
        auto* telemetry = static_cast<TelemetricsSystem*>(engine.GetFrameSystem(BitTelemetricsSystem));
        ASSERT_EQ(telemetry->GetName(), "Test");
        EXPECT_FALSE(telemetry->enabled);
        const auto& listeners = engine.messageSystem->listeners;
        EXPECT_EQ(std::find(listeners.begin(), listeners.end(), telemetry), listeners.end());
        ASSERT_TRUE(StartGameplayIn("Level 01"));
        driver.Step(30);
        EXPECT_TRUE(telemetry->levels.empty());
        user = engine.settings ? engine.settings->GetUserFolder() : "";
    }
    for (const auto& entry : fs::directory_iterator(user))
        EXPECT_EQ(entry.path().filename().string().rfind("Player_Report_", 0), std::string::npos) << entry.path();
}

class ReportFileTest : public ::testing::Test {
protected:
    void TearDown() override { fs::remove_all(folder); }
    std::string folder = MakeTempFolder("reports");
};

TEST_F(ReportFileTest, TheNumberIsTheFolderCountAndNeverOneTaken) {
    TelemetricsSystem t;
    std::ofstream(folder + "Settings.json") << "{}";
    EXPECT_EQ(t.WriteReport(folder), folder + "Player_Report_1.json");
    EXPECT_EQ(t.WriteReport(folder), folder + "Player_Report_2.json");
    // A report removed leaves the count on a number that is taken: the next one is free.
    fs::remove(folder + "Player_Report_1.json");
    std::ofstream(folder + "Player_Report_2.json") << "earlier";
    EXPECT_EQ(t.WriteReport(folder), folder + "Player_Report_3.json");
    EXPECT_EQ(ReadFileText(folder + "Player_Report_2.json"), "earlier");
    // An empty run still writes its (empty) report.
    EXPECT_EQ(ReadFileText(folder + "Player_Report_3.json"), "{}");
}

TEST_F(ReportFileTest, TheReportHasEveryMemberInOrder) {
    TelemetricsSystem t;
    LevelTelemetry& r = t.Record("Level 07");
    r.jumps = 3;
    r.deaths = 1;
    r.projections = 2;
    r.swaps = 4;
    r.levelTime = 12.25;
    r.playerPositions = {{1.5f, -2}};
    r.deathPositions = {{0.1f, 3}};
    t.Record("Level 08");
    EXPECT_EQ(t.ReportText(), R"({
    "Level 07": {
        "PlayerDeaths": 1,
        "PlayerJumps": 3,
        "PlayerProjections": 2,
        "PlayerLevelTime": 12.25,
        "PlayerSwaps": 4,
        "PlayerPos": [
            [
                1.5,
                -2.0
            ]
        ],
        "ClonePos": [],
        "DeathPos": [
            [
                0.10000000149011612,
                3.0
            ]
        ]
    },
    "Level 08": {
        "PlayerDeaths": 0,
        "PlayerJumps": 0,
        "PlayerProjections": 0,
        "PlayerLevelTime": 0.0,
        "PlayerSwaps": 0,
        "PlayerPos": [],
        "ClonePos": [],
        "DeathPos": []
    }
})");
    // A folder that cannot take it: one line, nothing written.
    testing::internal::CaptureStdout();
    EXPECT_EQ(t.WriteReport(folder + "gone/"), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Telemetry: cannot write " + folder + "gone/Player_Report_1.json\n");
}

} // namespace
