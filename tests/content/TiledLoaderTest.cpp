/*
 * Feeds the Tiled map loader with maps written as text inside the tests, and checks map sizes,
 * texture corners, merged colliders, created entities and printed messages. Small helpers put
 * together the JSON of a map and its layers; the fixture writes that text into a folder beside a
 * ready tileset, loads it into its own world and returns what was printed. Tables of broken maps,
 * layers and tilesets take the same path with a new fixture per row, because entities add up from
 * load to load. The corner and run-merging functions are also called directly.
 */
#include "scenes/WorldManagers.h"
#include "ContentTestSupport.h"
#include "content/TiledLoader.h"
#include "ecs/TransformManager.h"
#include "ecs/World.h"
#include "render/Sprite.h"
#include <gtest/gtest.h>
#include <sstream>

namespace {

// The image is given with folders, but the loader looks textures up by the last part of the path,
// which is the name the fixture registers.
const char* kTileset = R"({"columns": 8, "image": "../Textures/Tiles/TilesetRuins.png", "tilewidth": 64,
                           "tileheight": 64, "tilecount": 64, "type": "tileset"})";

// A Tiled map text with the given layers (already JSON).
std::string MapText(int width, int height, const std::string& layers, const std::string& tilesets =
                                                                          R"([{"firstgid": 1, "source": "ts.tsj"}])") {
    // The layers are pasted in unchecked, so a caller can pass several joined by commas, or values
    // that are no layer at all. Nor is the size compared with the tile data, which lets tests make
    // the two disagree.
    std::ostringstream s;
    s << R"({"type": "map", "tiledversion": "1.10.2", "orientation": "orthogonal", "width": )" << width
      << R"(, "height": )" << height << R"(, "tilewidth": 64, "tileheight": 64, "tilesets": )" << tilesets
      << R"(, "layers": [)" << layers << "]}";
    return s.str();
}

// Ids are written as plain decimals with their flags included, so 0x80000001 becomes 2147483649. A
// layer that is not solid gets no Solid property at all, rather than one set to false.
std::string Layer(const std::string& name, const std::vector<uint32_t>& data, bool solid) {
    std::ostringstream s;
    s << R"({"type": "tilelayer", "name": ")" << name << R"(", "data": [)";
    for (size_t i = 0; i < data.size(); ++i)
        s << (i ? "," : "") << data[i];
    s << "]";
    if (solid)
        s << R"(, "properties": [{"name": "Solid", "type": "bool", "value": true}])";
    return s.str() + "}";
}

struct Fixture {
    ContentFolder folder;
    RecordingServices recording;
    GameWorld world;
    TiledLoader loader;
    std::vector<Entity> created;

    Fixture() {
        recording.AddTexture("TilesetRuins.png", 8, 8);
        loader.services = recording.Services();
        loader.world = &world;
        // The default map text names this file, so it must be in place before the first load.
        folder.Write("ts.tsj", kTileset);
    }
    // Returns what this one load printed. The created list is not cleared, so a second call on the
    // same fixture adds to the entities of the first.
    std::string Load(const std::string& name, const std::string& text, bool looping = false) {
        std::string path = folder.Write(name, text);
        testing::internal::CaptureStdout();
        loader.LoadMap(path, created, 0, looping);
        return testing::internal::GetCapturedStdout();
    }
    // These are pointers into the world's components, not copies, so they must not be used after
    // the fixture is gone.
    std::vector<Collider*> Colliders() {
        std::vector<Collider*> out;
        for (Entity e : created)
            if (auto* c = static_cast<Collider*>(world.GetComponent(e, CCollider)))
                out.push_back(c);
        return out;
    }
};

TEST(TiledLoaderTest, AThirtyBySeventeenMapOfSixtyFourPixelTilesIs960By544) {
    Fixture f;
    std::vector<uint32_t> full(30 * 17, 10);
    std::string path = f.folder.Write("room.tmj", MapText(30, 17, Layer("Ground", full, true)));
    // A 64-pixel tile covers 32 units: 30 x 32 = 960 and 17 x 32 = 544. A file that cannot be
    // found gives a zero size instead of an error the caller must catch.
    EXPECT_EQ(f.loader.MapSize(path), (Vec2{960, 544}));
    EXPECT_EQ(f.loader.MapSize(f.folder.path() + "absent.tmj"), (Vec2{0, 0}));
    f.loader.LoadMap(path, f.created, 0, false);
    // One full layer: one mesh entity and one merged block spanning the whole map.
    auto colliders = f.Colliders();
    // Each of the 17 rows is one run from column 0 to 29. As all have the same ends, they merge
    // into a single block.
    ASSERT_EQ(colliders.size(), 1u);
    EXPECT_EQ(colliders[0]->centre, (Vec2{0, 0}));
    EXPECT_FLOAT_EQ(colliders[0]->HalfWidth, 480);
    EXPECT_FLOAT_EQ(colliders[0]->HalfHeight, 272);
    EXPECT_EQ(colliders[0]->Tag, 7);
    EXPECT_EQ(colliders[0]->Layer, 255);
    EXPECT_TRUE(colliders[0]->isStatic);
    EXPECT_FALSE(colliders[0]->IsTrigger);
    ASSERT_EQ(f.recording.statics.size(), 1u);
    // The mesh spans x -480..480 and y 272..-272.
    EXPECT_FLOAT_EQ(f.loader.vertices.front().position[0], -480);
    EXPECT_FLOAT_EQ(f.loader.vertices.front().position[1], 272);
    EXPECT_FLOAT_EQ(f.loader.vertices.back().position[0], -480 + 29 * 32); // last cell's bottom-left
    EXPECT_FLOAT_EQ(f.loader.vertices.back().position[1], -272);
    // The loader keeps the last mesh it built, so it can be read after the load. Each tile takes
    // four vertices of its own and six indices, two triangles.
    EXPECT_EQ(f.loader.vertices.size(), 30u * 17 * 4);
    EXPECT_EQ(f.loader.indices.size(), 30u * 17 * 6);
}

struct FlipCase {
    uint32_t id;
    int columns;
    TileCorners expected;
};

TEST(TiledLoaderTest, FlipFlagsTurnTheTextureCorners) {
    // Corners are in frame units, in the order top-left, top-right, bottom-right, bottom-left,
    // with y growing downwards. Tile 0 unflipped is (0,0), (1,0), (1,1), (0,1). Turned clockwise,
    // its bottom-left texture corner moves to the top-left, so the second row starts with (0,1).
    // Horizontal swaps left and right; a diagonal flip after it exchanges the second and fourth
    // corners, which gives the row with bit 28.
    const FlipCase cases[] = {
        // Horizontal flag only, tile number 5 on 8 columns: tile 4, column 4, row 0.
        {0x80000005u, 8, {{5, 0}, {4, 0}, {4, 1}, {5, 1}}},
        // 1010 (horizontal + diagonal): a quarter turn clockwise.
        {0xA0000001u, 8, {{0, 1}, {0, 0}, {1, 0}, {1, 1}}},
        // 0110 (vertical + diagonal): a quarter turn counter-clockwise.
        {0x60000001u, 8, {{1, 0}, {1, 1}, {0, 1}, {0, 0}}},
        // No flags; tile 9 sits at column 1 of row 1.
        {10u, 8, {{1, 1}, {2, 1}, {2, 2}, {1, 2}}},
        // Vertical only: top and bottom swap.
        {0x40000001u, 8, {{0, 1}, {1, 1}, {1, 0}, {0, 0}}},
        // Bit 28 breaks the exact 1010 pattern: horizontal, then diagonal.
        {0xB0000001u, 8, {{1, 0}, {1, 1}, {0, 1}, {0, 0}}},
        // Past the 64 tiles: all corners at the origin.
        {65u, 8, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}},
    };
    for (const FlipCase& c : cases) {
        TileCorners k = TileCornersOf(c.id, c.columns, 64);
        EXPECT_EQ(k.a, c.expected.a) << std::hex << c.id;
        EXPECT_EQ(k.b, c.expected.b) << std::hex << c.id;
        EXPECT_EQ(k.c, c.expected.c) << std::hex << c.id;
        EXPECT_EQ(k.d, c.expected.d) << std::hex << c.id;
    }
}

TEST(TiledLoaderTest, RowRunsMergeDownIntoRectangles) {
    // Rows 0-2 solid in columns 2-5, row 3 solid in columns 2-6, on an 8 x 4 map.
    std::vector<uint32_t> data(8 * 4, 0);
    for (int r = 0; r < 3; ++r)
        for (int c = 2; c <= 5; ++c)
            data[r * 8 + c] = 1;
    for (int c = 2; c <= 6; ++c)
        data[3 * 8 + c] = 0x80000001u; // flags still count as solid
    std::vector<TileRect> rects = MergeSolidRuns(data, 8, 4);
    ASSERT_EQ(rects.size(), 2u);
    // The numbers are first column, column past the last, number of rows and last row. Columns 2-5
    // over rows 0-2 give 2, 6, 3, 2. Row 3 reaches one column further, so it starts a rectangle of
    // its own.
    EXPECT_EQ(rects[0], (TileRect{2, 6, 3, 2}));
    EXPECT_EQ(rects[1], (TileRect{2, 7, 1, 3}));

    Fixture f;
    f.Load("runs.tmj", MapText(8, 4, Layer("Blocks", data, true)));
    auto colliders = f.Colliders();
    ASSERT_EQ(colliders.size(), 2u);
    // x0 = -128, y0 = 64; columns 2-5 over rows 0-2: 128 x 96 with its top-left at (-64, 64).
    EXPECT_EQ(colliders[0]->centre, (Vec2{0, 16}));
    EXPECT_FLOAT_EQ(colliders[0]->HalfWidth, 64);
    EXPECT_FLOAT_EQ(colliders[0]->HalfHeight, 48);
    // Columns 2-6 run from x = -128 + 64 = -64 to 96, so the width is 160 and the centre 16. Row 3
    // runs from y = -32 to -64, centre -48.
    EXPECT_EQ(colliders[1]->centre, (Vec2{16, -48}));
    Transform* t = f.world.Transforms(0)->Find(colliders[1]->entity);
    ASSERT_TRUE(t);
    // The block's full size is kept in the scale, with the height negative because rows run
    // downwards.
    EXPECT_EQ(t->scale, (Vec3{160, -32, 0}));
    EXPECT_EQ(t->depth, 9);
    EXPECT_EQ(f.world.GetRecord(colliders[1]->entity)->name, "Blocks");
}

TEST(TiledLoaderTest, LayersBuildOneTileSetEntityEachAndEmptyLayersNone) {
    Fixture f;
    std::vector<uint32_t> some(4 * 2, 0), none(4 * 2, 0);
    some[0] = 3;
    some[5] = 9;
    std::string out = f.Load("layers.tmj", MapText(4, 2, Layer("Back", some, false) + "," + Layer("Empty", none, true) +
                                                            R"(,{"type": "objectgroup", "name": "Things"})"),
                             true);
    // The object layer is not read, and says so once.
    EXPECT_EQ(out, f.folder.path() + "layers.tmj: object layers are not read; left out (1 layer)\n");
    // "Empty" is marked solid but has no tiles, so it gives neither a mesh nor a block.
    ASSERT_EQ(f.created.size(), 2u); // the layer and its looping copy; no colliders for "Back"
    for (Entity e : f.created)
        EXPECT_EQ(f.world.GetRecord(e)->name, "TileSet");
    // This map is just 4 x 32 = 128 units wide, so the copy's offset does not follow the map's
    // width.
    EXPECT_EQ(f.world.Transforms(0)->Find(f.created[1])->position, (Vec2{1920, 0}));
    Sprite* s = f.world.Manager<SpriteManager>(0, CSprite)->Find(f.created[0]);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->shader, ShaderGeneral);
    EXPECT_EQ(s->texture, f.recording.textures["TilesetRuins.png"].get());
    EXPECT_EQ(f.world.GetRecord(f.created[0])->layer, 3);
}

struct BrokenMap {
    const char* name;
    std::string text;
    const char* says; // part of the one line printed
};

TEST(TiledLoaderTest, BrokenMapsSayWhatIsWrongInOneLineAndLeaveTheItemOut) {
    std::vector<uint32_t> full(4 * 2, 1);
    std::string good = Layer("Ground", full, true);
    // Each pass wraps the layer in one more group. At 40 levels the real layer lies below the
    // limit of 32, so nothing of it may be built.
    std::string deep = good;
    for (int i = 0; i < 40; ++i)
        deep = R"({"type": "group", "name": "g", "layers": [)" + deep + "]}";
    // Size is judged before tile data: the 100000-wide map also has too few tiles, yet its size is
    // what gets reported. The two far chunks span 2147483647 + 2147483648 + 1 = 4294967296
    // columns, which overflows a 32-bit integer, so the box has to be measured in a wider type
    // before it is refused. A map without chunks has no box at all.
    const BrokenMap cases[] = {
        {"truncated.tmj", MapText(4, 2, good).substr(0, 80), "not valid JSON"},
        {"root.tmj", "[1, 2, 3]", "not a JSON object"},
        {"short.tmj", MapText(4, 2, Layer("Ground", {1, 1, 1}, true)), "\"data\" has 3 tiles"},
        {"huge.tmj", MapText(100000, 2, good), "not usable"},
        {"negative.tmj", MapText(-4, 2, good), "not usable"},
        {"type.tmj", R"({"width": "4", "height": 2, "tilewidth": 64, "tileheight": 64, "layers": []})", "\"width\""},
        {"layers.tmj", R"({"width": 4, "height": 2, "tilewidth": 64, "tileheight": 64, "layers": 5})", "\"layers\""},
        // Forms of map that are not read.
        {"xml.tmx", R"(<?xml version="1.0"?><map orientation="orthogonal"></map>)", "is a Tiled XML map"},
        {"iso.tmj", R"({"orientation": "isometric", "width": 4, "height": 2, "tilewidth": 64, "tileheight": 32,
                       "layers": []})", "isometric maps are not supported"},
        {"empty-infinite.tmj", R"({"infinite": true, "width": 4, "height": 2, "tilewidth": 64, "tileheight": 64,
                                  "layers": [{"type": "tilelayer", "name": "G", "chunks": []}]})",
         "has no chunk of tiles"},
        {"far-chunks.tmj", R"({"infinite": true, "tilewidth": 64, "tileheight": 64, "layers": [{"type": "tilelayer",
            "name": "G", "chunks": [{"x": -2147483648, "y": 0, "width": 1, "height": 1, "data": [1]},
                                    {"x": 2147483647, "y": 0, "width": 1, "height": 1, "data": [1]}]}]})",
         "not usable"},
        {"deep.tmj", MapText(4, 2, deep), "groups nested deeper than 32 are left out"},
    };
    for (const BrokenMap& c : cases) {
        Fixture f;
        std::string out = f.Load(c.name, c.text);
        EXPECT_NE(out.find(c.name), std::string::npos) << c.name << ": " << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << c.name << ": " << out;
        // One newline means the first fault ends the matter: no follow-up message may come from
        // parts that depend on what failed.
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << c.name << ": " << out;
        EXPECT_TRUE(f.created.empty()) << c.name;
        EXPECT_TRUE(f.recording.statics.empty()) << c.name;
    }
}

struct LayerProblem {
    const char* name;
    std::string layer;   // one layer of a 4 x 2 map
    const char* says;    // part of the one line printed
    size_t entities;     // what is still built
};

// Base64 of eight little-endian ids 1, zlib-compressed, and of three ids.
const char* kZlibEight = "eJxjZGBgYMSDAQCwAAk=";
const char* kZlibThree = "eJxjZGBgYIRiAAAkAAQ=";

TEST(TiledLoaderTest, LayerDataThatCannotBeReadLeavesTheLayerOutInOneLine) {
    // An empty compression stands for plain base64, as in the "badchars" row.
    auto base64 = [](const std::string& data, const std::string& compression) {
        return R"({"type": "tilelayer", "name": "G", "encoding": "base64", "compression": ")" + compression +
               R"(", "data": ")" + data + R"("})";
    };
    // An unreadable layer gives no entity. One whose Solid value has the wrong type is still drawn
    // but does not block, hence 1. The "oldsolid" row writes properties as an object instead of a
    // list; it is accepted and gives 2, the mesh and its block. The "short" row unpacks without
    // trouble but holds 12 bytes where eight ids need 32.
    const LayerProblem cases[] = {
        {"good", base64(kZlibEight, "zlib"), nullptr, 1},
        {"badchars", base64("!!!!", ""), "\"data\" is not valid base64", 0},
        {"damaged", base64("AAAAAAAA", "zlib"), "zlib \"data\" is damaged or does not hold 8 tiles", 0},
        {"short", base64(kZlibThree, "zlib"), "does not hold 8 tiles", 0},
        {"lz4", base64(kZlibEight, "lz4"), "compression \"lz4\" is not supported", 0},
        {"hex", R"({"type": "tilelayer", "name": "G", "encoding": "hex", "data": "01"})",
         "encoding \"hex\" is not supported", 0},
        {"solidtext", R"({"type": "tilelayer", "name": "G", "data": [1,1,1,1,1,1,1,1],
                         "properties": [{"name": "Solid", "type": "string", "value": "yes"}]})",
         "property is not true or false", 1},
        {"oldsolid", R"({"type": "tilelayer", "name": "G", "data": [1,1,1,1,1,1,1,1], "properties": {"Solid": true}})",
         nullptr, 2},
    };
    for (const LayerProblem& c : cases) {
        Fixture f;
        std::string out = f.Load(std::string(c.name) + ".tmj", MapText(4, 2, c.layer));
        // A null expectation means silence, and searching for a null pointer would be undefined,
        // so the two cases are split.
        if (c.says) {
            EXPECT_NE(out.find(c.says), std::string::npos) << c.name << ": " << out;
            EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << c.name << ": " << out;
        } else {
            EXPECT_EQ(out, "") << c.name;
        }
        EXPECT_EQ(f.created.size(), c.entities) << c.name << ": " << out;
    }
}

struct TilesetCase {
    const char* name;
    const char* file;  // the tileset file's text
    const char* says;  // part of the one line printed; null for none
    const char* image; // the texture name the layer looks up
};

TEST(TiledLoaderTest, TilesetsAreReadFromJsonAndXmlFiles) {
    // The first row gathers XML details a simple text search would trip over: an image tag inside
    // a comment, single-quoted attributes and escaped characters, so "&amp;" has to come out as
    // "&". In the "badsize" row the bad width is reported, yet the image is still used.
    const TilesetCase cases[] = {
        {"plain.tsx", R"(<?xml version="1.0" encoding="UTF-8"?>
            <!-- an <image source="not-this.png"/> in a comment -->
            <tileset version="1.8" name="a &amp; b" tilewidth="64" tileheight="64" tilecount="64" columns='8'>
             <image source="../Tiles/Ruins &amp; Co.png" width="512" height="512"/>
             <tile id="3"><properties><property name="x" value="&lt;y&gt;"/></properties></tile>
            </tileset>)", nullptr, "Ruins & Co.png"},
        {"collection.tsx", R"(<tileset name="objs" tilewidth="64" tileheight="64" tilecount="1" columns="0">
             <tile id="0"><image source="alter.png" width="160" height="192"/></tile></tileset>)",
         "tileset is a collection of images (one per tile), which is not supported", ""},
        {"broken.tsx", R"(<tileset name="x" tilewidth="64><image source="a.png"/></tileset>)", "not valid XML", ""},
        {"notset.tsx", R"(<map><image source="a.png"/></map>)", "not <tileset>", ""},
        {"badsize.tsx", R"(<tileset tilewidth="-5" columns="8"><image source="a.png"/></tileset>)",
         "\"tilewidth\" is \"-5\", not a size", "a.png"},
        {"collection.tsj", R"({"type": "tileset", "tiles": [{"id": 0, "image": "alter.png"}]})",
         "collection of images", ""},
    };
    for (const TilesetCase& c : cases) {
        Fixture f;
        f.folder.Write(c.name, c.file);
        std::string image;
        // Notes the name the loader asks for, then answers that there is no such texture. It
        // refers to a local of this pass, so the load must happen within the same pass.
        f.loader.services.findTexture = [&](const std::string& name) -> Texture* {
            image = name;
            return nullptr;
        };
        std::string out = f.Load("map.tmj", MapText(2, 1, Layer("G", {1, 1}, false),
                                                    std::string(R"([{"firstgid": 1, "source": ")") + c.name + R"("}])"));
        if (c.says) {
            EXPECT_NE(out.find(c.says), std::string::npos) << c.name << ": " << out;
            EXPECT_NE(out.find(c.name), std::string::npos) << "names the tileset: " << out;
            EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << c.name << ": " << out;
        } else {
            EXPECT_EQ(out, "") << c.name;
        }
        EXPECT_EQ(image, c.image) << c.name;
        EXPECT_EQ(f.created.size(), 1u) << c.name; // drawn, untextured when the tileset is refused
    }
}

TEST(TiledLoaderTest, ABadLayerIsLeftOutAndTheOthersAreBuilt) {
    Fixture f;
    std::vector<uint32_t> full(2 * 2, 1);
    // Three layers: one with text among its ids, a bare number, and a sound one. Positions in the
    // messages count from 0, so the number 7 is layer 1 and "x" is tile 1.
    std::string text = MapText(2, 2, R"({"type": "tilelayer", "name": "Bad", "data": [1, "x", 1, 1]}, 7, )" +
                                         Layer("Good", full, false));
    std::string out = f.Load("mixed.tmj", text);
    EXPECT_NE(out.find("layer \"Bad\": tile 1 is not a tile id"), std::string::npos) << out;
    EXPECT_NE(out.find("layer 1 is not an object"), std::string::npos) << out;
    EXPECT_EQ(f.created.size(), 1u);
}

TEST(TiledLoaderTest, TilesPastTheTilesetAreReportedOnceAndDrawnBlank) {
    Fixture f;
    // With a first id of 1 and 64 tiles, the last usable id is 64. Both 200 and 70 lie beyond it
    // and are counted into one message.
    std::string out = f.Load("past.tmj", MapText(2, 1, Layer("Ground", {200, 70}, false)));
    EXPECT_NE(out.find("past.tmj"), std::string::npos) << out;
    EXPECT_NE(out.find("2 tiles are past the 64 tiles"), std::string::npos) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    // The tiles keep their quads, two times four vertices, but all corners share one texture
    // point.
    ASSERT_EQ(f.loader.vertices.size(), 8u);
    for (const VertexPCT& v : f.loader.vertices) {
        EXPECT_EQ(v.uv[0], 0);
        EXPECT_EQ(v.uv[1], 0);
    }
}

TEST(TiledLoaderTest, MissingTilesetsGiveTheNamesThatFailTheLookup) {
    Fixture f;
    std::vector<uint32_t> full(2, 1);
    // With no tileset listed the layer still becomes an entity, whose sprite has no texture.
    f.Load("none.tmj", MapText(2, 1, Layer("G", full, false), "[]"));
    Sprite* s = f.world.Manager<SpriteManager>(0, CSprite)->Find(f.created.at(0));
    EXPECT_EQ(s->texture, nullptr); // "Failed to find path" is in no catalogue
    std::string out = f.Load("gone.tmj", MapText(2, 1, Layer("G", full, false), R"([{"source": "nope.tsj"}])"));
    EXPECT_NE(out.find("cannot open tileset"), std::string::npos) << out;
    // The same fixture loaded two maps, so this counts one entity from each: a tileset that cannot
    // be opened does not stop its layer from being built.
    EXPECT_EQ(f.created.size(), 2u);
}

} // namespace
