// Achievements in the running game: the endings and the timed run's limits,
// an achievement already held, the one for all the others, the clone's touch
// and a run without a store. The gauntlet and ending sequences post 26, 27 and
// 29; where they are not in the game yet, the tests post them as they would.
#include "content/LevelLoader.h"
#include "core/Engine.h"
#include "ecs/Message.h"
#include "ecs/MessageSystem.h"
#include "gameplay/Achievements.h"
#include "physics/CollisionDetection.h"
#include "platform/FixedClock.h"
#include "scenes/GameSceneManager.h"
#include "support/EngineDriver.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {
namespace fs = std::filesystem;

using A = EAchievements;
constexpr uint64_t FrameTicks = FixedClock::TicksPerSecond / 60; // what one Step advances the clock by, truncated

// The real game, headless, in the gameplay scene.
class Game {
public:
    Game() : a(*GetEngine().achievements) {
        EXPECT_TRUE(StartGameplayIn("Level 01"));
        driver.Step(2);
    }
    ~Game() { fs::remove_all(m_accounts); }

    // A fresh account for the next case, read in by the next frame.
    void FreshAccount(const std::string& holding = "") {
        std::string folder = m_accounts + std::to_string(++m_cases) + "/";
        fs::create_directories(folder);
        if (!holding.empty())
            std::ofstream(folder + "Achievements.json") << holding;
        a.UseStore(CreateAchievementStore(folder, Achievements::Definitions()));
        driver.Step();
        EXPECT_TRUE(a.StatsReceived());
    }
    // The gameplay scene has started `level`, as its start tells the systems.
    void SceneStarts(const std::string& level) {
        Engine& engine = GetEngine();
        if (engine.levelLoader->currentLevel != level) {
            EXPECT_TRUE(JumpToRoom(level));
            driver.StepUntil([&] { return engine.levelLoader->currentLevel == level; }, 5);
        }
        Post(Message(MsgSceneStarted));
        driver.Step();
        m_runStart = driver.clock.now;
    }
    void Telemetry(int32_t kind, int times) {
        TelemetricMessage m;
        m.kind = kind;
        for (int i = 0; i < times; ++i)
            Post(m);
    }
    // The clone walks into the player, as detection tells its observers.
    void CloneTouchesPlayer() {
        PlayerCollision contact;
        contact.id = MsgPlayerContact;
        PlayerCollision::CopyName(contact.nameA, "Clone");
        PlayerCollision::CopyName(contact.nameB, "Player");
        GetEngine().collisionDetection->Notify(contact);
    }
    // The ending finishes `seconds` after the run started (on the run clock).
    void EndingAfter(double seconds, uint32_t corruption) {
        Post(Message(MsgEndingDone, corruption));
        // The frame that delivers it advances the clock by one step first.
        driver.clock.now = m_runStart + static_cast<uint64_t>(seconds * FixedClock::TicksPerSecond) - FrameTicks;
        GetEngine().timer->ResetCounter(); // no giant frame for the systems
        driver.Step();
    }
    template <typename T>
    void Post(const T& m) { GetEngine().messageSystem->Post(m); }

    EngineDriver driver;
    Achievements& a;

private:
    std::string m_accounts = MakeTempFolder("accounts");
    int m_cases = 0;
    uint64_t m_runStart = 0;
};

std::vector<int> Indices(std::initializer_list<A> list) {
    std::vector<int> out;
    for (A x : list)
        out.push_back(static_cast<int>(x));
    return out;
}

struct EndingCase {
    const char* name;
    const char* level; // where the run started
    double seconds;
    int clones, swaps;
    bool touched;
    uint32_t corruption;
    std::vector<int> unlocked; // in order
};

TEST(AchievementsTest, TheEndingUnlocksWhatTheRunEarned) {
    const EndingCase cases[] = {
        {"speed_with_24_clones_and_11_swaps", "Level 01", 700, 24, 11, false, 0,
         Indices({A::ACH_WIN, A::ACH_WIN_PROJECT_LESS_24, A::ACH_WIN_TIME_LESS_12, A::ACH_WIN_NOTOUCH})},
        {"25_clones", "Level 01", 700, 25, 11, false, 0,
         Indices({A::ACH_WIN, A::ACH_WIN_TIME_LESS_12, A::ACH_WIN_NOTOUCH})},
        {"exactly_6_minutes_and_10_swaps", "Level 01", 360, 0, 10, false, 0,
         Indices({A::ACH_WIN, A::ACH_WIN_PROJECT_LESS_24, A::ACH_WIN_SWAP_LESS_10, A::ACH_WIN_TIME_LESS_6,
                  A::ACH_WIN_TIME_LESS_12, A::ACH_WIN_NOTOUCH})},
        {"exactly_12_minutes", "Level 01", 720, 0, 0, false, 0,
         Indices({A::ACH_WIN, A::ACH_WIN_PROJECT_LESS_24, A::ACH_WIN_SWAP_LESS_10, A::ACH_WIN_TIME_LESS_12,
                  A::ACH_WIN_NOTOUCH})},
        {"a_second_too_slow_and_touched", "Level 01", 721, 0, 0, true, 0,
         Indices({A::ACH_WIN, A::ACH_WIN_PROJECT_LESS_24, A::ACH_WIN_SWAP_LESS_10})},
        {"continued_from_a_later_room", "Level 02", 10, 0, 0, false, 0, Indices({A::ACH_WIN})},
        {"corruption_4", "Level 02", 10, 0, 0, false, 4, Indices({A::ACH_TRUE_END, A::ACH_CORRUPTED, A::ACH_WIN})},
        {"corruption_1", "Level 02", 10, 0, 0, false, 1, Indices({A::ACH_TRUE_END, A::ACH_WIN})},
        {"corruption_4_in_a_timed_run", "Level 01", 100, 0, 0, false, 4,
         Indices({A::ACH_TRUE_END, A::ACH_CORRUPTED, A::ACH_WIN, A::ACH_WIN_PROJECT_LESS_24, A::ACH_WIN_SWAP_LESS_10,
                  A::ACH_WIN_TIME_LESS_6, A::ACH_WIN_TIME_LESS_12, A::ACH_WIN_NOTOUCH})},
    };
    Game game;
    for (const EndingCase& c : cases) {
        SCOPED_TRACE(c.name);
        game.FreshAccount();
        game.a.swaps = 0; // as in a fresh process: swaps are counted from start-up
        game.SceneStarts(c.level);
        EXPECT_EQ(game.a.timedRun, std::string(c.level) == "Level 01");
        game.Telemetry(2, c.clones);
        game.Telemetry(3, c.swaps);
        game.Telemetry(0, 3); // jumps count for nothing here
        if (c.touched)
            game.CloneTouchesPlayer();
        game.EndingAfter(c.seconds, c.corruption);
        EXPECT_EQ(game.a.clones, c.clones);
        EXPECT_EQ(game.a.Unlocked(), c.unlocked);
    }
}

TEST(AchievementsTest, SwapsOfAnAbandonedRunStillCount) {
    Game game;
    game.FreshAccount();
    game.SceneStarts("Level 01");
    game.Telemetry(2, 30);
    game.Telemetry(3, 6);
    game.SceneStarts("Level 02"); // back to the menu, or on from a later room: not timed
    EXPECT_FALSE(game.a.timedRun);
    game.SceneStarts("Level 01"); // a new timed run: its clones start from 0, its swaps do not
    EXPECT_TRUE(game.a.timedRun);
    EXPECT_EQ(game.a.clones, 0);
    game.Telemetry(3, 5);
    game.EndingAfter(60, 0);
    EXPECT_EQ(game.a.swaps, 11);
    EXPECT_EQ(game.a.Unlocked(), Indices({A::ACH_WIN, A::ACH_WIN_PROJECT_LESS_24, A::ACH_WIN_TIME_LESS_6,
                                          A::ACH_WIN_TIME_LESS_12, A::ACH_WIN_NOTOUCH}));
}

TEST(AchievementsTest, HeldAchievementsAreNotUnlockedAgainAndTheLastOneComesOnce) {
    Game game;
    // Winner is held from an earlier run: the ending unlocks only what is new.
    game.FreshAccount(R"({"EAchievements::ACH_WIN": true})");
    EXPECT_TRUE(game.a.Entry(A::ACH_WIN).achieved);
    EXPECT_EQ(game.a.Entry(A::ACH_WIN).description, "Reach the end of the ruins.");
    game.SceneStarts("Level 02");
    game.EndingAfter(10, 0);
    EXPECT_TRUE(game.a.Unlocked().empty());

    // Everything else, and then "Doer Ever" with the tenth, once.
    game.FreshAccount();
    game.SceneStarts("Level 01");
    game.Post(Message(MsgGauntletTaken));
    game.Post(Message(MsgGauntletReturned));
    game.EndingAfter(100, 4);
    std::vector<int> all = Indices({A::ACH_PICKUP_GAUNTLET, A::ACH_REMOVE_GAUNTLET, A::ACH_TRUE_END, A::ACH_CORRUPTED,
                                    A::ACH_WIN, A::ACH_WIN_PROJECT_LESS_24, A::ACH_WIN_SWAP_LESS_10,
                                    A::ACH_WIN_TIME_LESS_6, A::ACH_WIN_TIME_LESS_12, A::ACH_WIN_NOTOUCH, A::ACH_ALL});
    EXPECT_EQ(game.a.Unlocked(), all);
    game.Post(Message(MsgGauntletTaken));
    game.SceneStarts("Level 01");
    game.EndingAfter(50, 4);
    EXPECT_EQ(game.a.Unlocked(), all) << "nothing twice";
}

TEST(AchievementsTest, WithoutAStoreTheGameSaysSoOnceAndPlaysOn) {
    Game game;
    testing::internal::CaptureStdout();
    game.a.UseStore(CreateAchievementStore("", Achievements::Definitions()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to init steam API\n");
    EXPECT_FALSE(game.a.StoreAvailable());
    game.SceneStarts("Level 01");
    game.Post(Message(MsgGauntletTaken));
    game.EndingAfter(30, 2);
    EXPECT_FALSE(game.a.Unlock(A::ACH_WIN));
    EXPECT_TRUE(game.a.Unlocked().empty());
    EXPECT_FALSE(game.a.Entry(A::ACH_WIN).achieved) << "nothing is recorded, not even here";
    EXPECT_FALSE(game.a.toasts().Showing());
    EXPECT_TRUE(game.driver.Step(30));
    EXPECT_EQ(GetEngine().levelLoader->currentLevel, "Level 01");
}

} // namespace
