#pragma once
// The achievements store client: what the game asks of the player's account,
// which achievements it holds and the unlocking of one. Two back ends sit
// beside this file and CreateAchievementStore picks one, once, at start-up:
//
//   LocalAchievementStore        "Achievements.json" in the user folder
//   UnavailableAchievementStore  no store this run: Init says false and every
//                                call changes nothing
//
// The local store is chosen whenever the user folder exists and a file can be
// made in it; otherwise the store is unavailable and the game plays on
// without achievements.
//
// Reading the account is asynchronous, as a networked store's is:
// RequestCurrentStats starts it, and the answer reaches the listener inside a
// later RunCallbacks, on the caller's thread.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// An achievement as the store's back end is configured with it.
struct AchievementDefinition {
    std::string id;          // the key the account keeps it under
    std::string description; // the "desc" display attribute
};

// Result codes of the store's answers.
enum StoreResult : int32_t { StoreOK = 1, StoreFail = 2, StoreAccessDenied = 15 };

class AchievementStoreListener {
public:
    virtual ~AchievementStoreListener() = default;
    // The account's state can be read now (result StoreOK), or could not be.
    virtual void OnUserStatsReceived(uint64_t gameId, int32_t result) = 0;
};

class AchievementStore {
public:
    virtual ~AchievementStore() = default;
    // Starts the client; false when no store can be used this run.
    virtual bool Init() = 0;
    virtual void Shutdown() = 0;
    // Who hears the answers (null: nobody).
    virtual void SetListener(AchievementStoreListener* listener) = 0;
    virtual uint64_t AppId() const = 0;
    virtual bool LoggedOn() const = 0;
    // Asks for the account's state; the answer comes through RunCallbacks.
    virtual bool RequestCurrentStats() = 0;
    // Delivers the answers that are due. Called once a frame; allocates nothing
    // when nothing is due.
    virtual void RunCallbacks() = 0;
    // The account's state, once the answer has come; false for an id the store
    // does not know.
    virtual bool GetAchievement(const std::string& id, bool& achieved) const = 0;
    virtual bool GetAchievementDescription(const std::string& id, std::string& description) const = 0;
    // Marks it achieved; it reaches the account with the next StoreStats.
    virtual bool SetAchievement(const std::string& id) = 0;
    // Sends what changed; false when it could not be kept.
    virtual bool StoreStats() = 0;
};

// The back end for this run: the local store when `userFolder` (with its
// trailing slash) exists and can be written, else the unavailable one.
std::unique_ptr<AchievementStore> CreateAchievementStore(const std::string& userFolder,
                                                         std::vector<AchievementDefinition> definitions);
