// The generated player and clone skeletons (tools/skeleton) against what
// gameplay asks of them: animation and bone names, footsteps, the gauntlet,
// and a drawn size that fits the skeleton mesh.

#include <algorithm>
#include <functional>
#include <filesystem>
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "platform/spine/AnimationState.h"
#include "platform/spine/Atlas.h"
#include "platform/spine/Skeleton.h"
#include "platform/spine/SkeletonData.h"
#include "platform/spine/SkeletonJson.h"
#include "platform/spine/SkeletonTriangles.h"
#include "platform/spine/VertexAttachment.h"

using namespace skel;

namespace {

// One row per generated skeleton: its files, the animation names it must contain, those that carry
// footsteps, and the event name those footsteps fire.
struct CharacterCase {
    const char* json;
    const char* atlas;
    const char* png;
    std::vector<const char*> animations;
    std::vector<const char*> runs; // animations that carry footsteps
    const char* footstep;
};

// Order matters here. Several tests take row 0 as the player, and the planted feet test takes its
// name prefix from the first animation of each row, so that name must keep its underscore.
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

// Both skeletons are checked against this one list: the clone's bones carry the "character_"
// prefix too, although its animations start with "clone_".
const char* kBones[] = {"character_left_shoulder", "character_head", "character_Neck", "character_left_lower_arm",
                        "character_left_hand", "character_left_eye", "character_right_eye"};

constexpr size_t kMeshVertices = 1024; // the skeleton mesh a character is drawn with

// Holds the atlas next to the data that was read with it. Members are destroyed in reverse order,
// so the data goes before the atlas.
struct Loaded {
    std::unique_ptr<Atlas> atlas;
    std::unique_ptr<SkeletonData> data;
};

// Failures are recorded with EXPECT because the fatal ASSERT macros cannot be used in a function
// that returns a value. Callers must therefore assert on data themselves: it is null when either
// the atlas or the skeleton fails to load.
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
        // On the skeleton data findBone gives an index, and a negative one means not found. On a
        // Skeleton the call of the same name gives a pointer.
        for (const char* bone : kBones) EXPECT_GE(l.data->findBone(bone), 0) << bone;
        ASSERT_EQ(l.atlas->pages.size(), 1u);
        // The page name inside the atlas is resolved against the atlas's own folder, so a renamed
        // image or a stale page name fails the comparison below.
        const std::string page = std::filesystem::path(c.atlas).parent_path() / l.atlas->pages[0].name;
        EXPECT_EQ(page, c.png);
        // file_size throws when the file is missing, which fails the test as well; the threshold
        // rejects an empty or stub image.
        EXPECT_GT(std::filesystem::file_size(page), 1000u);
    }
}

TEST(Character, RunsStepTwicePerLoop) {
    for (const CharacterCase& c : kCharacters) {
        Loaded l = load(c);
        ASSERT_TRUE(l.data);
        for (const char* run : c.runs) {
            SCOPED_TRACE(run);
            // Skeleton and state are created anew for each run, so no earlier track can mix in or
            // add events.
            Skeleton skeleton(*l.data);
            AnimationStateData stateData(*l.data);
            AnimationState state(stateData);
            int steps = 0;
            state.setListener([&](AnimationState&, EventType type, TrackEntry&, const Event* e) {
                // The type is tested first, so the event pointer is only followed for callbacks
                // that carry an event.
                if (type == EventType::Event && e->data->name == c.footstep) ++steps;
            });
            TrackEntry* entry = state.setAnimation(0, run, true);
            ASSERT_TRUE(entry);
            const float loops = 3;
            const float dt = 1 / 120.0f;
            // Starting at dt keeps t equal to the track time after each update. The last frame
            // stays below three durations, so an event keyed at time 0 is not counted for a fourth
            // loop.
            for (float t = dt; t < entry->animation->duration * loops; t += dt) { // stops short of a fourth loop
                state.update(dt);
                state.apply(skeleton);
            }
            // Two steps in each of three loops make 6. A step lost or doubled where the loop wraps
            // changes the count.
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
        // The aiming idle shows the gauntlet although its name lacks "Gloved", so it is listed by
        // hand. A new animation with the gauntlet needs the word in its name or a place here.
        const bool gloved = n.find("Gloved") != std::string::npos || n == "character_Idle_Aiming";
        // The skeleton is shared by all the animations, so it is reset to keep the attachment
        // shown by the previous one from deciding this result.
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
        // The buffer is exactly as large as the mesh, so a pose that needs more vertices shows up
        // as an overflow below.
        std::vector<TriangleVertex> out(kMeshVertices);
        for (const auto& a : l.data->animations) {
            for (float f : {0.0f, 0.33f, 0.66f, 1.0f}) {
                skeleton.setToSetupPose();
                // Looping is off so that f = 1 poses the end of the animation instead of wrapping
                // round to its start.
                a->apply(skeleton, -1, a->duration * f, false, nullptr, 1, MixBlend::Setup, MixDirection::In);
                skeleton.updateWorldTransform();
                const size_t n = triangles.build(skeleton, out.data(), out.size());
                EXPECT_FALSE(triangles.overflowed()) << a->name;
                EXPECT_GT(n, 60u) << a->name; // something recognisable is drawn
                for (size_t i = 0; i < n; ++i) {
                    // Written as conditions that must hold, so a NaN coordinate fails too: every
                    // comparison with NaN is false.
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
    // Counts the mixes tried, so that a table whose names match no skeleton cannot pass by
    // checking nothing.
    size_t pairs = 0;
    for (const auto& entry : list["spine"].GetArray()) {
        const std::string name = entry["dataName"].GetString();
        SCOPED_TRACE(name);
        std::string error;
        auto atlas = Atlas::Load(entry["atlasFile"].GetString(), error);
        ASSERT_TRUE(atlas) << error;
        SkeletonJson reader(atlas.get());
        // The scale has to be set before the file is read.
        reader.scale = entry["scale"].GetFloat();
        auto data = reader.readSkeletonDataFile(entry["jsonFile"].GetString());
        ASSERT_TRUE(data) << reader.error();
        // A skeleton may have no cross-fades. The test for the member comes first because
        // rapidjson does not allow indexing a missing one.
        if (!mixes.HasMember(name.c_str())) continue;
        AnimationStateData stateData(*data);
        for (const auto& mix : mixes[name.c_str()].GetArray()) {
            // setMix returns false when either animation name is unknown, which is how a misspelt
            // name in the table is found.
            EXPECT_TRUE(stateData.setMix(mix["leftAnim"].GetString(), mix["rightAnim"].GetString(), mix["mixDuration"].GetFloat()))
                << mix["leftAnim"].GetString() << " -> " << mix["rightAnim"].GetString();
            ++pairs;
        }
    }
    EXPECT_GT(pairs, 0u);
}

// ---- the rig's constraints and clip -----------------------------------------------

// Plays an animation from its start for `seconds` in 1/60 s frames, as the game does.
void play(Skeleton& skeleton, AnimationState& state, const char* animation, float seconds,
          const std::function<void(float)>& eachFrame = {}) {
    // A zero mix cuts off whatever an earlier call left on the track, so the checks see this
    // animation alone from the first frame. The returned entry is used unchecked, so the name must
    // exist in the skeleton.
    state.setAnimation(0, animation, true)->mixDuration = 0;
    for (float t = 0; t < seconds; t += 1 / 60.0f) {
        skeleton.update(1 / 60.0f);
        state.update(1 / 60.0f);
        // Order matters: update advances the time, apply writes the local pose, and only then can
        // the world transforms be computed from it.
        state.apply(skeleton);
        skeleton.updateWorldTransform();
        // Called last, so the callback can read world positions of the current frame. It receives
        // the time before the step: t is 0 while the pose is that of 1/60 s.
        if (eachFrame) eachFrame(t);
    }
}

// Standing, landing and crouching to jump the feet stay on the ground and flat:
// the legs' IK and the feet's rotation copies hold them while the body moves.
TEST(Character, PlantedFeetStayOnTheGround) {
    for (const CharacterCase& c : kCharacters) {
        Loaded l = load(c);
        ASSERT_TRUE(l.data);
        Skeleton skeleton(*l.data);
        AnimationStateData stateData(*l.data);
        AnimationState state(stateData);
        for (const char* suffix : {"Idle", "Land", "Idle_PushPull"}) {
            // Keeps the name up to and including its first underscore: "clone_Idle" gives
            // "clone_", which with "Land" makes "clone_Land".
            const std::string name = std::string(c.animations[0]).substr(0, std::string(c.animations[0]).find('_') + 1) + suffix;
            SCOPED_TRACE(name);
            float lowestHip = 1e9f;
            // An ASSERT inside this lambda leaves only the lambda. Later frames still run and may
            // report again.
            play(skeleton, state, name.c_str(), 1.0f, [&](float) {
                for (const char* foot : {"character_left_foot", "character_right_foot"}) {
                    const Bone& b = *skeleton.findBone(foot);
                    // Allows a world height from 3.2 to 4.8.
                    ASSERT_NEAR(b.worldY, 4, 0.8f) << foot;
                    ASSERT_NEAR(b.worldRotationX(), 0, 0.5f) << foot;
                }
                lowestHip = std::min(lowestHip, skeleton.findBone("character_hip")->worldY);
            });
            // Knees bend forward, never backward.
            for (const char* side : {"left", "right"}) {
                const Bone& shin = *skeleton.findBone(std::string("character_") + side + "_shin");
                const Bone& thigh = *skeleton.findBone(std::string("character_") + side + "_thigh");
                const Bone& foot = *skeleton.findBone(std::string("character_") + side + "_foot");
                // The cross product tells on which side of the line from thigh to foot the knee
                // lies. With the thigh at (0, 40), the foot at (0, 4) and the shin at (5, 22) it
                // is 0 * -18 - (-36 * 5) = 180, so a knee towards positive x is positive. A
                // straight leg gives 0, hence the small slack. Only the pose left by the last
                // frame is tested.
                const float cross = (foot.worldX - thigh.worldX) * (shin.worldY - thigh.worldY) -
                                    (foot.worldY - thigh.worldY) * (shin.worldX - thigh.worldX);
                EXPECT_GE(cross, -0.01f) << side;
            }
            // The suffix is made a std::string so that the text is compared, not the pointers.
            if (std::string(suffix) == "Land") {
                EXPECT_LT(lowestHip, 44) << "the body drops on impact";
            }
        }
    }
}

// On a slope gameplay lifts and tilts a foot's target: the foot stands on it, turned with it.
TEST(Character, FeetFollowTargetsOntoASlope) {
    Loaded l = load(kCharacters[0]);
    ASSERT_TRUE(l.data);
    Skeleton skeleton(*l.data);
    AnimationStateData stateData(*l.data);
    AnimationState state(stateData);
    play(skeleton, state, "character_Idle", 0.5f);
    Bone& target = *skeleton.findBone("character_left_foot_target");
    // The target is moved after the last apply, so no animation overwrites it. The leg only
    // follows once updateWorldTransform runs again.
    target.y += 6;
    target.rotation = 15;
    skeleton.updateWorldTransform();
    const Bone& foot = *skeleton.findBone("character_left_foot");
    // That one call refreshes both the target's and the foot's world positions, so the two can be
    // compared directly.
    EXPECT_NEAR(foot.worldX, target.worldX, 0.5f);
    EXPECT_NEAR(foot.worldY, target.worldY, 0.5f);
    EXPECT_NEAR(foot.worldRotationX(), 15, 0.1f);
}

// The near eye draws only inside the face window of the hood, however wide it
// opens: wide-eyed poses are cut to the window, the resting eye needs no cut.
TEST(Character, NearEyeIsClippedToTheHood) {
    for (const CharacterCase& c : kCharacters) {
        Loaded l = load(c);
        ASSERT_TRUE(l.data);
        Skeleton skeleton(*l.data);
        const Slot* window = skeleton.findSlot("face_window");
        // The checks short-circuit from slot to attachment to type; the cast below relies on all
        // of them having held.
        ASSERT_TRUE(window && window->attachment() && window->attachment()->type == AttachmentType::Clipping);
        const auto& clip = static_cast<const VertexAttachment&>(*window->attachment());
        SkeletonTriangles triangles;
        std::vector<TriangleVertex> out(kMeshVertices);
        int cut = 0;
        for (const auto& a : l.data->animations) {
            skeleton.setToSetupPose();
            a->apply(skeleton, -1, 0, false, nullptr, 1, MixBlend::Setup, MixDirection::In);
            skeleton.updateWorldTransform();
            // The length counts floats, two per corner, hence the stride of 2 below and the
            // halving for m. The corners are computed after the world transform so that they
            // follow the pose of this animation.
            std::vector<float> polygon(size_t(clip.worldVerticesLength));
            clip.computeWorldVertices(*window, 0, int(polygon.size()), polygon.data(), 0, 2);
            const auto order = skeleton.drawOrder;
            // With just these two slots drawn, the vertex count belongs to the eye alone. The
            // window must come first, since a clip affects the slots drawn after it. The full
            // order is put back after the build.
            skeleton.drawOrder = {skeleton.findSlot("face_window"), skeleton.findSlot("left_eye")};
            const size_t n = triangles.build(skeleton, out.data(), out.size());
            skeleton.drawOrder = order;
            // An uncut eye is a quad of two triangles, 6 vertices. Any other count is taken as
            // cut, including 0.
            cut += n != 6;
            const size_t m = polygon.size() / 2;
            // Sums twice the signed area of the polygon, of which only the sign is used. The unit
            // square (0,0), (1,0), (1,1), (0,1) gives 2, so a positive sum means counter-clockwise
            // corners. The modulo joins the last corner to the first.
            float area = 0;
            for (size_t k = 0; k < m; ++k)
                area += polygon[k * 2] * polygon[(k + 1) % m * 2 + 1] - polygon[(k + 1) % m * 2] * polygon[k * 2 + 1];
            for (size_t i = 0; i < n; ++i) {
                // Inside the convex window: on the inner side of every edge (with a little slack).
                bool inside = true;
                for (size_t k = 0; k < m && inside; ++k) {
                    const float ax = polygon[k * 2], ay = polygon[k * 2 + 1];
                    const float bx = polygon[(k + 1) % m * 2], by = polygon[(k + 1) % m * 2 + 1];
                    // Positive when the vertex lies left of the edge from a to b. For the edge
                    // (0,0) to (1,0) and the point (0.5, 0.5) it is 0.5.
                    const float side = (bx - ax) * (out[i].y - ay) - (by - ay) * (out[i].x - ax);
                    // For clockwise corners the inner side is on the right, so the sign is turned
                    // round. The value grows with the edge's length: on an edge 10 units long the
                    // slack is a distance of 0.001.
                    inside = (area > 0 ? side : -side) > -0.01f;
                }
                ASSERT_TRUE(inside) << a->name << " vertex " << i;
            }
        }
        // The player opens its eyes wide (peril, respawn, the plant); at rest the eye fits.
        if (&c == &kCharacters[0]) {
            EXPECT_GT(cut, 0);
        }
        // Integer division rounds down: with 9 animations the limit is 4, so at most 3 may start
        // with a cut eye.
        EXPECT_LT(cut, int(l.data->animations.size()) / 2);
    }
}

// 3.8 rotate keys turn the short way, so the generator splits half turns: the
// spit tumbles two whole turns, the jump's arm swings up through the front.
TEST(Character, BigSwingsSurviveTheShortWayRule) {
    Loaded l = load(kCharacters[0]);
    ASSERT_TRUE(l.data);
    Skeleton skeleton(*l.data);
    const Animation& spit = *l.data->findAnimation("character_Plant_Spit");
    float last = 0, turned = 0;
    for (float t = 0.01f; t <= 0.6f; t += 0.01f) {
        // Each sample starts from the setup pose, so the rotation depends on t alone and not on
        // earlier samples.
        skeleton.setToSetupPose();
        spit.apply(skeleton, -1, t, false, nullptr, 1, MixBlend::Setup, MixDirection::In);
        const float r = skeleton.findBone("root")->rotation;
        EXPECT_LE(r, last + 1e-3f) << t; // always clockwise
        // The differences telescope: the sum is the starting 0 minus the last rotation. Reaching
        // 720 below therefore needs the root to end near -720, which works only while rotations
        // are left unwrapped.
        turned += last - r;
        last = r;
    }
    EXPECT_NEAR(turned, 720, 1);
    const Animation& jump = *l.data->findAnimation("character_Jump");
    skeleton.setToSetupPose();
    jump.apply(skeleton, -1, 0.2f, false, nullptr, 1, MixBlend::Setup, MixDirection::In);
    // Measured against the bone's setup rotation. The sign matters: a swing of -210 would end in
    // the same pose as 150 but arrive the other way round, and it fails here.
    EXPECT_NEAR(skeleton.findBone("character_left_shoulder")->rotation - skeleton.findBone("character_left_shoulder")->data.rotation, 150, 1);
}

} // namespace
