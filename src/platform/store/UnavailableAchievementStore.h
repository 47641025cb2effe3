/*
 * Stands in when no achievement store can be used, so callers still get an object to talk to:
 * queries and changes answer false, output arguments stay untouched, and a listener is dropped and
 * never called, even after RequestCurrentStats.
 */
#pragma once
// No store this run: Init answers false, nothing is read or kept.
#include "platform/store/AchievementStore.h"

class UnavailableAchievementStore final : public AchievementStore {
public:
    bool Init() override { return false; }
    void Shutdown() override {}
    void SetListener(AchievementStoreListener*) override {}
    uint64_t AppId() const override { return 0; }
    bool LoggedOn() const override { return false; }
    bool RequestCurrentStats() override { return false; }
    void RunCallbacks() override {}
    bool GetAchievement(const std::string&, bool&) const override { return false; }
    bool GetAchievementDescription(const std::string&, std::string&) const override { return false; }
    bool SetAchievement(const std::string&) override { return false; }
    bool StoreStats() override { return false; }
};
