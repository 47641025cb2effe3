// The achievements store client on its own: the local store keeps what was
// unlocked across a restart and an interrupted save, sets a damaged file aside
// without losing it, and the store is unavailable where no file can be kept.
#include "gameplay/Achievements.h"
#include "platform/AtomicFile.h"
#include "platform/UserFolder.h"
#include "platform/store/LocalAchievementStore.h"
#include "support/FileText.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {
namespace fs = std::filesystem;

const std::string Gauntlet = "EAchievements::ACH_PICKUP_GAUNTLET";
const std::string Winner = "EAchievements::ACH_WIN";

void WriteAll(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Answers as the game hears them.
struct Answers : AchievementStoreListener {
    // Counts the calls as well as keeping the last result, so a test can tell an answer that came
    // twice from one that came once.
    int count = 0;
    int32_t result = 0;
    void OnUserStatsReceived(uint64_t, int32_t r) override {
        ++count;
        result = r;
    }
};

// A store in `folder` that has read its file, as at the start of a run.
std::unique_ptr<AchievementStore> Opened(const std::string& folder, Answers& answers) {
    // The order matters: Init, then the listener, then the request, then the callbacks that
    // deliver the answer. The second RunCallbacks shows that one request is answered once. The
    // store keeps a pointer to answers, which the caller must keep alive as long as the store.
    auto store = CreateAchievementStore(folder, Achievements::Definitions());
    EXPECT_TRUE(store->Init());
    store->SetListener(&answers);
    EXPECT_TRUE(store->RequestCurrentStats());
    EXPECT_EQ(answers.count, 0) << "the answer comes with the callbacks, not at once";
    store->RunCallbacks();
    store->RunCallbacks();
    EXPECT_EQ(answers.count, 1);
    return store;
}

// An id the store does not define fails the test here, so a false result means defined but not
// achieved.
bool Held(const AchievementStore& store, const std::string& id) {
    bool held = false;
    EXPECT_TRUE(store.GetAchievement(id, held)) << id;
    return held;
}

class AchievementStoreTest : public ::testing::Test {
protected:
    // The folder name must end in a separator, since file names are appended directly. It is
    // declared before path because path's initializer reads it.
    std::string folder = MakeTempFolder("store");
    std::string path = folder + "Achievements.json";
    void TearDown() override { fs::remove_all(folder); }
};

TEST_F(AchievementStoreTest, AnUnlockSurvivesARestart) {
    Answers first;
    {
        // Leaving this block destroys the store, which stands for the end of the run. Whatever the
        // next store knows can only have come from the file.
        auto store = Opened(folder, first);
        EXPECT_EQ(first.result, StoreOK);
        EXPECT_FALSE(Held(*store, Gauntlet));
        EXPECT_TRUE(store->SetAchievement(Gauntlet));
        EXPECT_FALSE(store->SetAchievement("EAchievements::ACH_NOT_THERE")) << "an id the store does not define";
        EXPECT_TRUE(store->StoreStats());
        std::string description;
        EXPECT_TRUE(store->GetAchievementDescription(Gauntlet, description));
        EXPECT_EQ(description, "Take the gauntlet from its pedestal.");
    }
    Answers second;
    auto again = Opened(folder, second);
    EXPECT_TRUE(Held(*again, Gauntlet));
    EXPECT_FALSE(Held(*again, Winner));
    // Holding it already changes nothing on the disk.
    fs::file_time_type written = fs::last_write_time(path);
    // Comparing the text alone would miss a rewrite with the same bytes, so the write time is
    // compared as well.
    std::string before = ReadFileText(path);
    EXPECT_TRUE(again->SetAchievement(Gauntlet));
    EXPECT_TRUE(again->StoreStats());
    EXPECT_EQ(ReadFileText(path), before);
    EXPECT_EQ(fs::last_write_time(path), written);
    // The pattern fixes the layout: one entry to a line, indented by four spaces. The comma after
    // true means that another entry follows.
    EXPECT_NE(before.find("\n    \"EAchievements::ACH_PICKUP_GAUNTLET\": true,\n"), std::string::npos) << before;
}

TEST_F(AchievementStoreTest, AnInterruptedSaveLeavesTheLastOneWhole) {
    Answers answers;
    {
        auto store = Opened(folder, answers);
        store->SetAchievement(Gauntlet);
        ASSERT_TRUE(store->StoreStats());
    }
    // A save cut off before its rename leaves half a temporary file beside the store.
    WriteAll(path + ".Xq3k9Z", "{\n    \"EAchievements::ACH_PICKUP_GAUNTLET\": tr");
    // The leftover file has a different name, so the new store must read the finished one and
    // report no damage.
    Answers later;
    auto store = Opened(folder, later);
    EXPECT_EQ(later.result, StoreOK);
    EXPECT_TRUE(Held(*store, Gauntlet));
    EXPECT_FALSE(fs::exists(path + ".damaged"));

    // A save that cannot be written keeps the unlock for the next one.
    fs::remove_all(folder);
    testing::internal::CaptureStdout();
    // With the folder gone the save fails, but the unlock stays in memory. The later StoreStats
    // succeeds without a second SetAchievement, so a failed save must leave the change pending.
    store->SetAchievement(Winner);
    EXPECT_FALSE(store->StoreStats());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Achievements: cannot write " + path + "\n");
    fs::create_directories(folder);
    EXPECT_TRUE(store->StoreStats());
    Answers after;
    auto reread = Opened(folder, after);
    // The file that held this one was deleted with the folder, so finding it again shows that a
    // save writes the whole state and not just the latest change.
    EXPECT_TRUE(Held(*reread, Gauntlet));
    EXPECT_TRUE(Held(*reread, Winner));
}

// The text goes into the file as it stands, and why is the reason expected between the brackets of
// the report.
struct DamagedCase {
    const char* name;
    std::string text;
    const char* why;
};

TEST_F(AchievementStoreTest, ADamagedFileIsReportedAndSetAsideNotOverwritten) {
    // The first text is 31 bytes long, so the error is placed where the input ends. The last is a
    // well-formed object, 9 bytes over the limit with its key and punctuation, so size is the only
    // reason to refuse it.
    const DamagedCase cases[] = {
        {"not_json", "{ \"EAchievements::ACH_WIN\": tru", "not JSON: Invalid value. at byte 31"},
        {"not_an_object", "[true, false]", "not a JSON object"},
        {"too_large", "{\"x\": \"" + std::string(LocalAchievementStore::MaxFileBytes, 'a') + "\"}", "larger than 1 MB"},
    };
    int n = 0;
    for (const DamagedCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(path, c.text);
        // Files set aside earlier stay in the folder, so each round must find the next free name.
        // A new case needs another suffix here.
        const char* suffixes[] = {"", "-2", "-3"};
        std::string aside = path + ".damaged" + suffixes[n];
        testing::internal::CaptureStdout();
        Answers answers;
        auto store = Opened(folder, answers);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "Achievements: " + path + " is damaged (" + c.why + "); set aside as " + aside + "\n");
        EXPECT_EQ(answers.result, StoreOK) << "the account starts empty";
        EXPECT_FALSE(Held(*store, Winner));
        EXPECT_EQ(ReadFileText(aside), c.text) << "kept as it was";
        EXPECT_FALSE(fs::exists(path));
        // What is unlocked now goes into a new file; the damaged ones stay.
        store->SetAchievement(Winner);
        EXPECT_TRUE(store->StoreStats());
        EXPECT_TRUE(fs::exists(path));
        fs::remove(path);
        ++n;
    }
    EXPECT_TRUE(fs::exists(path + ".damaged"));
    EXPECT_TRUE(fs::exists(path + ".damaged-2"));
    EXPECT_TRUE(fs::exists(path + ".damaged-3"));
}

TEST_F(AchievementStoreTest, AValueOfTheWrongTypeIsReportedAndOthersAreKept) {
    WriteAll(path, R"({"EAchievements::ACH_WIN": true, "EAchievements::ACH_PICKUP_GAUNTLET": "yes",
                       "EAchievements::ACH_FROM_A_NEWER_GAME": true})");
    testing::internal::CaptureStdout();
    Answers answers;
    auto store = Opened(folder, answers);
    // The exact comparison also shows that the unknown entry causes no message. One bad value
    // costs only that achievement; the file is neither set aside nor refused.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Achievements: " + path + ": \"" + Gauntlet + "\" is not true or false; taken as not achieved\n");
    EXPECT_TRUE(Held(*store, Winner));
    EXPECT_FALSE(Held(*store, Gauntlet));
    EXPECT_FALSE(fs::exists(path + ".damaged"));
    store->SetAchievement(Gauntlet);
    ASSERT_TRUE(store->StoreStats());
    EXPECT_NE(ReadFileText(path).find("\"EAchievements::ACH_FROM_A_NEWER_GAME\": true"), std::string::npos)
        << "what this game does not know is written back";
}

TEST_F(AchievementStoreTest, WithoutAWritableUserFolderTheStoreIsUnavailable) {
    for (const std::string& where : {std::string(), folder + "gone/"}) {
        auto store = CreateAchievementStore(where, Achievements::Definitions());
        EXPECT_FALSE(store->Init()) << "\"" << where << "\"";
        // After a failed Init the other calls must still be allowed and answer false.
        EXPECT_FALSE(store->SetAchievement(Winner));
        EXPECT_FALSE(store->StoreStats());
    }
    EXPECT_TRUE(CreateAchievementStore(folder, Achievements::Definitions())->Init());
    // An iterator equal to the default one is at its end, so the folder is empty: Init has removed
    // its probe and not created the missing subfolder.
    EXPECT_EQ(fs::directory_iterator(folder), fs::directory_iterator()) << "the probe leaves nothing behind";
}

TEST_F(AchievementStoreTest, ANewFileNeverReplacesOneOfTheSameName) {
    WriteAll(folder + "report.json", "earlier");
    bool taken = false;
    // The result says whether the file was written, and taken says whether an existing name was
    // the cause. It is still true when the second call starts, so that call has to clear it.
    EXPECT_FALSE(WriteNewFileAtomically(folder + "report.json", "later", taken));
    EXPECT_TRUE(taken);
    EXPECT_EQ(ReadFileText(folder + "report.json"), "earlier");
    EXPECT_TRUE(WriteNewFileAtomically(folder + "other.json", "later", taken));
    EXPECT_FALSE(taken);
    EXPECT_EQ(ReadFileText(folder + "other.json"), "later");
    int files = 0;
    for (auto it = fs::directory_iterator(folder); it != fs::directory_iterator(); ++it)
        ++files;
    EXPECT_EQ(files, 2) << "no temporary file is left behind";
}

} // namespace
