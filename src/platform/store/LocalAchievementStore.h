#pragma once
// The store kept on this machine: "Achievements.json" in the user folder, one
// member per achievement id, true once it is held. Written whole through a
// temporary file on every StoreStats that changed something. A file that is
// not what the store wrote (not JSON, not an object, absurdly large) is
// reported in one line and moved aside to "Achievements.json.damaged" (or
// ".damaged-2", ...), never overwritten; the account then starts empty.
#include "platform/store/AchievementStore.h"
#include <string>
#include <utility>
#include <vector>

class LocalAchievementStore final : public AchievementStore {
public:
    static constexpr const char* FileName = "Achievements.json";
    static constexpr uint64_t LocalAppId = 0x5641524E; // "VARN"
    static constexpr size_t MaxFileBytes = 1u << 20;

    LocalAchievementStore(std::string path, std::vector<AchievementDefinition> definitions);

    bool Init() override { return true; }
    void Shutdown() override {}
    void SetListener(AchievementStoreListener* listener) override { m_listener = listener; }
    uint64_t AppId() const override { return LocalAppId; }
    bool LoggedOn() const override { return true; }
    bool RequestCurrentStats() override;
    void RunCallbacks() override;
    bool GetAchievement(const std::string& id, bool& achieved) const override;
    bool GetAchievementDescription(const std::string& id, std::string& description) const override;
    bool SetAchievement(const std::string& id) override;
    bool StoreStats() override;

    const std::string& path() const { return m_path; }

private:
    // The file into the held flags; the answer's result code.
    int32_t Read();
    void SetAside(const std::string& why);
    std::string Text() const;
    int IndexOf(const std::string& id) const;

    std::string m_path;
    std::vector<AchievementDefinition> m_definitions;
    std::vector<bool> m_held;  // by definition
    std::vector<std::pair<std::string, bool>> m_unknown; // members of the file we do not define, written back
    AchievementStoreListener* m_listener = nullptr;
    bool m_requested = false;  // an answer is due at the next RunCallbacks
    bool m_read = false;       // the file has been read: the flags are the account's
    bool m_changed = false;    // held flags not yet written
    bool m_keepOff = false;    // a damaged file could not be moved aside: never write over it
};
