// Sequence attachments (4.1+): frame regions named after the attachment's path,
// and the seven playback modes of sequence keys.

#include <gtest/gtest.h>

#include "SpineFixture.h"
#include "platform/spine/Animation.h"
#include "platform/spine/Atlas.h"
#include "platform/spine/RegionAttachment.h"
#include "platform/spine/Skeleton.h"

using namespace skel;

namespace {

// Four frames side by side on a 64 x 16 page: frame i's u runs from i/4.
const char* kAtlas = "seq.png\nsize: 64, 16\nseq01\n bounds: 0, 0, 16, 16\nseq02\n bounds: 16, 0, 16, 16\n"
                     "seq03\n bounds: 32, 0, 16, 16\nseq04\n bounds: 48, 0, 16, 16\n"
                     "wing1\n bounds: 0, 0, 16, 16\nwing2\n bounds: 16, 0, 16, 16\n";

struct Flipbook {
    Flipbook(const std::string& sequence, const std::string& keys, const char* version = "4.2.0") {
        std::string atlasError;
        atlas = Atlas::Parse(kAtlas, "seq.atlas", atlasError);
        SkeletonJson reader(atlas.get());
        const std::string json = test::Header(version) + R"("bones": [ { "name": "root" } ],
          "slots": [ { "name": "s", "bone": "root", "attachment": "seq" } ],
          "skins": [ { "name": "default", "attachments": { "s": {
            "seq": { "width": 16, "height": 16, "sequence": )" + sequence + R"( } } } } ],
          "animations": { "play": { "attachments": { "default": { "s": { "seq": { "sequence": [ )" + keys + " ] } } } } } } }";
        data = reader.readSkeletonData(json, "seq.json");
        error = reader.error();
        if (data) skeleton = std::make_unique<Skeleton>(*data);
    }
    // The frame (numbered from 1, as in the region names) the slot shows at time t.
    int frameAt(float t) {
        Slot& slot = *skeleton->findSlot("s");
        data->findAnimation("play")->apply(*skeleton, -1, t, false, nullptr, 1, MixBlend::Setup, MixDirection::In);
        const auto& region = static_cast<const RegionAttachment&>(*slot.attachment());
        return int(region.uvsFor(slot)[0] * 4 + 0.5f) + 1; // u of the bottom-left corner
    }
    std::unique_ptr<Atlas> atlas;
    std::unique_ptr<SkeletonData> data;
    std::unique_ptr<Skeleton> skeleton;
    std::string error;
};

struct ModeCase {
    const char* mode;
    int frames[6]; // at 0, 0.1, 0.2, 0.3, 0.77, 1.33 s
};

const ModeCase kModes[] = {
    {"hold", {2, 2, 2, 2, 2, 2}},        {"once", {2, 3, 4, 4, 4, 4}},        {"loop", {2, 3, 4, 1, 1, 3}},
    {"pingpong", {2, 3, 4, 3, 3, 3}},    {"onceReverse", {3, 2, 1, 1, 1, 1}}, {"loopReverse", {3, 2, 1, 4, 4, 2}},
    {"pingpongReverse", {3, 2, 1, 2, 2, 2}},
};

TEST(Sequence, PlaybackModes) {
    const float times[6] = {0, 0.1f, 0.2f, 0.3f, 0.77f, 1.33f};
    for (const ModeCase& c : kModes) {
        SCOPED_TRACE(c.mode);
        Flipbook f(R"({ "count": 4, "digits": 2 })", std::string(R"({ "mode": ")") + c.mode + R"(", "index": 1, "delay": 0.1 })");
        ASSERT_TRUE(f.data) << f.error;
        for (int i = 0; i < 6; ++i) EXPECT_EQ(f.frameAt(times[i]), c.frames[i]) << times[i];
    }
}

TEST(Sequence, FrameNamesSetupFrameAndMissingFrames) {
    // Without padding: wing1, wing2; a later key keeps the earlier delay.
    std::string atlasError;
    auto atlas = Atlas::Parse(kAtlas, "seq.atlas", atlasError);
    SkeletonJson reader(atlas.get());
    auto data = reader.readSkeletonData(R"({"skeleton":{"spine":"4.1.24"},"bones":[{"name":"root"}],
        "slots":[{"name":"s","bone":"root","attachment":"w"}],
        "skins":[{"name":"default","attachments":{"s":{"w":{"path":"wing","width":16,"height":16,"sequence":{"count":2}}}}}]})",
                                        "wing.json");
    ASSERT_TRUE(data) << reader.error();
    // The setup frame shows without keys; a new attachment starts at its setup frame.
    Flipbook f(R"({ "count": 4, "digits": 2, "setup": 2 })", R"({ "time": 1, "mode": "loop", "delay": 0.5 }, { "time": 2, "index": 1 })");
    ASSERT_TRUE(f.data) << f.error;
    EXPECT_EQ(f.frameAt(0.5f), 3);
    EXPECT_EQ(f.frameAt(1.6f), 2);
    EXPECT_EQ(f.frameAt(2.2f), 2) << "hold";
    f.skeleton->findSlot("s")->setAttachment(nullptr);
    f.skeleton->setAttachment("s", "seq");
    EXPECT_EQ(f.skeleton->findSlot("s")->sequenceIndex, -1);
    // A frame missing from the atlas: the file does not load, naming the frame.
    Flipbook missing(R"({ "count": 5, "digits": 2 })", R"({ "index": 0 })");
    EXPECT_FALSE(missing.data);
    EXPECT_NE(missing.error.find("seq05"), std::string::npos) << missing.error;
}

} // namespace
