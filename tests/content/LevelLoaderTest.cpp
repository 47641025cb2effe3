/*
 * Loads small made-up rooms through LevelLoader and checks the level records, the entities
 * created, the static colliders and the songs asked for. Fixture writes the maps, objects, prefabs
 * and level list to a temporary folder, connects the loaders to a GameWorld and a
 * RecordingServices, and runs Init, so each test starts with the list read but no room loaded. The
 * tests then call LoadLevel, UnloadCurrentRoom or StartTransit and compare the loader's current
 * and previous lists with what was recorded.
 */
#include "scenes/WorldManagers.h"
#include "ContentTestSupport.h"
#include "content/LevelLoader.h"
#include "content/ObjectLoader.h"
#include "core/Engine.h"
#include "ecs/TransformManager.h"
#include "ecs/World.h"
#include <gtest/gtest.h>

namespace {

// A map of width x 2 tiles of 64 pixels: 32 x width units wide.
std::string Map(int width, bool solid = true) {
    std::string data;
    // Two rows of `width` tiles, all tile 1; the comma goes before each tile but the first.
    for (int i = 0; i < width * 2; ++i)
        data += i ? ",1" : "1";
    return R"({"type": "map", "width": )" + std::to_string(width) +
           R"(, "height": 2, "tilewidth": 64, "tileheight": 64, "tilesets": [{"source": "ts.tsj"}], "layers": [
        {"type": "tilelayer", "name": "Ground", "data": [)" +
           data + "]" + (solid ? R"(, "properties": [{"name": "Solid", "type": "bool", "value": true}])" : "") + "}]}";
}

// Members are destroyed in reverse order, so the loaders go before the world and the services they
// point at.
struct Fixture {
    ContentFolder folder;
    RecordingServices recording;
    GameWorld world;
    ObjectLoader prefabs;
    LevelLoader levels;
    std::string out;

    Fixture() {
        folder.Write("ts.tsj", R"({"image": "Tiles/TilesetRuins.png", "type": "tileset"})");
        recording.AddTexture("TilesetRuins.png", 8, 8);
        // The crate's collider is static, so each crate placed in a room also shows up in
        // recording.statics.
        prefabs.path = folder.Write("objectList.json", R"({"Crate": {"Transform": {}, "Sprite": {},
            "ColliderRectangle": {"Static": true, "HalfWidth": 8, "HalfHeight": 8}}})");
        prefabs.services = recording.Services();
        prefabs.world = &world;
        prefabs.LoadPrefabs();
        std::string d = folder.path();
        folder.Write("narrow.tmj", Map(60));  // 1920 units
        folder.Write("wide.tmj", Map(120));   // 3840 units
        // One crate on its own and one inside a group: two objects a room, one of them in a group
        // list.
        folder.Write("objects.json", R"({"Crate": {"Position": [10, 20, 4]}, "G": {"IsGroup": true, "Crate": {}}})");
        // Four usable levels and two faulty ones. "Seven" has a direction outside 0 to 3, "Dead
        // End" leads to a level that is not listed, and "Wide" has no next level; the transit
        // tests depend on these differences.
        levels.path = folder.Write("LevelList.json", R"({
            "Wide": {"Tiled": ")" + d + R"(wide.tmj", "Objects": ")" + d + R"(objects.json", "Song": "B",
                     "Spawn": [0, 0, 0]},
            "Narrow": {"Tiled": ")" + d + R"(narrow.tmj", "Objects": ")" + d + R"(objects.json", "Song": "A",
                       "Spawn": [1, 2, 3], "NextLevel": "Wide", "TransitDirection": 1, "TransitDuration": 3,
                       "Lighting": [0.5, 0.5, 0.5, 1], "CanSpawnClone": true, "IsEnterAnimation": false},
            "Seven": {"Tiled": ")" + d + R"(narrow.tmj", "Objects": ")" + d + R"(objects.json", "Song": "A",
                      "Spawn": [0, 0, 0], "NextLevel": "Wide", "TransitDirection": 7},
            "Dead End": {"Tiled": ")" + d + R"(narrow.tmj", "Objects": ")" + d + R"(objects.json", "Song": "A",
                         "Spawn": [0, 0, 0], "NextLevel": "Nowhere"},
            "No Song": {"Tiled": "x", "Objects": "y", "Spawn": [0, 0, 0]},
            "Odd": 3
        })");
        levels.Use(&world, &prefabs);
        levels.UseServices(recording.Services());
        testing::internal::CaptureStdout();
        levels.Init();
        out = testing::internal::GetCapturedStdout();
        // The engine is shared by all tests and a transit changes both fields, so they are reset
        // here to keep one test from affecting the next.
        GetEngine().systemMask = 0xFFFFFFFF;
        GetEngine().stateFlags = 0;
    }
};

TEST(LevelLoaderTest, ReadsEveryWellFormedLevelWithItsDefaults) {
    Fixture f;
    EXPECT_NE(f.out.find("level \"No Song\" key \"Song\": missing"), std::string::npos) << f.out;
    EXPECT_NE(f.out.find("level \"Odd\" is not an object"), std::string::npos) << f.out;
    // Sorted by name, not in file order, with the two faulty entries left out.
    EXPECT_EQ(f.levels.levelNames, (std::vector<std::string>{"Dead End", "Narrow", "Seven", "Wide"}));
    const LevelRecord* wide = f.levels.Find("Wide");
    ASSERT_TRUE(wide);
    EXPECT_FLOAT_EQ(wide->transitDuration, 2);
    EXPECT_EQ(wide->lighting, (Vec4{1, 1, 1, 1}));
    EXPECT_TRUE(wide->isEnterAnimation);
    EXPECT_FALSE(wide->canSpawnClone);
    // The size is known before the room is loaded: 120 tiles at 32 units give 3840, and 2 rows
    // give 64.
    EXPECT_EQ(wide->mapSize, (Vec2{3840, 64}));
    const LevelRecord* narrow = f.levels.Find("Narrow");
    EXPECT_EQ(narrow->spawn, (Vec3{1, 2, 3}));
    EXPECT_FLOAT_EQ(narrow->transitDuration, 3);
    EXPECT_TRUE(narrow->canSpawnClone);
    EXPECT_FALSE(narrow->isEnterAnimation);
}

TEST(LevelLoaderTest, OffsetsByDirection) {
    Fixture f;
    const LevelRecord& wide = *f.levels.Find("Wide");
    // The offset is half of each room's extent added together: 1920 / 2 + 3840 / 2 = 2880,
    // negative for direction 1. Direction 7 gives no offset.
    EXPECT_EQ(LevelLoader::TransitOffset(*f.levels.Find("Narrow"), wide), (Vec2{-2880, 0}));
    EXPECT_EQ(LevelLoader::TransitOffset(*f.levels.Find("Seven"), wide), (Vec2{0, 0}));
    // Copies of the same 3840 x 64 room, so the distance is 32 + 32 = 64 up or down and 1920 +
    // 1920 = 3840 to the right.
    LevelRecord up = wide, down = wide, right = wide;
    up.transitDirection = 2;
    down.transitDirection = 3;
    right.transitDirection = 0;
    EXPECT_EQ(LevelLoader::TransitOffset(up, wide), (Vec2{0, 64}));
    EXPECT_EQ(LevelLoader::TransitOffset(down, wide), (Vec2{0, -64}));
    EXPECT_EQ(LevelLoader::TransitOffset(right, wide), (Vec2{3840, 0}));
}

TEST(LevelLoaderTest, LoadingBuildsTheRoomAndTheSameSongIsNotRestarted) {
    Fixture f;
    EXPECT_EQ(f.levels.GetCurrentLevelSize(), (Vec2{0, 0}));
    f.levels.LoadLevel("Narrow", 0);
    EXPECT_EQ(f.levels.currentLevel, "Narrow");
    EXPECT_EQ(f.levels.GetCurrentLevelSize(), (Vec2{1920, 64}));
    EXPECT_EQ(f.levels.currentTiles.size(), 2u); // the mesh entity and its one merged block
    EXPECT_EQ(f.levels.currentObjects.size(), 2u);
    EXPECT_EQ(f.recording.statics.size(), 3u);  // the block and two crates
    // Group numbers start at 1000, and this room has one group with one crate.
    EXPECT_EQ(f.levels.groupLists[1000].size(), 1u);
    f.levels.UnloadCurrentRoom();
    f.levels.LoadLevel("Narrow", 0);
    f.levels.LoadLevel("Seven", 0);
    // Three loads ask for song A, one of them after an unload, yet it starts once because
    // isPlaying still answers for it.
    EXPECT_EQ(f.recording.songsStarted, (std::vector<std::string>{"A"}));
    f.levels.LoadLevel("Wide", 0);
    EXPECT_EQ(f.recording.songsStarted, (std::vector<std::string>{"A", "B"}));
    // One fade, from the change to song B; unloading the room did not fade the music.
    EXPECT_EQ(f.recording.songsFaded, (std::vector<std::string>{"A"}));
    EXPECT_EQ(f.levels.groupLists[1002].size(), 1u); // group numbers never repeat
}

TEST(LevelLoaderTest, UnloadingTakesEveryEntityOfTheRoomWithIt) {
    Fixture f;
    f.levels.LoadLevel("Narrow", 0);
    // Without this, the check for an empty world would also pass if nothing had been loaded.
    ASSERT_FALSE(f.world.entities.empty());
    f.levels.UnloadCurrentRoom();
    EXPECT_TRUE(f.world.entities.empty()); // block colliders included
    EXPECT_TRUE(f.levels.currentTiles.empty());
    EXPECT_TRUE(f.world.Transforms(0)->storage.items.empty());
}

TEST(LevelLoaderTest, AnUnknownLevelOnlyEmptiesTheStaticStore) {
    Fixture f;
    f.levels.LoadLevel("Narrow", 0);
    auto tiles = f.levels.currentTiles;
    f.levels.LoadLevel("Atlantis", 0);
    EXPECT_EQ(f.levels.currentLevel, "Narrow");
    EXPECT_EQ(f.levels.currentTiles, tiles);
    // The static store is emptied even though the name is not found, while the old room's entities
    // and lists stay as they were.
    EXPECT_TRUE(f.recording.statics.empty());
}

TEST(LevelLoaderTest, TransitBuildsTheNextRoomInSlotOneAndKeepsTheOldAside) {
    Fixture f;
    f.levels.LoadLevel("Narrow", 0);
    // Copied first, because the transit puts the new room's entities in the current lists.
    auto oldTiles = f.levels.currentTiles, oldObjects = f.levels.currentObjects;
    ASSERT_TRUE(f.levels.StartTransit());
    EXPECT_EQ(f.levels.currentLevel, "Wide");
    EXPECT_EQ(f.levels.previousTiles, oldTiles);
    EXPECT_EQ(f.levels.previousObjects, oldObjects);
    ASSERT_FALSE(f.levels.currentTiles.empty());
    for (Entity e : f.levels.currentTiles)
        EXPECT_EQ(EntitySet(e), 1u);
    EXPECT_TRUE(GetEngine().stateFlags & SequenceActive);
    // The fixture set every mask bit, so zero here means the transit switched the whole Menu group
    // off.
    EXPECT_EQ(GetEngine().systemMask & MaskGroup::Menu, 0u);
}

TEST(LevelLoaderTest, ATransitWithoutANextLevelIsRefusedAndChangesNothing) {
    Fixture f;
    // One level names a next level that does not exist and the other names none; both get the same
    // refusal.
    for (const char* level : {"Dead End", "Wide"}) {
        f.levels.LoadLevel(level, 0);
        auto tiles = f.levels.currentTiles;
        // Shows that the next level is checked before anything is cleared, unlike LoadLevel with
        // an unknown name, which empties the static store.
        size_t statics = f.recording.statics.size();
        testing::internal::CaptureStdout();
        EXPECT_FALSE(f.levels.StartTransit());
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("no next level"), std::string::npos) << out;
        EXPECT_EQ(f.levels.currentLevel, level);
        EXPECT_EQ(f.levels.currentTiles, tiles);
        EXPECT_TRUE(f.levels.previousTiles.empty());
        EXPECT_EQ(f.recording.statics.size(), statics);
        EXPECT_EQ(GetEngine().systemMask, 0xFFFFFFFFu);
        EXPECT_FALSE(GetEngine().stateFlags & SequenceActive);
        // Removes this round's room so that the second level starts from an empty world.
        f.levels.UnloadCurrentRoom();
    }
}

} // namespace
