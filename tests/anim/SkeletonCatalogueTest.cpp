// The skeleton list: every distinct file read once however many entries name it,
// and a skeleton with a damaged constraint still loads, with one line.
#include "platform/spine/SkeletonData.h"
#include "render/SpineAnimManager.h"
#include "support/EngineDriver.h"
#include <fstream>
#include <gtest/gtest.h>
#include <set>

namespace {

// Writes skeleton lists as JSON into a temp folder, loads them through SpineAnimManager and looks
// at the records it keeps. Sharing is judged by pointer: entries that name the same file at the
// same scale must hold the same SkeletonData. The second test relies on this too, since a file
// read once can report its damage only once. The manager is built with a null argument, and the
// none.json it is given is never written here.
const std::string Fixtures = std::string(VARNHOLD_SOURCE_DIR) + "/tests/anim/fixtures/";

// The strings go into the JSON unescaped, so a name or path must hold no quotes or backslashes.
// The atlas is the same for both tests; only the name, the skeleton file and the scale vary.
std::string Entry(const std::string& name, const std::string& json, float scale) {
    return R"({"dataName": ")" + name + R"(", "atlasFile": ")" + Fixtures + R"(figure.atlas", "jsonFile": ")" + json +
           R"(", "scale": )" + std::to_string(scale) + "}";
}

TEST(SkeletonCatalogue, ManyEntriesShareEachDistinctFile) {
    const std::string folder = MakeTempFolder("catalogue");
    std::string list = R"({"spine": [)";
    constexpr int Entries = 3000;
    for (int i = 0; i < Entries; ++i) {
        if (i) list += ",";
        // Indices divisible by 3 get scale 2 and the rest scale 1, so figure3 and figure4 below
        // are one of each, and 3000 entries come down to two file and scale pairs.
        list += Entry("figure" + std::to_string(i), Fixtures + "figure.json", i % 3 == 0 ? 2.0f : 1.0f);
    }
    list += "]}";
    // The temporary stream closes at the end of the statement, so the list is fully on disk before
    // the manager reads it.
    std::ofstream(folder + "list.json") << list;
    SpineAnimManager manager(nullptr);
    std::string error;
    ASSERT_TRUE(manager.LoadCatalogue(folder + "list.json", folder + "none.json", error)) << error;
    ASSERT_EQ(manager.skeletons.size(), size_t(Entries));
    std::set<const skel::SkeletonData*> distinct;
    for (const auto& [name, record] : manager.skeletons) distinct.insert(record.data.get());
    EXPECT_EQ(distinct.size(), 2u) << "one per scale";
    EXPECT_FLOAT_EQ(manager.FindSkeleton("figure3")->data->bones[1].y, 80); // read at scale 2
    EXPECT_FLOAT_EQ(manager.FindSkeleton("figure4")->data->bones[1].y, 40);
}

TEST(SkeletonCatalogue, DamagedConstraintIsOneLineAndTheSkeletonLoads) {
    const std::string folder = MakeTempFolder("catalogue-damaged");
    std::string figure;
    {
        std::ifstream in(Fixtures + "figure.json");
        figure.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Seven is the length of "slots" with its quotes. The key is put back after the new ik block,
    // so the slot data that follows still parses and the unknown bone "hand" is the only damage.
    const std::string damaged = figure.replace(figure.find(R"("slots")"), 7,
                                               R"("ik": [ { "name": "reach", "bones": [ "body" ], "target": "hand" } ], "slots")");
    std::ofstream(folder + "damaged.json") << damaged;
    std::ofstream(folder + "list.json") << R"({"spine": [)" + Entry("a", folder + "damaged.json", 1) + "," +
                                               Entry("b", folder + "damaged.json", 1) + "]}";
    SpineAnimManager manager(nullptr);
    std::string error;
    testing::internal::CaptureStdout();
    const bool loaded = manager.LoadCatalogue(folder + "list.json", folder + "none.json", error);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(loaded) << error;
    const std::string line = folder + "damaged.json: ik constraint \"reach\" names a target bone that does not exist: hand; left out\n";
    // rfind from position 0 matches only at the very start, so this line must come first in the
    // output; the search from 1 then finds any repeat.
    EXPECT_EQ(out.rfind(line, 0), 0u) << out;
    EXPECT_EQ(out.find(line, 1), std::string::npos) << "read once for both entries";
    ASSERT_NE(manager.FindSkeleton("b"), nullptr);
    EXPECT_TRUE(manager.FindSkeleton("b")->data->ikConstraints.empty());
}

} // namespace
