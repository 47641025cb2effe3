#pragma once
// Tile maps saved by the Tiled editor (JSON map, external tileset). Each tile
// layer becomes one "TileSet" entity drawing one static mesh of all its tiles;
// a layer with custom properties is solid and also becomes box colliders,
// merged row run by row run into as few rectangles as possible.
//
// World units are half pixels; the map is centred on x = 0 with its top edge at
// y = height x tileheight / 4.
#include "content/ContentServices.h"
#include "core/ISystem.h"
#include "core/Math.h"
#include "ecs/Component.h"
#include "render/Mesh.h"
#include <rapidjson/document.h>
#include <string>
#include <vector>

class World;

// Tiled's flag bits of a global tile id.
constexpr uint32_t TileFlipH = 0x80000000u;
constexpr uint32_t TileFlipV = 0x40000000u;
constexpr uint32_t TileFlipD = 0x20000000u;

// Texture coordinates of a tile's screen corners, in frame units:
// A top-left, B top-right, C bottom-right, D bottom-left.
struct TileCorners {
    Vec2 a, b, c, d;
};
// Corners for global id `id` on a tileset of `columns` x ... with `frameCount`
// frames; a tile past the tileset gets (0, 0) everywhere.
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
    std::vector<VertexPCT> vertices; // scratch: the last layer's mesh
    std::vector<uint32_t> indices;

private:
    struct MapHeader {
        int32_t width = 0, height = 0, tileWidth = 0, tileHeight = 0;
    };
    bool ReadHeader(const std::string& path, MapHeader& header);
    std::string TilesetTextureName(const std::string& path);
    void BuildLayer(const std::string& path, const rapidjson::Value& layer, const MapHeader& map,
                    const std::string& textureName, std::vector<Entity>& created, int slot, bool looping);
};
