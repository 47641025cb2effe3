#pragma once
// Tile maps saved by the Tiled editor as JSON. Each visible tile layer becomes one
// "TileSet" entity per tileset it uses, drawing one static mesh of those tiles; a
// layer whose "Solid" property is true also becomes box colliders, merged row
// run by row run into as few rectangles as possible.
//
// Read: orthogonal maps, fixed or infinite (chunks); tile layers inside groups;
// layer data as an array or as base64, raw or compressed with zlib, gzip or zstd;
// several tilesets, embedded or in .tsj or .tsx files, with margin and spacing.
// Refused with one line naming the file and the feature: other orientations, XML
// maps, object and image layers, image-collection tilesets, unknown encodings.
//
// World units are half pixels; the map is centred on x = 0 with its top edge at
// y = height x tileheight / 4.
#include "content/ContentServices.h"
#include "content/TiledTileset.h"
#include "core/ISystem.h"
#include "core/Math.h"
#include "ecs/Component.h"
#include "render/Mesh.h"
#include <rapidjson/document.h>
#include <string>
#include <vector>

class World;
struct Texture;

// Tiled's flag bits of a global tile id; bit 28 (hexagonal turns) is a flag too.
constexpr uint32_t TileFlipH = 0x80000000u;
constexpr uint32_t TileFlipV = 0x40000000u;
constexpr uint32_t TileFlipD = 0x20000000u;
constexpr uint32_t TileGidMask = 0x0FFFFFFFu;

// Texture coordinates of a tile's screen corners, in frame units:
// A top-left, B top-right, C bottom-right, D bottom-left.
struct TileCorners {
    Vec2 a, b, c, d;
};
// The corners of rectangle (left, top, right, bottom) turned by the flags of `id`.
TileCorners OrientCorners(Vec4 rect, uint32_t id);
// Corners for id `id` of a first tileset starting at 1, on a frame grid of
// `columns` x ... with `frameCount` frames; a tile past it gets (0, 0) everywhere.
TileCorners TileCornersOf(uint32_t id, int32_t columns, int32_t frameCount);

// A solid rectangle: columns [first, end) over `rows` rows ending at `lastRow`.
struct TileRect {
    int32_t first = 0, end = 0, rows = 1, lastRow = 0;
    bool operator==(const TileRect&) const = default;
};
// Row runs of non-empty cells, runs identical to the one below merged down.
std::vector<TileRect> MergeSolidRuns(const std::vector<uint32_t>& data, int32_t width, int32_t height);

class TiledLoader : public ISystem {
public:
    // Larger maps are refused: a layer's mesh is allocated for every cell.
    static constexpr int32_t MaxSide = 4096;
    static constexpr int64_t MaxCells = 512 * 512;
    static constexpr int32_t MaxTileSize = 4096;
    static constexpr int MaxGroupDepth = 32;

    TiledLoader();
    std::string GetName() override { return "Tiled Loader"; }

    // ((tilewidth div 2) x width, (tileheight div 2) x height); (0, 0) when unreadable.
    Vec2 MapSize(const std::string& path);
    // Builds every tile layer into room slot `slot` (2: both rooms) and appends the
    // entities made to `created`.
    void LoadMap(const std::string& path, std::vector<Entity>& created, int slot, bool looping);

    ContentServices services;
    World* world = nullptr;        // null: the engine's world
    rapidjson::Document document;  // the last map read
    std::vector<VertexPCT> vertices; // scratch: the last mesh built
    std::vector<uint32_t> indices;

private:
    struct MapHeader {
        int32_t width = 0, height = 0, tileWidth = 0, tileHeight = 0;
        int32_t originX = 0, originY = 0; // tile coordinates of the top-left cell (infinite maps)
        bool infinite = false;
    };
    // A tile layer as the walk through groups finds it.
    struct LayerRef {
        const rapidjson::Value* value;
        bool visible; // its own flag and every enclosing group's
    };
    // Features met in the map that are not read, each said once per map.
    struct Notes {
        std::vector<std::pair<std::string, int>> counts;
        void Add(const std::string& what);
    };
    bool ReadHeader(const std::string& path, MapHeader& header);
    bool ChunkBounds(const std::string& path, MapHeader& header);
    void CollectLayers(const std::string& path, const rapidjson::Value& layers, bool visible, int depth,
                       std::vector<LayerRef>& out, Notes* notes);
    std::vector<TiledTileset> ReadTilesets(const std::string& path);
    bool ReadCells(const std::string& path, const rapidjson::Value& layer, const std::string& item,
                   const MapHeader& map, std::vector<uint32_t>& cells);
    void BuildMeshes(const std::string& path, const std::string& item, const std::vector<uint32_t>& cells,
                     const MapHeader& map, const std::vector<TiledTileset>& tilesets, std::vector<Entity>& created,
                     int slot, bool looping);
    void BuildColliders(const std::string& name, const std::vector<uint32_t>& cells, const MapHeader& map,
                        int slot, std::vector<Entity>& created);
};
