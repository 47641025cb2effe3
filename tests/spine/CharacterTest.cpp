// The generated player and clone skeletons (tools/skeleton) against what
// gameplay asks of them: animation and bone names, footsteps, the gauntlet,
// and a drawn size that fits the skeleton mesh.

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "platform/spine/AnimationState.h"
#include "platform/spine/Atlas.h"
#include "platform/spine/Skeleton.h"
#include "platform/spine/SkeletonData.h"
#include "platform/spine/SkeletonJson.h"
#include "platform/spine/SkeletonTriangles.h"

using namespace skel;

namespace {

struct CharacterCase {
    const char* json;
    const char* atlas;
    const char* png;
    std::vector<const char*> animations;
    std::vector<const char*> runs; // animations that carry footsteps
    const char* footstep;
};

const CharacterCase kCharacters[] = {
    {"Assets/Spine/Player/player.json", "Assets/Spine/Player/player.atlas", "Assets/Spine/Player/player.png",
     {"character_Idle", "character_Idle_Aiming", "character_Idle_Gloved", "character_Idle_PushPull",
      "character_Idle_PushPull_Gloved", "character_Run", "character_Run_Gloved", "character_Run_Backwards_Gloved",
      "character_Jump", "character_Jump_Gloved", "character_Fall", "character_Fall_Gloved", "character_Land",
      "character_Push", "character_Push_Gloved", "character_Pull", "character_Pull_Gloved", "character_Peril",
      "character_Plant_Eat", "character_Plant_Spit", "character_Respawn"},
     {"character_Run", "character_Run_Gloved", "character_Run_Backwards_Gloved"},
     "character_Footsteps"},
    {"Assets/Spine/Clone/clone.json", "Assets/Spine/Clone/clone.atlas", "Assets/Spine/Clone/clone.png",
     {"clone_Idle", "clone_Idle_PushPull", "clone_Run", "clone_Jump", "clone_Fall", "clone_Land", "clone_Push",
      "clone_Pull", "clone_Death"},
     {"clone_Run"},
     "clone_Footsteps"},
};

const char* kBones[] = {"character_left_shoulder", "character_head", "character_Neck", "character_left_lower_arm",
                        "character_left_hand", "character_left_eye", "character_right_eye"};

constexpr size_t kMeshVertices = 1024; // the skeleton mesh a character is drawn with

struct Loaded {
    std::unique_ptr<Atlas> atlas;
    std::unique_ptr<SkeletonData> data;
};

Loaded load(const CharacterCase& c) {
    Loaded l;
    std::string error;
    l.atlas = Atlas::Load(c.atlas, error);
    EXPECT_TRUE(l.atlas) << error;
    if (!l.atlas) return l;
    SkeletonJson reader(l.atlas.get());
    l.data = reader.readSkeletonDataFile(c.json);
    EXPECT_TRUE(l.data) << reader.error();
    return l;
}

TEST(Character, HasEveryAnimationAndBoneGameplayNames) {
    for (const CharacterCase& c : kCharacters) {
        SCOPED_TRACE(c.json);
        Loaded l = load(c);
        ASSERT_TRUE(l.data);
        for (const char* name : c.animations) EXPECT_TRUE(l.data->findAnimation(name)) << name;
        for (const char* bone : kBones) EXPECT_GE(l.data->findBone(bone), 0) << bone;
        ASSERT_EQ(l.atlas->pages.size(), 1u);
        const std::string page = std::filesystem::path(c.atlas).parent_path() / l.atlas->pages[0].name;
        EXPECT_EQ(page, c.png);
        EXPECT_GT(std::filesystem::file_size(page), 1000u);
    }
}

TEST(Character, RunsStepTwicePerLoop) {
    for (const CharacterCase& c : kCharacters) {
        Loaded l = load(c);
        ASSERT_TRUE(l.data);
        for (const char* run : c.runs) {
            SCOPED_TRACE(run);
            Skeleton skeleton(*l.data);
            AnimationStateData stateData(*l.data);
            AnimationState state(stateData);
            int steps = 0;
            state.setListener([&](AnimationState&, EventType type, TrackEntry&, const Event* e) {
                if (type == EventType::Event && e->data->name == c.footstep) ++steps;
            });
            TrackEntry* entry = state.setAnimation(0, run, true);
            ASSERT_TRUE(entry);
            const float loops = 3;
            const float dt = 1 / 120.0f;
            for (float t = dt; t < entry->animation->duration * loops; t += dt) { // stops short of a fourth loop
                state.update(dt);
                state.apply(skeleton);
            }
            EXPECT_EQ(steps, 2 * int(loops));
        }
    }
}

// The gauntlet shows exactly in the animations played while carrying it.
TEST(Character, GauntletShowsOnlyWhenGloved) {
    const CharacterCase& player = kCharacters[0];
    Loaded l = load(player);
    ASSERT_TRUE(l.data);
    Skeleton skeleton(*l.data);
    for (const char* name : player.animations) {
        SCOPED_TRACE(name);
        const std::string n = name;
        const bool gloved = n.find("Gloved") != std::string::npos || n == "character_Idle_Aiming";
        skeleton.setToSetupPose();
        l.data->findAnimation(name)->apply(skeleton, -1, 0.1f, true, nullptr, 1, MixBlend::Setup, MixDirection::In);
        const Slot* slot = skeleton.findSlot("gauntlet");
        ASSERT_TRUE(slot);
        EXPECT_EQ(slot->attachment() != nullptr, gloved);
    }
}

TEST(Character, EveryPoseFitsTheSkeletonMesh) {
    for (const CharacterCase& c : kCharacters) {
        Loaded l = load(c);
        ASSERT_TRUE(l.data);
        Skeleton skeleton(*l.data);
        SkeletonTriangles triangles;
        std::vector<TriangleVertex> out(kMeshVertices);
        for (const auto& a : l.data->animations) {
            for (float f : {0.0f, 0.33f, 0.66f, 1.0f}) {
                skeleton.setToSetupPose();
                a->apply(skeleton, -1, a->duration * f, false, nullptr, 1, MixBlend::Setup, MixDirection::In);
                skeleton.updateWorldTransform();
                const size_t n = triangles.build(skeleton, out.data(), out.size());
                EXPECT_FALSE(triangles.overflowed()) << a->name;
                EXPECT_GT(n, 60u) << a->name; // something recognisable is drawn
                for (size_t i = 0; i < n; ++i) {
                    ASSERT_TRUE(out[i].u >= 0 && out[i].u <= 1 && out[i].v >= 0 && out[i].v <= 1) << a->name;
                    ASSERT_LT(std::abs(out[i].x), 200.0f) << a->name; // stays near its entity
                }
            }
        }
    }
}

// The skeleton list and the cross-fade table name only skeletons and animations that exist.
TEST(Character, SkeletonListAndMixTableMatchTheFiles) {
    std::string listText, mixText;
    ASSERT_TRUE(ReadFileText("Assets/Json/SpineAnim.json", listText));
    ASSERT_TRUE(ReadFileText("Assets/Json/SpineAnimMixData.json", mixText));
    rapidjson::Document list, mixes;
    list.Parse(listText.c_str());
    mixes.Parse(mixText.c_str());
    ASSERT_TRUE(list.IsObject() && list["spine"].IsArray());
    ASSERT_TRUE(mixes.IsObject());
    size_t pairs = 0;
    for (const auto& entry : list["spine"].GetArray()) {
        const std::string name = entry["dataName"].GetString();
        SCOPED_TRACE(name);
        std::string error;
        auto atlas = Atlas::Load(entry["atlasFile"].GetString(), error);
        ASSERT_TRUE(atlas) << error;
        SkeletonJson reader(atlas.get());
        reader.scale = entry["scale"].GetFloat();
        auto data = reader.readSkeletonDataFile(entry["jsonFile"].GetString());
        ASSERT_TRUE(data) << reader.error();
        if (!mixes.HasMember(name.c_str())) continue;
        AnimationStateData stateData(*data);
        for (const auto& mix : mixes[name.c_str()].GetArray()) {
            EXPECT_TRUE(stateData.setMix(mix["leftAnim"].GetString(), mix["rightAnim"].GetString(), mix["mixDuration"].GetFloat()))
                << mix["leftAnim"].GetString() << " -> " << mix["rightAnim"].GetString();
            ++pairs;
        }
    }
    EXPECT_GT(pairs, 0u);
}

} // namespace
