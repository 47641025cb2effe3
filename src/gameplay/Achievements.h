#pragma once
// The game's eleven achievements and the play that unlocks them, kept through
// the achievements store client (platform/store). Built with the start-up
// systems, before the window: construction picks the store for this run and
// asks it for the account's state. Frame system 19.
//
//   Receive   2 a scene started: a timed run begins when it is the gameplay
//             scene at "Level 01", and ends with the next scene start that is not
//             14 telemetry: clones made (this run) and swaps (since start-up)
//             26 / 27 the gauntlet taken / returned
//             29 the ending finished (entity = corruption): the endings and,
//                in a timed run, its time, clones, swaps and the clone's touch
//             1 (collision detection's subject) the clone walked into the
//                player: no "Phobia" for this run
//   Update    the store's answers; the toasts
//   Draw      the toast of a new unlock, over the finished frame
//
// Unlocks are keyed by the identifier string ("EAchievements::ACH_WIN") both
// when they are read from the account and when they are set, so an unlock
// reads back as held after a restart.
#include "core/ISystem.h"
#include "ecs/Observer.h"
#include "gameplay/AchievementToasts.h"
#include "platform/store/AchievementStore.h"
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum class EAchievements : int32_t {
    ACH_PICKUP_GAUNTLET = 0,
    ACH_REMOVE_GAUNTLET = 1,
    ACH_WIN = 2,
    ACH_WIN_TIME_LESS_12 = 3,
    ACH_WIN_TIME_LESS_6 = 4,
    ACH_WIN_NOTOUCH = 5,
    ACH_WIN_PROJECT_LESS_24 = 6,
    ACH_WIN_SWAP_LESS_10 = 7,
    ACH_TRUE_END = 8,
    ACH_CORRUPTED = 9,
    ACH_ALL = 10,
};

struct AchievementEntry {
    EAchievements index;
    const char* identifier;  // the enumerator's qualified name: the key in the store
    const char* displayName; // at most 127 characters
    std::string description; // at most 255 characters; empty until the store supplies it
    bool achieved = false;
};

class Achievements : public ISystem, public Listener, public AchievementStoreListener {
public:
    static constexpr int Count = 11;
    // The limits of the timed run's achievements (inclusive).
    static constexpr double SpeedSeconds = 720, SpeedRunnerSeconds = 360;
    static constexpr int32_t MaxClones = 24, MaxSwaps = 10;
    static constexpr uint32_t CorruptedStage = 4; // "? I ma ohW" from this stage on

    Achievements();
    ~Achievements() override;
    bool Init() override;
    void Update(float dt) override;
    void Draw() override;
    void Receive(const Message& message) override;
    void OnUserStatsReceived(uint64_t gameId, int32_t result) override;

    // Unlocks entry i; the store's answer, false when nothing was kept.
    bool Unlock(int i);
    bool Unlock(EAchievements a) { return Unlock(static_cast<int>(a)); }
    // Another store in place of this run's, started as construction starts one
    // (tests give each case a fresh account).
    void UseStore(std::unique_ptr<AchievementStore> store);
    // What each achievement is for, as the store is configured with it.
    static std::vector<AchievementDefinition> Definitions();

    const AchievementEntry& Entry(EAchievements a) const { return table[static_cast<size_t>(a)]; }
    // Achievements newly unlocked since the store started, in the order they were.
    const std::vector<int>& Unlocked() const { return m_unlocked; }
    const AchievementToasts& toasts() const { return m_toasts; }
    bool StoreAvailable() const { return m_linked; }
    bool StatsReceived() const { return m_statsReceived; }

    bool timedRun = false; // the run started at "Level 01" in the gameplay scene
    int32_t clones = 0;    // made since the timed run started
    int32_t swaps = 0;     // transfer shots landed since start-up, not reset per run
    int64_t runStart = 0;  // nanoseconds on the run clock when the timed run started
    bool touched = false;  // the clone walked into the player during the timed run
    bool allUnlocked = false; // "Doer Ever" has been asked for
    std::array<AchievementEntry, Count> table;

private:
    void OnSceneStarted();
    void OnEnding(uint32_t corruption);
    void Start(std::unique_ptr<AchievementStore> store);
    void Stop();

    std::unique_ptr<AchievementStore> m_store; // always one; the unavailable one when there is none
    bool m_linked = false;        // the store started: unlocks go to it
    bool m_statsReceived = false; // the account's state has come
    uint64_t m_appId = 0;
    std::vector<int> m_unlocked;
    AchievementToasts m_toasts;
};
