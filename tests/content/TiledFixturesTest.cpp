// Maps written by Tiled itself (fixtures/tiled, made once by make.py there): its
// own example maps, small maps of each feature the loader reads, and a shipped
// room saved again by Tiled.
#include "scenes/WorldManagers.h"
#include "ContentTestSupport.h"
#include "content/LevelLoader.h"
#include "content/ObjectLoader.h"
#include "content/TiledLoader.h"
#include "ecs/TransformManager.h"
#include "ecs/World.h"
#include "render/Sprite.h"
#include "support/GameRoom.h"
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

namespace {

// File names are appended straight to this path, so the trailing slash has to stay.
const std::string kFixtures = std::string(VARNHOLD_SOURCE_DIR) + "/tests/content/fixtures/tiled/";

struct BuiltMesh {
    std::string texture;
    std::vector<VertexPCT> vertices;
};

// Loads a map into a world of its own. The mesh callback keeps a pointer to this fixture, so a
// fixture must not be copied or moved once built. Entities and meshes pile up over several loads,
// while the printed text is replaced by each one.
struct MapFixture {
    RecordingServices recording;
    GameWorld world;
    TiledLoader loader;
    std::vector<Entity> created;
    std::vector<BuiltMesh> meshes;
    std::string out;

    MapFixture() {
        // The tileset images' frame grids, as a texture list would give them.
        recording.AddTexture("stone.png", 3, 4);
        recording.AddTexture("wood.png", 2, 2);
        recording.AddTexture("TilesetRuins.png", 8, 8);
        loader.services = recording.Services();
        // This has to follow the assignment above, which would otherwise put the recorder's own
        // callback back. The name that arrives is the tileset image's, so a test can tell Stone
        // meshes from Wood ones.
        loader.services.createStaticMesh = [this](const std::string& name, const std::vector<VertexPCT>& v,
                                                  const std::vector<uint32_t>&) -> Mesh* {
            meshes.push_back({name, v});
            return nullptr;
        };
        loader.world = &world;
    }
    void Load(const std::string& path) {
        testing::internal::CaptureStdout();
        loader.LoadMap(path, created, 0, false);
        out = testing::internal::GetCapturedStdout();
    }
    // Gives copies in the order the entities were created, which the tests rely on when they index
    // the result.
    std::vector<Collider> Colliders() {
        std::vector<Collider> c;
        for (Entity e : created)
            if (auto* found = static_cast<Collider*>(world.GetComponent(e, CCollider)))
                c.push_back(*found);
        return c;
    }
    // Tells drawn layers from collider blocks by the record's name: a block carries its layer's
    // name, a drawn layer the fixed one. A layer using two tilesets counts twice.
    int TileSets() {
        return static_cast<int>(std::count_if(created.begin(), created.end(), [&](Entity e) {
            return world.GetRecord(e)->name == "TileSet";
        }));
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::istringstream s(out);
        for (std::string line; std::getline(s, line);)
            lines.push_back(line);
        return lines;
    }
};

// Checks the texture corners of one tile. The pointer must lead to four vertices in a row, running
// top-left, top-right, bottom-right, bottom-left. The tolerance absorbs rounding from turning
// pixels into frame units.
void ExpectCorners(const VertexPCT* quad, const TileCorners& k, const std::string& what) {
    const Vec2 expected[4] = {k.a, k.b, k.c, k.d};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(quad[i].uv[0], expected[i].x, 1e-5) << what << " corner " << i;
        EXPECT_NEAR(quad[i].uv[1], expected[i].y, 1e-5) << what << " corner " << i;
    }
}

// Tile `t` of the Stone tileset (4 columns of 32 pixels, margin 1, spacing 1, an
// image of 133 x 100 listed with a 4 x 3 grid) in frame units.
Vec4 StoneTile(int t) {
    // A tile and its spacing take 33 pixels, after a margin of 1. Tile 6 is column 2 of row 1, so
    // it runs from pixel (67, 34) to (99, 66).
    float left = 1 + (t % 4) * 33.0f, top = 1 + (t / 4) * 33.0f;
    // The order is left, top, right, bottom. Tile 6 gives about 2.015, 1.02, 2.977, 1.98, slightly
    // inside the whole frame from (2, 1) to (3, 2), so a loader that ignored margin and spacing
    // would fail the corner checks.
    return {left / 133 * 4, top / 100 * 3, (left + 32) / 133 * 4, (top + 32) / 100 * 3};
}

TEST(TiledFixturesTest, EveryLayerDataFormGivesTheSameTilesAndColliders) {
    MapFixture csv;
    csv.Load(kFixtures + "features/data-csv.tmj");
    EXPECT_EQ(csv.out, "");
    ASSERT_EQ(csv.meshes.size(), 2u); // Stone and Wood tiles, one mesh each
    // Row 0 holds ids 1, 2, _, 13; row 1 holds 3 flipped vertically, _, 16, 12.
    EXPECT_EQ(csv.meshes[0].texture, "stone.png");
    // Wood's ids start at 13, so Stone owns 1, 2, 3 and 12 here. The quads stand row by row with
    // four vertices each, which puts the flipped id 3 at vertex 8.
    ASSERT_EQ(csv.meshes[0].vertices.size(), 4u * 4);
    ExpectCorners(&csv.meshes[0].vertices[0], OrientCorners(StoneTile(0), 1), "id 1");
    // The raw id goes in with its flags: 0x40000000 is the vertical flip, and the id 3 below it is
    // tile 2, as ids start at 1.
    ExpectCorners(&csv.meshes[0].vertices[8], OrientCorners(StoneTile(2), 0x40000003u), "id 3 flipped");
    EXPECT_EQ(csv.meshes[1].texture, "wood.png");
    ASSERT_EQ(csv.meshes[1].vertices.size(), 2u * 4);
    // Id 16 is Wood's tile 3, at column 1 of row 1 in a 2 x 2 grid. Its quad follows that of id
    // 13.
    ExpectCorners(&csv.meshes[1].vertices[4], OrientCorners({1, 1, 2, 2}, 16), "id 16");
    // Row 0 has runs over columns 0-1 and 3, row 1 over 0 and 2-3. No run matches one below it at
    // both ends, so nothing merges. A run may mix tilesets, as 16 and 12 do.
    ASSERT_EQ(csv.Colliders().size(), 4u);

    for (const char* form : {"base64", "zlib", "gzip", "zstd"}) {
        MapFixture f;
        f.Load(kFixtures + "features/data-" + form + ".tmj");
        EXPECT_EQ(f.out, "") << form;
        ASSERT_EQ(f.meshes.size(), csv.meshes.size()) << form;
        for (size_t m = 0; m < f.meshes.size(); ++m) {
            ASSERT_EQ(f.meshes[m].vertices.size(), csv.meshes[m].vertices.size()) << form;
            for (size_t v = 0; v < f.meshes[m].vertices.size(); ++v) {
                EXPECT_EQ(f.meshes[m].vertices[v].position[0], csv.meshes[m].vertices[v].position[0]) << form;
                EXPECT_EQ(f.meshes[m].vertices[v].uv[0], csv.meshes[m].vertices[v].uv[0]) << form;
                EXPECT_EQ(f.meshes[m].vertices[v].uv[1], csv.meshes[m].vertices[v].uv[1]) << form;
            }
        }
        std::vector<Collider> a = f.Colliders(), b = csv.Colliders();
        ASSERT_EQ(a.size(), b.size()) << form;
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].centre, b[i].centre) << form;
            EXPECT_EQ(a[i].HalfWidth, b[i].HalfWidth) << form;
        }
    }
}

TEST(TiledFixturesTest, GroupsVisibilityTheSolidValueAndSeveralTilesets) {
    MapFixture f;
    f.Load(kFixtures + "features/layers.tmj");
    // Drawn: "Back" (in a group) with Stone and Wood, "Ground", "Fence", "Vines".
    // Not drawn: "Secret" (hidden) and "Unseen" (its group is hidden).
    EXPECT_EQ(f.TileSets(), 5);
    std::vector<std::string> textures;
    for (const BuiltMesh& m : f.meshes)
        textures.push_back(m.texture);
    EXPECT_EQ(textures, (std::vector<std::string>{"stone.png", "wood.png", "stone.png", "wood.png", "stone.png"}));
    // Back's first tile, with margin and spacing; its flipped Wood tile 15.
    ExpectCorners(&f.meshes[0].vertices[0], OrientCorners(StoneTile(0), 1), "Back id 1");
    ASSERT_EQ(f.meshes[1].vertices.size(), 4u * 4); // ids 13, 14, flipped 15, 16 in map order
    // Id 15 is Wood's tile 2, at column 0 of row 1, and 0x80000000 is the horizontal flip. Being
    // third, its quad starts at vertex 8.
    ExpectCorners(&f.meshes[1].vertices[8], OrientCorners({0, 1, 1, 2}, 0x8000000Fu), "Back id 15 flipped");

    // Solid: "Ground" (true) and the hidden "Secret" (true); not "Fence" (false)
    // nor "Vines" (another property).
    std::vector<Collider> colliders = f.Colliders();
    ASSERT_EQ(colliders.size(), 2u);
    std::vector<std::string> names;
    for (const Collider& c : colliders)
        names.push_back(f.world.GetRecord(c.entity)->name);
    // A block's entity is named after its layer, so the names show which layers made blocks and in
    // what order.
    EXPECT_EQ(names, (std::vector<std::string>{"Secret", "Ground"}));
    // Ground: columns 0-3 of row 3 on a 6 x 4 map of 32-pixel tiles (x0 -48, y0 32).
    EXPECT_EQ(colliders[1].centre, (Vec2{-16, -24}));
    // A 32-pixel tile covers 16 units, so four tiles reach from -48 to 16, and row 3 from -16 down
    // to -32.
    EXPECT_FLOAT_EQ(colliders[1].HalfWidth, 32);
    EXPECT_FLOAT_EQ(colliders[1].HalfHeight, 8);

    std::string path = kFixtures + "features/layers.tmj";
    // Comparing the whole output also fixes that unread layers are summed up in one line per kind,
    // object layers first.
    EXPECT_EQ(f.Lines(), (std::vector<std::string>{path + ": object layers are not read; left out (1 layer)",
                                                   path + ": image layers are not read; left out (1 layer)"}));
}

TEST(TiledFixturesTest, TileIdsPastSixtyFiveThousandReachTheirTileset) {
    MapFixture f;
    // These ids do not fit in 16 bits: cut down to that width, 65536 would become 0, an empty
    // cell.
    f.Load(kFixtures + "features/high-ids.tmj");
    EXPECT_EQ(f.out, "");
    ASSERT_EQ(f.meshes.size(), 1u);
    // The tileset starts at 65530: 65536 is its tile 6, 65541 its tile 11.
    ExpectCorners(&f.meshes[0].vertices[0], OrientCorners(StoneTile(6), 0), "65536");
    ExpectCorners(&f.meshes[0].vertices[4], OrientCorners(StoneTile(11), 0), "65541");
}

TEST(TiledFixturesTest, AnInfiniteMapIsTheBoxAroundItsChunks) {
    MapFixture f;
    std::string path = kFixtures + "features/infinite.tmj";
    // MapSize is asked before any load, so the size has to come from the file itself: 32 tiles of
    // 16 units each way. GoogleTest allows one stdout capture at a time, so this one must be
    // closed before Load opens its own.
    testing::internal::CaptureStdout();
    EXPECT_EQ(f.loader.MapSize(path), (Vec2{512, 512})); // chunks from (-16, -16) to (16, 16)
    testing::internal::GetCapturedStdout();
    f.Load(path);
    EXPECT_EQ(f.out, "");
    std::vector<Collider> colliders = f.Colliders();
    ASSERT_EQ(colliders.size(), 3u);
    // Cells (15, 15), (16, 16) and (17, 17) of the box; x0 = -256, y0 = 256, 16 units a tile.
    EXPECT_EQ(colliders[0].centre, (Vec2{-8, 8}));
    // Cell (16, 16) starts at -256 + 256 = 0 and 256 - 256 = 0, so its centre lies half a tile
    // right and down.
    EXPECT_EQ(colliders[1].centre, (Vec2{8, -8}));
    EXPECT_EQ(colliders[2].centre, (Vec2{24, -24}));
}

// What loading one example map should give. The printed lines must agree in number and order, but
// each is matched by a part of its text, so paths need not be written out.
struct ExampleCase {
    const char* map;
    int tileSets;                   // TileSet entities built
    std::vector<const char*> lines; // each printed line, by a part of it
};

TEST(TiledFixturesTest, TiledsOwnExampleMapsLoadOrSayWhyNot) {
    const ExampleCase cases[] = {
        {"desert.tmj", 1, {}},
        {"perspective_walls.tmj", 3, {}},
        {"sewers.tmj", 2, {"layer opacity is not supported; drawn opaque (1 layer)"}},
        {"orthogonal-outside.tmj", 2, {"object layers are not read; left out (1 layer)"}},
        {"rpg/island.tmj", 3, {"object layers are not read; left out (1 layer)"}},
        {"sewer_automap/sewers.tmj", 1, {}},
        {"sewer_automap/rule_001.tmj", 3, {}},
        {"sewer_automap/rule_002.tmj", 2, {}},
        {"sewer_automap/rule_003.tmj", 4, {}},
        {"sewer_automap/rule_004.tmj", 4, {}},
        {"sewer_automap/rule_005.tmj", 2, {}},
        {"sewer_automap/rule_006.tmj", 3, {"layer opacity is not supported; drawn opaque (1 layer)"}},
        {"sewer_automap/rule_007.tmj", 3, {}},
        {"sewer_automap/rule_008.tmj", 3, {"object layers are not read; left out (1 layer)"}},
        {"sewer_automap/rule_009.tmj", 2, {"object layers are not read; left out (1 layer)"}},
        {"hexagonal-mini.tmj", 0, {"hexagonal maps are not supported (only orthogonal ones), map left out"}},
        {"test_hexagonal_tile_60x60x30.tmj", 0, {"hexagonal maps are not supported"}},
        {"isometric_grass_and_water.tmj", 0, {"isometric maps are not supported"}},
        {"isometric_staggered_grass_and_water.tmj", 0, {"staggered maps are not supported"}},
        {"sticker-knight/map/sandbox.tmj", 0,
         {"objs.tsx: tileset is a collection of images (one per tile), which is not supported",
          "object layers are not read; left out (9 layers)"}},
        {"sticker-knight/map/sandbox2.tmj", 0,
         {"objs.tsx: tileset is a collection of images", "object layers are not read; left out (8 layers)"}},
    };
    for (const ExampleCase& c : cases) {
        MapFixture f;
        f.Load(kFixtures + "examples/" + c.map);
        EXPECT_EQ(f.TileSets(), c.tileSets) << c.map << ":\n" << f.out;
        std::vector<std::string> lines = f.Lines();
        // Stops the test before the loop below could index past the expected lines.
        ASSERT_EQ(lines.size(), c.lines.size()) << c.map << ":\n" << f.out;
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_NE(lines[i].find(c.lines[i]), std::string::npos) << c.map << ": " << lines[i];
            // A backward search from position 0 can match only at the very start, so this is a
            // prefix test. Messages about a tileset begin with the tileset's own path, under the
            // same folder.
            EXPECT_EQ(lines[i].rfind(kFixtures + "examples/", 0), 0u) << "names its file: " << lines[i];
        }
    }
}

TEST(TiledFixturesTest, DesertsSpacedTilesetIsCutAtItsMarginAndSpacing) {
    MapFixture f;
    // tmw_desert_spacing.png: 265 x 199, 8 columns of 32 pixels, margin 1, spacing 1.
    f.recording.AddTexture("tmw_desert_spacing.png", 6, 8);
    // The image size fits the grid exactly: 1 + 8 x 33 = 265 pixels across and 1 + 6 x 33 = 199
    // down.
    f.Load(kFixtures + "examples/desert.tmj");
    ASSERT_EQ(f.meshes.size(), 1u);
    ASSERT_FALSE(f.meshes[0].vertices.empty());
    for (const VertexPCT& v : f.meshes[0].vertices) {
        // Every corner lies on a tile edge: 1 + n x 33 or 33 + n x 33 pixels.
        float px = v.uv[0] / 8 * 265, py = v.uv[1] / 6 * 199;
        // The added 0.01 keeps an edge that rounding left just under a multiple of 33 from coming
        // out near 33. Pixel 34, a left edge, gives 0.01, and pixel 33, a right edge, gives 32.01.
        float fromLeft = std::fmod(px - 1 + 0.01f, 33), fromTop = std::fmod(py - 1 + 0.01f, 33);
        EXPECT_TRUE(fromLeft < 0.05f || std::fabs(fromLeft - 32) < 0.05f) << px;
        EXPECT_TRUE(fromTop < 0.05f || std::fabs(fromTop - 32) < 0.05f) << py;
    }
}

// A level list holding the tests' hall as levelsketch wrote it and as Tiled
// saved it again, each loaded into a world of its own with the shipped prefabs
// and the objects of a shipped room.
struct RoomFixture {
    ContentFolder folder;
    RecordingServices recording;
    GameWorld world;
    ObjectLoader prefabs;
    LevelLoader levels;
    std::vector<BuiltMesh> meshes;

    explicit RoomFixture(const std::string& map) {
        const std::string assets = std::string(VARNHOLD_SOURCE_DIR) + "/Assets/";
        // The copy below does not create folders, so this one must exist first. The tileset sits
        // under the map's folder, where a relative path can reach it.
        std::filesystem::create_directories(folder.path() + "Tilesets");
        std::filesystem::copy_file(assets + "Levels/Tilesets/Ruins.tsj", folder.path() + "Tilesets/Ruins.tsj");
        std::filesystem::copy_file(map, folder.path() + "room.tmj");
        recording.AddTexture("TilesetRuins.png", 8, 8);
        ContentServices s = recording.Services();
        s.createStaticMesh = [this](const std::string& name, const std::vector<VertexPCT>& v,
                                    const std::vector<uint32_t>&) -> Mesh* {
            meshes.push_back({name, v});
            return nullptr;
        };
        prefabs.path = assets + "Json/objectList.json";
        prefabs.services = s;
        prefabs.world = &world;
        // The list has a single level. Its map is the copy in the folder, while its objects come
        // from the shipped file, so two of these rooms differ in nothing but the map.
        levels.path = folder.Write("LevelList.json", R"({"Room": {"Tiled": ")" + folder.path() +
                                                         R"(room.tmj", "Objects": ")" + assets +
                                                         R"(Levels/Objects/Level01.json", "Song": "S", "Spawn": [0, 0, 0]}})");
        levels.Use(&world, &prefabs);
        levels.UseServices(s);
        testing::internal::CaptureStdout();
        // Prefabs are loaded before the level, whose objects are made from them. What all three
        // calls print is dropped.
        prefabs.LoadPrefabs();
        levels.Init();
        levels.LoadLevel("Room", 0);
        testing::internal::GetCapturedStdout();
    }
};

TEST(TiledFixturesTest, ASketchedRoomSavedAgainByTiledLoadsTheSameColliders) {
    RoomFixture shipped(GameRoom::Hall());
    // Two empty rooms would compare as equal, so the reference must hold something first.
    ASSERT_FALSE(shipped.recording.statics.empty());
    ASSERT_FALSE(shipped.levels.currentObjects.empty());
    for (const char* resaved : {"resaved/Level01.tmj", "resaved/Level01-zlib.tmj"}) {
        RoomFixture again(kFixtures + resaved);
        EXPECT_EQ(again.levels.Find("Room")->mapSize, shipped.levels.Find("Room")->mapSize) << resaved;
        // Colliders: the map's merged blocks and the objects' static ones, in order.
        ASSERT_EQ(again.recording.statics.size(), shipped.recording.statics.size()) << resaved;
        for (size_t i = 0; i < shipped.recording.statics.size(); ++i) {
            const Collider &a = again.recording.statics[i], &b = shipped.recording.statics[i];
            EXPECT_EQ(a.centre, b.centre) << resaved << " collider " << i;
            EXPECT_EQ(a.HalfWidth, b.HalfWidth) << resaved << " collider " << i;
            EXPECT_EQ(a.HalfHeight, b.HalfHeight) << resaved << " collider " << i;
            EXPECT_EQ(a.Tag, b.Tag) << resaved << " collider " << i;
        }
        // Objects: the same prefabs at the same places.
        ASSERT_EQ(again.levels.currentObjects.size(), shipped.levels.currentObjects.size()) << resaved;
        for (size_t i = 0; i < shipped.levels.currentObjects.size(); ++i) {
            // Each entity is looked up in the world that made it. The ids themselves are not
            // compared, just the names and places behind them.
            Entity a = again.levels.currentObjects[i], b = shipped.levels.currentObjects[i];
            EXPECT_EQ(again.world.GetRecord(a)->name, shipped.world.GetRecord(b)->name) << resaved;
            EXPECT_EQ(again.world.Transforms(0)->Find(a)->position, shipped.world.Transforms(0)->Find(b)->position)
                << resaved;
        }
        // Tiles: the same meshes, vertex for vertex.
        ASSERT_EQ(again.meshes.size(), shipped.meshes.size()) << resaved;
        for (size_t m = 0; m < shipped.meshes.size(); ++m) {
            ASSERT_EQ(again.meshes[m].vertices.size(), shipped.meshes[m].vertices.size()) << resaved;
            // Values are compared exactly, and a mesh gives at most one failure however many
            // vertices differ. The sizes were asserted above, so a mismatch here means different
            // content.
            EXPECT_TRUE(std::equal(again.meshes[m].vertices.begin(), again.meshes[m].vertices.end(),
                                   shipped.meshes[m].vertices.begin(), [](const VertexPCT& x, const VertexPCT& y) {
                                       return x.position[0] == y.position[0] && x.position[1] == y.position[1] &&
                                              x.uv[0] == y.uv[0] && x.uv[1] == y.uv[1];
                                   }))
                << resaved;
        }
    }
}

} // namespace
