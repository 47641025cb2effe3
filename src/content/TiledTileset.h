#pragma once
// The tilesets of a Tiled map: embedded in the map, or in a file of their own
// saved as JSON (.tsj) or as Tiled's XML (.tsx). A tileset is one image cut into
// a grid of tiles, with an optional margin around the grid and spacing between
// tiles; a tileset made of one image per tile is refused.
#include "core/JsonFile.h"
#include "core/Math.h"
#include <cstdint>
#include <string>
#include <vector>

struct Texture;

struct TiledTileset {
    uint32_t firstGid = 1;
    std::string textureName; // the image's file name: its texture catalogue name
    // The grid in pixels; zero where the file does not say. Without a tile size
    // and image size the texture list's frame grid stands in for it.
    int32_t columns = 0, tileCount = 0;
    int32_t tileWidth = 0, tileHeight = 0;
    int32_t margin = 0, spacing = 0;
    int32_t imageWidth = 0, imageHeight = 0;

    // How many tiles it has on `texture`: the file's count, else the texture's frames.
    int32_t Tiles(const Texture& texture) const;
    // Tile `t`'s rectangle in frame units of `texture` (x left, y top, z right,
    // w bottom); false for a tile outside the tileset.
    bool TileRect(int64_t t, const Texture& texture, Vec4& rect) const;
};

// Reads tileset keys from a JSON object (embedded in a map, or the root of a .tsj
// file). False, with one line reported through `r`, for a tileset that cannot be drawn.
bool ReadTilesetJson(JsonFieldReader& r, TiledTileset& tileset);
// The same from Tiled's XML tileset text; lines name `file`.
bool ReadTilesetXml(const std::string& text, const std::string& file, TiledTileset& tileset);

// One start tag of an XML text: its name, nesting depth (0 for the root) and attributes.
struct XmlTag {
    std::string name;
    int depth = 0;
    std::vector<std::pair<std::string, std::string>> attributes;
    const std::string* Find(const char* attribute) const;
};
// Every start tag of `text`, in order, entities decoded; false with `problem`
// set for text that is not well-formed enough to read.
bool ScanXmlTags(const std::string& text, std::vector<XmlTag>& tags, std::string& problem);

// The part of an image path after its last "/" (the whole path without one).
std::string ImageFileName(const std::string& path);
