/*
 * Checks skeletal animation from the catalogue files to the finished vertices. A JSON list names
 * skeletons with their atlas and data files, and a second file gives cross-fade times for pairs of
 * animations. The catalogue must be loaded before a component is added, because the component
 * finds its skeleton by name. UpdateSkeletons then advances the animation, applies bone overrides,
 * places the skeleton at its entity and builds the mesh, so world positions and vertices are read
 * after that call. The last test loads the game's own data through the engine.
 */
#include "scenes/WorldManagers.h"
#include "ecs/Transform.h"
#include "ecs/TransformManager.h"
#include "ecs/World.h"
#include "physics/Collider.h"
#include "platform/spine/AnimationState.h"
#include "platform/spine/Skeleton.h"
#include "platform/spine/SkeletonData.h"
#include "core/Engine.h"
#include "render/AnimationSystem.h"
#include "render/SpineAnimManager.h"
#include "support/EngineDriver.h"
#include <fstream>
#include <gtest/gtest.h>

namespace {

// Built from the source folder, so the tests do not depend on the directory they are run from.
const std::string Fixtures = std::string(VARNHOLD_SOURCE_DIR) + "/tests/anim/fixtures/";

// The folder must end in a separator, since the name is simply appended. The stream closes at the
// end of its statement, so the file is complete when the path is returned, and an existing file is
// replaced.
std::string WriteFile(const std::string& folder, const std::string& name, const std::string& text) {
    std::string path = folder + name;
    std::ofstream(path) << text;
    return path;
}

// Loads a catalogue with one skeleton, "figure", into a fresh world for each test.
class SkeletalAnimation : public ::testing::Test {
protected:
    void SetUp() override {
        folder = MakeTempFolder("anim");
        std::string list = WriteFile(folder, "SpineAnim.json",
                                     R"({"spine": [{"dataName": "figure", "atlasFile": ")" + Fixtures +
                                         R"(figure.atlas", "jsonFile": ")" + Fixtures +
                                         R"(figure.json", "scale": 1.0}]})");
        // The entry for "nobody" names a skeleton that is not in the list. Loading has to succeed
        // all the same and must not create one.
        std::string mixes = WriteFile(folder, "SpineAnimMixData.json",
                                      R"({"figure": [{"leftAnim": "idle", "rightAnim": "jump", "mixDuration": 0.4}],
                                          "nobody": [{"leftAnim": "a", "rightAnim": "b", "mixDuration": 1}]})");
        skeletons = world.Manager<SpineAnimManager>(0, CSpineAnimation);
        std::string error;
        ASSERT_TRUE(skeletons->LoadCatalogue(list, mixes, error)) << error;
    }

    // Transform and collider go on before the animation, because adding the animation reads the
    // scale and the half height from them. A negative half height means no collider.
    Entity MakeFigure(Vec2 at, float defaultMix, Vec3 scale = {1, 1, 1}, float halfHeight = -1) {
        Entity e = world.CreateEntity("Figure", 0);
        Transform t;
        t.position = at;
        t.scale = scale;
        world.AddComponent(e, t);
        if (halfHeight >= 0) {
            Collider c;
            c.HalfHeight = halfHeight;
            world.AddComponent(e, c);
        }
        SpineAnimation proto;
        proto.skeletonName = "figure";
        proto.defaultMix = defaultMix;
        world.AddComponent(e, proto);
        return e;
    }
    SpineAnimation& Of(Entity e) { return *skeletons->Get(e); }
    // The bone's world position is the one from the last pose, so call UpdateSkeletons before
    // reading it.
    float BodyX(Entity e) { return Of(e).skeleton->findBone("body")->worldX; }

    GameWorld world;
    SpineAnimManager* skeletons = nullptr;
    std::string folder;
};

// This figure has no collider, so the fixed drop of 64 applies: 200 - 64 = 136.
TEST_F(SkeletalAnimation, TheRootSits64UnitsBelowTheEntity) {
    Entity e = MakeFigure({100, 200}, 0.5f);
    AnimationSystem::UpdateSkeletons(world, 1.0f / 60);
    skel::Bone* root = Of(e).skeleton->findBone("root");
    EXPECT_FLOAT_EQ(root->worldX, 100);
    EXPECT_FLOAT_EQ(root->worldY, 136);
}

// A skeleton is posed once when it is made, before it stands at its entity: a
// spring (a 4.2 physics constraint) must not take that pose as where its bone
// was, or the first frame at the entity would swing it across the room.
TEST(SkeletonCatalogue, ASpringStartsWhereItsEntityStands) {
    std::string folder = MakeTempFolder("anim-spring");
    // The tail has no offset from the root, so its world x should equal the entity's. The idle
    // animation is empty, which leaves the spring as the only thing that could move it.
    WriteFile(folder, "spring.json", R"({"skeleton": {"spine": "4.2.00"},
        "bones": [{"name": "root"}, {"name": "tail", "parent": "root", "length": 50}],
        "physics": [{"name": "sway", "bone": "tail", "x": 1}],
        "animations": {"idle": {}}})");
    std::string list = WriteFile(folder, "SpineAnim.json",
                                 R"({"spine": [{"dataName": "spring", "atlasFile": ")" + Fixtures +
                                     R"(figure.atlas", "jsonFile": ")" + folder + R"(spring.json", "scale": 1}]})");
    GameWorld world;
    auto* skeletons = world.Manager<SpineAnimManager>(0, CSpineAnimation);
    std::string error;
    // The mix file named here was never written. Mix data is optional, and loading still succeeds.
    ASSERT_TRUE(skeletons->LoadCatalogue(list, folder + "none.json", error)) << error;
    Entity e = world.CreateEntity("Spring", 0);
    Transform t;
    t.position = {900, 300};
    world.AddComponent(e, t);
    SpineAnimation proto;
    proto.skeletonName = "spring";
    ASSERT_NE(world.AddComponent(e, proto), nullptr);
    // Half a second of frames is checked one by one, as a swing could have settled by the end.
    for (int frame = 0; frame < 30; ++frame) {
        AnimationSystem::UpdateSkeletons(world, 1.0f / 60);
        EXPECT_NEAR(skeletons->Get(e)->skeleton->findBone("tail")->worldX, 900, 0.01f) << "frame " << frame;
    }
}

// With a collider the drop is its half height, 48, and not the usual 64. The negative x scale must
// survive, as it mirrors the figure.
TEST_F(SkeletalAnimation, AddTakesTheScaleAndStandsOnTheCollider) {
    Entity e = MakeFigure({0, 0}, 0.5f, {-1, 2, 1}, 48);
    EXPECT_EQ(Of(e).skeleton->scaleX, -1);
    EXPECT_EQ(Of(e).skeleton->scaleY, 2);
    EXPECT_EQ(Of(e).skeleton->y, -48);
    SpineAnimation again;
    again.skeletonName = "figure";
    EXPECT_EQ(world.AddComponent(e, again), nullptr); // one per entity
}

TEST_F(SkeletalAnimation, MeshHoldsSixVerticesPerRegionAndThreePerMeshTriangle) {
    Entity e = MakeFigure({0, 0}, 0.5f);
    AnimationSystem::UpdateSkeletons(world, 0.01f);
    SpineAnimation& a = Of(e);
    // The region is a quad of two triangles, which makes 6 vertices, and the mesh adds four
    // triangles, which makes 12. Vertices are written out per triangle and not shared.
    ASSERT_EQ(a.vertexCount, 6u + 12u); // the bounding box adds nothing
    // Region corners 0, 2, 3 and 0, 1, 2 around the body bone at y = 40 - 64.
    EXPECT_NEAR(a.vertices[0].position[0], -16, 1e-4);
    // The region reaches 16 to the sides and 32 up and down from the bone, so the first two
    // vertices are opposite corners.
    EXPECT_NEAR(a.vertices[0].position[1], -24 - 32, 1e-4);
    EXPECT_NEAR(a.vertices[1].position[0], 16, 1e-4);
    EXPECT_NEAR(a.vertices[1].position[1], -24 + 32, 1e-4);
    for (uint32_t i = 0; i < a.vertexCount; ++i)
        EXPECT_EQ(a.vertices[i].position[2], 1);
    // The cape's slot colour tints its triangles.
    EXPECT_FLOAT_EQ(a.vertices[6].colour[1], 0);
    EXPECT_NEAR(a.vertices[6].colour[3], 128.0f / 255, 1e-3);
    EXPECT_FLOAT_EQ(a.vertices[0].colour[1], 1);
}

// The body stands at x 0 in idle and 100 in run. Halfway through the 0.2 s fade it is therefore
// near 50.
TEST_F(SkeletalAnimation, DefaultMixSetsTheCrossFadeTime) {
    Entity e = MakeFigure({0, 0}, 0.2f);
    SpineAnimation& a = Of(e);
    a.state->setAnimation(0, "idle", true);
    AnimationSystem::UpdateSkeletons(world, 0.5f);
    skel::TrackEntry* run = a.state->setAnimation(0, "run", true);
    ASSERT_NE(run, nullptr);
    EXPECT_FLOAT_EQ(run->mixDuration, 0.2f);
    AnimationSystem::UpdateSkeletons(world, 0.1f);
    EXPECT_NEAR(BodyX(e), 50, 1);
    // 0.11 s brings the total to 0.21 s, clearly past the end of the fade, so rounding cannot
    // leave a trace of idle.
    AnimationSystem::UpdateSkeletons(world, 0.11f);
    EXPECT_NEAR(BodyX(e), 100, 1e-3);
}

// The pair idle to jump has 0.4 s in the mix file, which wins over the component's 0.2. Idle plays
// for a frame first, so that jump has something to fade from.
TEST_F(SkeletalAnimation, MixDataOverridesTheDefaultForItsPair) {
    Entity e = MakeFigure({0, 0}, 0.2f);
    SpineAnimation& a = Of(e);
    a.state->setAnimation(0, "idle", true);
    AnimationSystem::UpdateSkeletons(world, 0.1f);
    EXPECT_FLOAT_EQ(a.state->setAnimation(0, "jump", true)->mixDuration, 0.4f);
    EXPECT_EQ(skeletons->FindSkeleton("nobody"), nullptr);
}

// A step of 0.4 s at half speed moves the track on by 0.2 s.
TEST_F(SkeletalAnimation, TimeScaleSlowsTheAnimation) {
    Entity e = MakeFigure({0, 0}, 0.0f);
    SpineAnimation& a = Of(e);
    a.timeScale = 0.5f;
    a.state->setAnimation(0, "idle", true);
    AnimationSystem::UpdateSkeletons(world, 0.4f);
    EXPECT_NEAR(a.state->current(0)->trackTime, 0.2f, 1e-5);
}

// An override sets the bone's position relative to its parent, so y 40 becomes 40 - 64 in the
// world. The update uses up the list and leaves its count at zero.
TEST_F(SkeletalAnimation, BoneOverridesApplyForOneFrame) {
    Entity e = MakeFigure({0, 0}, 0.5f);
    SpineAnimation& a = Of(e);
    skel::Bone* body = a.skeleton->findBone("body");
    ASSERT_TRUE(a.OverrideBone(body, 0, 30, 40));
    AnimationSystem::UpdateSkeletons(world, 0.01f);
    EXPECT_FLOAT_EQ(body->worldX, 30);
    EXPECT_FLOAT_EQ(body->worldY, 40 - 64);
    EXPECT_EQ(a.overrideCount, 0);
    AnimationSystem::UpdateSkeletons(world, 0.01f);
    EXPECT_FLOAT_EQ(body->worldX, 30); // the pose stays until something keys it
    // The loop starts at 1, so it adds one less than the maximum. The call after it takes the last
    // place, and the next is refused, not written past the end.
    for (int i = 1; i < SpineAnimation::MaxOverrides; ++i)
        EXPECT_TRUE(a.OverrideBone(body, 0, 0, 0));
    EXPECT_TRUE(a.OverrideBone(body, 0, 0, 0));
    EXPECT_FALSE(a.OverrideBone(body, 0, 0, 0));
}

// The second figure is in slot 1 while slot 0 is the current room. Its vertex count stays at zero,
// which also shows that adding a component builds no mesh by itself.
TEST_F(SkeletalAnimation, OnlyTheCurrentRoomIsPosed) {
    Entity here = MakeFigure({0, 0}, 0.5f);
    world.slots[1].set = 1;
    Entity e = world.CreateEntity("Elsewhere", 1);
    Transform t;
    t.position = {500, 500};
    world.AddComponent(e, t);
    SpineAnimation proto;
    proto.skeletonName = "figure";
    world.AddComponent(e, proto);
    AnimationSystem::UpdateSkeletons(world, 0.01f);
    EXPECT_GT(Of(here).vertexCount, 0u);
    EXPECT_EQ(Of(e).vertexCount, 0u);
}

// The first of two is removed, and the second must keep its own animation state. It is looked up
// again afterwards, with no reference held across the removal. Run is the first animation on its
// track, so there is no fade and the body is at 10 + 100 at once.
TEST_F(SkeletalAnimation, RemovingKeepsTheOthersPlaying) {
    Entity a = MakeFigure({0, 0}, 0.5f);
    Entity b = MakeFigure({10, 0}, 0.5f);
    Of(b).state->setAnimation(0, "run", true);
    world.DestroyEntity(a);
    EXPECT_EQ(skeletons->Get(a), nullptr);
    AnimationSystem::UpdateSkeletons(world, 0.01f);
    EXPECT_NEAR(BodyX(b), 110, 1e-3);
}

// The failure shows up as a null component, so callers have to check what AddComponent returns.
TEST_F(SkeletalAnimation, UnknownSkeletonNamesGiveNoComponent) {
    Entity e = world.CreateEntity("Ghost", 0);
    SpineAnimation proto;
    proto.skeletonName = "ghost";
    EXPECT_EQ(world.AddComponent(e, proto), nullptr);
}

// A listed skeleton whose data cannot be read makes the whole load fail with a message, unlike the
// malformed lists in the next test. The manager needs no world for loading.
TEST(SkeletonCatalogue, AnUnreadableSkeletonFailsWithTheReadersText) {
    std::string folder = MakeTempFolder("anim-broken");
    std::string list = WriteFile(folder, "SpineAnim.json",
                                 R"({"spine": [{"dataName": "broken", "atlasFile": ")" + Fixtures +
                                     R"(figure.atlas", "jsonFile": ")" + Fixtures + R"(broken.json", "scale": 1}]})");
    SpineAnimManager manager(nullptr);
    std::string error;
    EXPECT_FALSE(manager.LoadCatalogue(list, folder + "none.json", error));
    EXPECT_FALSE(error.empty());
}

TEST(SkeletonCatalogue, MalformedListsAreReportedAndSkipped) {
    std::string folder = MakeTempFolder("anim-lists");
    // In turn: an empty file, an array at the top, a number where the list belongs, entries of the
    // wrong type, and text that breaks off. All count as an empty catalogue, not as a failure. The
    // same file is rewritten for each text, and a new manager keeps the cases apart.
    const char* lists[] = {"", "[1, 2]", R"({"spine": 3})", R"({"spine": [{"dataName": 4}, 7]})", "{\"spine\": [{"};
    for (const char* text : lists) {
        SpineAnimManager manager(nullptr);
        std::string error;
        EXPECT_TRUE(manager.LoadCatalogue(WriteFile(folder, "list.json", text), folder + "none.json", error)) << text;
        EXPECT_TRUE(manager.skeletons.empty());
    }
}

} // namespace

namespace {
// Guards the names that must exist in the shipped skeletons, so renaming one in the data fails
// here.
TEST(ShippedSkeletons, ThePlayerAndTheCloneLoadWithTheirAnimations) {
    EngineDriver driver;
    auto* skeletons = GetEngine().world->Manager<SpineAnimManager>(0, CSpineAnimation);
    const SkeletonRecord* player = skeletons->FindSkeleton("player");
    const SkeletonRecord* clone = skeletons->FindSkeleton("clone");
    ASSERT_NE(player, nullptr);
    ASSERT_NE(clone, nullptr);
    for (const char* name : {"character_Idle", "character_Run", "character_Jump", "character_Idle_Aiming"})
        EXPECT_NE(player->data->findAnimation(name), nullptr) << name;
    EXPECT_NE(clone->data->findAnimation("clone_Idle"), nullptr);
    // Bones are found by index and a missing one is negative, so the check differs from the null
    // check for animations.
    for (const char* bone : {"character_left_shoulder", "character_head", "character_Neck"})
        EXPECT_GE(player->data->findBone(bone), 0) << bone;
    // An empty list would mean that the mix file had no usable pair for the player.
    EXPECT_FALSE(player->mixes.empty());
}
} // namespace
