/*
 * Turns game messages into achievement unlocks and passes them to the store. Start links a store
 * and asks for the account's state, which arrives in OnUserStatsReceived; until then Unlock marks
 * entries here but sends nothing. Receive counts what happens during play, and OnEnding judges
 * those counts against the limits. A new unlock that the store accepts is also listed and queued
 * as a toast.
 */
#include "gameplay/Achievements.h"
#include "content/LevelLoader.h"
#include "core/Engine.h"
#include "core/Scene.h"
#include "ecs/Message.h"
#include "ecs/MessageSystem.h"
#include "gameplay/RunClock.h"
#include "physics/CollisionDetection.h"
#include "platform/UserFolder.h"
#include "settings/SettingsLoader.h"
#include <cstdio>
#include <cstring>

namespace {
struct Row {
    EAchievements index;
    const char* identifier;
    const char* name;
    const char* description; // as the store is configured with it
};

// Row order must follow the enumerator values, because Unlock and Entry use the value as an index
// into the table copied from these rows. A missing row would leave null strings at the end.
constexpr Row Rows[Achievements::Count] = {
    {EAchievements::ACH_PICKUP_GAUNTLET, "EAchievements::ACH_PICKUP_GAUNTLET", "Pick Up Gauntlet",
     "Take the gauntlet from its pedestal."},
    {EAchievements::ACH_REMOVE_GAUNTLET, "EAchievements::ACH_REMOVE_GAUNTLET", "Remove The Gauntlet",
     "Put the gauntlet back where you found it."},
    {EAchievements::ACH_WIN, "EAchievements::ACH_WIN", "Winner", "Reach the end of the ruins."},
    {EAchievements::ACH_WIN_TIME_LESS_12, "EAchievements::ACH_WIN_TIME_LESS_12", "Speed",
     "Finish a run from the first room within 12 minutes."},
    {EAchievements::ACH_WIN_TIME_LESS_6, "EAchievements::ACH_WIN_TIME_LESS_6", "Speed Runner",
     "Finish a run from the first room within 6 minutes."},
    {EAchievements::ACH_WIN_NOTOUCH, "EAchievements::ACH_WIN_NOTOUCH", "Phobia",
     "Finish a run without your clone ever walking into you."},
    {EAchievements::ACH_WIN_PROJECT_LESS_24, "EAchievements::ACH_WIN_PROJECT_LESS_24", "Spawn 24 or Less Clones",
     "Finish a run making no more than 24 clones."},
    {EAchievements::ACH_WIN_SWAP_LESS_10, "EAchievements::ACH_WIN_SWAP_LESS_10", "Master Tactician",
     "Finish a run swapping places no more than 10 times."},
    {EAchievements::ACH_TRUE_END, "EAchievements::ACH_TRUE_END", "Who am I ?",
     "Reach the end with the gauntlet's mark on you."},
    {EAchievements::ACH_CORRUPTED, "EAchievements::ACH_CORRUPTED", "? I ma ohW",
     "Reach the end wholly given over to the mark."},
    {EAchievements::ACH_ALL, "EAchievements::ACH_ALL", "Doer Ever", "Earn every other achievement."},
};

// The settings loader's folder is used when there is one; otherwise the folder is searched for
// directly.
std::string ThisRunsUserFolder() {
    SettingsLoader* settings = GetEngine().settings;
    return settings ? settings->GetUserFolder() : FindUserFolder();
}
} // namespace

std::vector<AchievementDefinition> Achievements::Definitions() {
    std::vector<AchievementDefinition> definitions;
    for (const Row& row : Rows)
        definitions.push_back({row.identifier, row.description});
    return definitions;
}

Achievements::Achievements() {
    for (size_t i = 0; i < table.size(); ++i) {
        table[i].index = Rows[i].index;
        table[i].identifier = Rows[i].identifier;
        table[i].displayName = Rows[i].name;
    }
    m_unlocked.reserve(Count);
    // The table must be filled first, since the store's answer is read by the identifiers in it.
    Start(CreateAchievementStore(ThisRunsUserFolder(), Definitions()));
}

Achievements::~Achievements() { Stop(); }

// The listener is cleared before the shutdown so that the store no longer holds a pointer to this
// object. Clearing m_linked makes a second call do nothing, which matters because both Start and
// the destructor call this.
void Achievements::Stop() {
    if (m_store && m_linked) {
        m_store->SetListener(nullptr);
        m_store->Shutdown();
    }
    m_linked = false;
}

void Achievements::Start(std::unique_ptr<AchievementStore> store) {
    // The old store must be shut down before the assignment below destroys it.
    Stop();
    m_store = std::move(store);
    // Everything learned from the previous store is forgotten. The run's own counts and the toasts
    // are kept.
    m_statsReceived = false;
    allUnlocked = false;
    m_unlocked.clear();
    for (AchievementEntry& e : table) {
        e.achieved = false;
        e.description.clear();
    }
    // When this fails the object stays usable: Update skips the store's callbacks and Unlock
    // returns false.
    m_linked = m_store && m_store->Init();
    if (!m_linked) {
        std::printf("Failed to init steam API\n");
        return;
    }
    m_store->SetListener(this);
    // Listener and id are both set before the request, because OnUserStatsReceived ignores an
    // answer whose id differs from m_appId.
    m_appId = m_store->AppId();
    if (m_store->LoggedOn())
        m_store->RequestCurrentStats();
}

void Achievements::UseStore(std::unique_ptr<AchievementStore> store) { Start(std::move(store)); }

bool Achievements::Init() {
    Engine& engine = GetEngine();
    // Both systems are optional here; without one, its messages simply do not arrive.
    if (engine.messageSystem)
        engine.messageSystem->AddListener(this);
    // Contacts with the player come only to the observers of detection.
    if (engine.collisionDetection)
        Subscribe(*engine.collisionDetection);
    for (size_t i = 0; i < table.size(); ++i)
        m_toasts.SetContent(static_cast<int>(i), Rows[i].name, Rows[i].description);
    return true;
}

void Achievements::Update(float dt) {
    if (m_linked)
        m_store->RunCallbacks();
    m_toasts.Update(dt);
}

void Achievements::Draw() { m_toasts.Draw(); }

void Achievements::OnUserStatsReceived(uint64_t gameId, int32_t result) {
    // Answers meant for another application are ignored.
    if (gameId != m_appId)
        return;
    if (result != StoreOK) {
        std::printf("RequestStats - failed, %d\n", result);
        return;
    }
    m_statsReceived = true;
    for (AchievementEntry& e : table) {
        m_store->GetAchievement(e.identifier, e.achieved);
        // Keeps the entry's limit of 255 characters: a text of 300 loses its last 45.
        if (m_store->GetAchievementDescription(e.identifier, e.description) && e.description.size() > 255)
            e.description.resize(255);
    }
}

bool Achievements::Unlock(int i) {
    if (!m_linked || i < 0 || i >= Count)
        return false;
    AchievementEntry& entry = table[static_cast<size_t>(i)];
    // Read before the flag is set. An achievement already held is sent to the store again but is
    // neither listed nor shown as a toast.
    bool held = entry.achieved;
    entry.achieved = true;
    bool result = false;
    if (m_statsReceived) {
        m_store->SetAchievement(entry.identifier);
        // Listing and toast depend on this answer, while the achieved flag stays set even if
        // storing fails.
        result = m_store->StoreStats();
        if (result && !held) {
            m_unlocked.push_back(i);
            m_toasts.Show(i);
        }
    }
    if (!allUnlocked) {
        bool every = true;
        // Checks entries 0 to 9, leaving out ACH_ALL itself, which is the last.
        for (int k = 0; k < static_cast<int>(EAchievements::ACH_ALL); ++k)
            every = every && table[static_cast<size_t>(k)].achieved;
        if (every) {
            // Must be set before the nested call, which would otherwise find every entry achieved
            // again and recurse without end. The caller still gets the result for its own entry,
            // not for ACH_ALL.
            allUnlocked = true;
            Unlock(EAchievements::ACH_ALL);
        }
    }
    return result;
}

void Achievements::Receive(const Message& message) {
    switch (message.id) {
    case MsgPlayerContact:
        // The comparison stops at the terminator, so only the exact name matches; "Player2" would
        // not.
        if (std::strncmp(As<PlayerCollision>(message).nameB, "Player", 32) == 0)
            touched = true; // the clone walked into the player
        break;
    case MsgSceneStarted: OnSceneStarted(); break;
    case MsgTelemetric: {
        int32_t kind = As<TelemetricMessage>(message).kind;
        if (kind == 2)
            ++clones;
        else if (kind == 3)
            ++swaps;
        break;
    }
    case MsgGauntletTaken: Unlock(EAchievements::ACH_PICKUP_GAUNTLET); break;
    case MsgGauntletReturned: Unlock(EAchievements::ACH_REMOVE_GAUNTLET); break;
    // For this message the entity field carries the corruption stage, not an entity.
    case MsgEndingDone: OnEnding(message.entity); break;
    default: break;
    }
}

void Achievements::OnSceneStarted() {
    Engine& engine = GetEngine();
    // Evaluated at each scene start, so entering any other scene or level ends the timed run. The
    // counts below are then left as they were.
    timedRun = engine.GetCurrentSceneIndex() == SceneIndexGameplay && engine.levelLoader &&
               engine.levelLoader->currentLevel == "Level 01";
    if (!timedRun)
        return;
    clones = 0;
    touched = false;
    runStart = RunClockNanoseconds();
}

// The endings add up: stage 0 earns only ACH_WIN, stage 2 adds ACH_TRUE_END, and stage 4 adds
// ACH_CORRUPTED as well.
void Achievements::OnEnding(uint32_t corruption) {
    if (corruption != 0)
        Unlock(EAchievements::ACH_TRUE_END);
    if (corruption >= CorruptedStage)
        Unlock(EAchievements::ACH_CORRUPTED);
    Unlock(EAchievements::ACH_WIN);
    // The remaining achievements need a run begun at the first level, since only there are the
    // clock and the clone count restarted.
    if (!timedRun)
        return;
    double seconds = static_cast<double>(RunClockNanoseconds() - runStart) / 1e9;
    if (clones <= MaxClones)
        Unlock(EAchievements::ACH_WIN_PROJECT_LESS_24);
    if (swaps <= MaxSwaps)
        Unlock(EAchievements::ACH_WIN_SWAP_LESS_10);
    // The time limits overlap: 300 seconds earns both speed achievements, 400 seconds only the 12
    // minute one.
    if (seconds <= SpeedRunnerSeconds)
        Unlock(EAchievements::ACH_WIN_TIME_LESS_6);
    if (seconds <= SpeedSeconds)
        Unlock(EAchievements::ACH_WIN_TIME_LESS_12);
    if (!touched)
        Unlock(EAchievements::ACH_WIN_NOTOUCH);
}
