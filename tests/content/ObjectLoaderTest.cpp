/*
 * Feeds small JSON texts through the prefab loader and then the level placer, and checks the
 * entities, components and console output that result. Fixture wires both loaders to one world and
 * one recording of the services, and loads the prefabs in its constructor, so a test can
 * instantiate by name or place a whole object file at once. Placement needs that order, because
 * the placer draws on the prefabs already loaded. Group memberships come back through a callback
 * that appends to a list in the fixture.
 */
#include "scenes/WorldManagers.h"
#include "ContentTestSupport.h"
#include "content/LevelObjectLoader.h"
#include "content/ObjectLoader.h"
#include "ecs/TransformManager.h"
#include "ecs/World.h"
#include "gameplay/Wave.h"
#include "physics/RigidBody.h"
#include "render/Light.h"
#include "render/Sprite.h"
#include <gtest/gtest.h>

namespace {

// The repeated "Crate" key is deliberate: the second block replaces the collider (32 becomes 10,
// now static) and adds a body, while Transform and Sprite survive from the first. "Ghost" has no
// Transform, "Broken" is not an object, and "Lamp" carries a part name that must not stop it from
// loading.
const char* kPrefabs = R"({
    "Crate": {
        "Transform": {"Position": [50, 60, 4], "Scale": [64, 64, 1]},
        "Sprite": {"Color": [0.5, 0.5, 0.5, 1]},
        "ColliderRectangle": {"HalfWidth": 32, "HalfHeight": 32}
    },
    "Crate": {
        "ColliderRectangle": {"HalfWidth": 10, "HalfHeight": 10, "Static": true},
        "RigidBody": {"Weight": 2}
    },
    "Lamp": {
        "Transform": {"Position": [0, 0, 2]},
        "Sprite": {},
        "Light": {},
        "RigidBody": {},
        "Unknown": {"Whatever": 1}
    },
    "Ghost": {"Sprite": {}},
    "Pool": {"Transform": {"Position": [0, 0, 4]}, "Sprite": {"Texture": "Water.png"}, "Wave": {"NodeCount": 21}},
    "Broken": 12
})";

// The loaders keep pointers to the world and to each other, and the group callback captures this,
// so a Fixture must stay where it was built. Members are destroyed in reverse order, which lets
// both loaders go before the world they point to.
struct Fixture {
    ContentFolder folder;
    RecordingServices recording;
    GameWorld world;
    ObjectLoader prefabs;
    LevelObjectLoader placer;
    std::vector<std::pair<int32_t, Entity>> groups;

    Fixture() {
        prefabs.path = folder.Write("objectList.json", kPrefabs);
        // Touching the key creates the mesh entry beforehand, so the 21-node "Pool" has a surface
        // to find and the wave test can compare its address.
        recording.meshes["wave21"];
        prefabs.services = recording.Services();
        prefabs.world = &world;
        placer.services = recording.Services();
        placer.objects = &prefabs;
        placer.world = &world;
        placer.addGroupMember = [this](int32_t g, Entity e) { groups.push_back({g, e}); };
        // Loading reports the broken prefab on stdout. The text is kept so that a test can check
        // it later.
        testing::internal::CaptureStdout();
        prefabs.LoadPrefabs();
        loadOutput = testing::internal::GetCapturedStdout();
    }
    // Looks in set 0 only, so an entity instantiated into set 1 is not found here.
    Transform* TransformOf(Entity e) { return world.Transforms(0)->Find(e); }
    Sprite* SpriteOf(Entity e) { return world.Manager<SpriteManager>(0, CSprite)->Find(e); }
    // The cast is unchecked: T has to be the component class that belongs to the type constant
    // passed in.
    template <typename T>
    T* Get(Entity e, int type) { return static_cast<T*>(world.GetComponent(e, type)); }
    std::string loadOutput;
};

TEST(ObjectLoaderTest, ADuplicatePrefabNameKeepsTheUnionAndTheLaterDefinitionWins) {
    Fixture f;
    EXPECT_NE(f.loadOutput.find("prefab \"Broken\" is not an object"), std::string::npos) << f.loadOutput;
    auto* collider = static_cast<const Collider*>(f.prefabs.Prototype(PartCollider, "Crate"));
    ASSERT_TRUE(collider);
    EXPECT_FLOAT_EQ(collider->HalfWidth, 10);
    EXPECT_TRUE(collider->isStatic);
    EXPECT_TRUE(f.prefabs.Prototype(PartTransform, "Crate"));
    EXPECT_TRUE(f.prefabs.Prototype(PartSprite, "Crate"));
    EXPECT_TRUE(f.prefabs.Prototype(PartRigidBody, "Crate"));
}

TEST(ObjectLoaderTest, APrefabWithoutTransformCannotBeInstantiated) {
    Fixture f;
    // The serial is compared before and after, which catches an entity that was created and then
    // dropped on the failure path, not just a wrong return value.
    uint32_t before = f.world.serial;
    EXPECT_EQ(f.prefabs.Instantiate("Ghost", true, 0), NoEntity);
    EXPECT_EQ(f.prefabs.Instantiate("Nobody", true, 0), NoEntity);
    EXPECT_EQ(f.world.serial, before); // nothing was created
}

// The active flag reaches just the parts that show. Transform and body stay active even when the
// object is placed inactive.
TEST(ObjectLoaderTest, InactiveObjectsHaveInactiveSpriteAndLightOnly) {
    Fixture f;
    Entity e = f.prefabs.Instantiate("Lamp", false, 0);
    ASSERT_NE(e, NoEntity);
    EXPECT_EQ(f.world.GetRecord(e)->name, "Lamp");
    EXPECT_FALSE(f.SpriteOf(e)->active);
    EXPECT_FALSE(f.Get<Light>(e, CLight)->active);
    EXPECT_TRUE(f.TransformOf(e)->active);
    EXPECT_TRUE(f.Get<RigidBody>(e, CRigidBody)->active);
    Entity lit = f.prefabs.Instantiate("Lamp", true, 0);
    EXPECT_TRUE(f.SpriteOf(lit)->active);
    EXPECT_TRUE(f.Get<Light>(lit, CLight)->active);
}

TEST(ObjectLoaderTest, ObjectsOfOnePrefabShareNoState) {
    Fixture f;
    Entity a = f.prefabs.Instantiate("Crate", true, 0);
    Entity b = f.prefabs.Instantiate("Crate", true, 1);
    // Writing to one crate and reading the other shows that the components are copies of the
    // prototype, not references to it.
    f.Get<RigidBody>(a, CRigidBody)->Velocity = {5, 5, 0};
    EXPECT_EQ(f.Get<RigidBody>(b, CRigidBody)->Velocity, (Vec3{0, 0, 0}));
    EXPECT_EQ(EntitySet(b), 1u);
    EXPECT_TRUE(f.world.Transforms(1)->Find(b));
    EXPECT_FALSE(f.world.Transforms(0)->Find(b));
}

TEST(ObjectLoaderTest, AWaveGivesItsSpriteTheWaterSurfaceMesh) {
    Fixture f;
    Entity e = f.prefabs.Instantiate("Pool", true, 0);
    auto* wave = f.Get<Wave>(e, CWave);
    ASSERT_TRUE(wave);
    EXPECT_EQ(wave->NodeCount, 21u);
    // The surface has two vertices per node: 21 x 2 = 42.
    EXPECT_EQ(wave->vertices.size(), 42u);
    EXPECT_EQ(wave->mesh, &f.recording.meshes["wave21"]);
    EXPECT_EQ(f.SpriteOf(e)->mesh, wave->mesh);
}

// The first crate gives no position and lands at (0, 0) with depth 0, not at the prefab's (50, 60,
// 4). The second splits [100, -20, 6] into a 2D position and a depth of 6.
TEST(LevelObjectLoaderTest, PlacementReplacesThePrefabPositionAndDefaultsToTheOrigin) {
    Fixture f;
    std::vector<Entity> created;
    f.placer.Load(f.folder.Write("objects.json", R"({
        "Crate": {},
        "Crate": {"Position": [100, -20, 6], "EmissionLevel": 2},
        "Lamp": {"IsActive": false}
    })"),
                  0, created);
    ASSERT_EQ(created.size(), 3u);
    EXPECT_EQ(f.TransformOf(created[0])->position, (Vec2{0, 0}));
    EXPECT_EQ(f.TransformOf(created[0])->depth, 0);
    EXPECT_EQ(f.TransformOf(created[1])->position, (Vec2{100, -20}));
    EXPECT_EQ(f.TransformOf(created[1])->depth, 6);
    EXPECT_EQ(f.world.GetRecord(created[1])->layer, 4); // chosen from the prefab's depth
    // The collider has to move with the placement, otherwise the object would collide somewhere
    // other than where it is drawn.
    EXPECT_EQ(f.Get<Collider>(created[1], CCollider)->centre, (Vec2{100, -20}));
    EXPECT_EQ(f.SpriteOf(created[1])->colour, (Vec4{1, 1, 1, 1})); // 0.5 x 2, alpha kept
    EXPECT_FALSE(f.SpriteOf(created[2])->active);
    EXPECT_EQ(f.world.GetRecord(created[0])->group, 0);
    // The static crate went into the static store once per object, each at its place.
    ASSERT_EQ(f.recording.statics.size(), 2u);
    EXPECT_EQ(f.recording.statics[0].centre, (Vec2{0, 0}));
    EXPECT_EQ(f.recording.statics[1].centre, (Vec2{100, -20}));
}

// Numbers are handed out per group in file order: First 1000, Lonely 1001, Third 1002. "NotAGroup"
// has 1 instead of true, so it is looked up as a prefab and takes no number, and neither does
// "Missing". The numeric "Note" inside a group creates nothing.
TEST(LevelObjectLoaderTest, GroupsCountFromAThousandAndAMissingPrefabConsumesItsNumber) {
    Fixture f;
    std::vector<Entity> created;
    std::string path = f.folder.Write("objects.json", R"({
        "First": {"IsGroup": true, "Crate": {}, "Lamp": {}, "Note": 3},
        "Lonely": {"IsGroup": true, "Phantom": {}},
        "NotAGroup": {"IsGroup": 1},
        "Missing": {},
        "Third": {"IsGroup": true, "Lamp": {"Position": [1, 2, 3]}}
    })");
    testing::internal::CaptureStderr();
    f.placer.Load(path, 0, created);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Requested prefab with name \"Phantom\"\n"), std::string::npos) << err;
    EXPECT_NE(err.find("Requested prefab with name \"NotAGroup\"\n"), std::string::npos) << err;
    EXPECT_NE(err.find("Requested prefab with name \"Missing\"\n"), std::string::npos) << err;
    ASSERT_EQ(created.size(), 3u);
    ASSERT_EQ(f.groups.size(), 3u);
    EXPECT_EQ(f.groups[0].first, 1000);
    EXPECT_EQ(f.groups[1].first, 1000);
    EXPECT_EQ(f.groups[2].first, 1002); // 1001 went to the group whose prefab is missing
    EXPECT_EQ(f.world.GetRecord(created[2])->group, 1002);
    EXPECT_EQ(f.placer.groupCounter, 1003);
    // The counter carries on into the next file.
    f.placer.Load(f.folder.Write("more.json", R"({"G": {"IsGroup": true, "Lamp": {}}})"), 0, created);
    EXPECT_EQ(f.groups.back().first, 1003);
}

TEST(LevelObjectLoaderTest, MalformedObjectFilesPlaceNothingAndSayWhich) {
    Fixture f;
    std::vector<Entity> created;
    // Three ways to fail: text cut off, a root that is an array, and nesting deep enough to
    // exhaust the stack of a parser that recurses without a limit.
    const std::pair<const char*, std::string> cases[] = {
        {"truncated.json", R"({"Crate": {"Position": [1, 2)"},
        {"array.json", R"([{"Crate": {}}])"},
        {"deep.json", "{\"Crate\": " + std::string(200000, '[')},
    };
    for (const auto& [name, text] : cases) {
        testing::internal::CaptureStdout();
        f.placer.Load(f.folder.Write(name, text), 0, created);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find(name), std::string::npos) << out;
        // One newline means one message per bad file, with no follow-up errors.
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    }
    EXPECT_TRUE(created.empty());
    testing::internal::CaptureStdout();
    f.placer.Load(f.folder.path() + "absent.json", 0, created); // silent
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

} // namespace
