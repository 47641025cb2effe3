/*
 * Builds a room's tiles and solid blocks from a Tiled map saved as JSON. LoadMap has ReadHeader
 * parse the file into the shared document and check its sizes, then gathers the tilesets and a
 * flat list of tile layers. For each layer ReadCells fills one row-major grid of tile ids, which
 * BuildMeshes turns into drawn entities and BuildColliders into static blocks. ReadHeader must
 * come first, because the later steps read the document and size their buffers from the header.
 * World units are half the map's pixels, with the map centred on the origin and y pointing up.
 */
#include "content/TiledLoader.h"
#include "core/Engine.h"
#include "core/JsonFile.h"
#include "ecs/Transform.h"
#include "ecs/World.h"
#include "physics/Collider.h"
#include "platform/Decompress.h"
#include "render/Sprite.h"
#include "render/Texture.h"
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <utility>

namespace {

// Layer keys that change how Tiled shows a layer and that are not read here:
// the key, the value that changes nothing, and what a map using it is told.
struct IgnoredLayerKey {
    const char* key;
    double neutral;
    const char* feature;
};
constexpr IgnoredLayerKey IgnoredLayerKeys[] = {
    {"offsetx", 0, "layer offsets are not supported; drawn in place"},
    {"offsety", 0, "layer offsets are not supported; drawn in place"},
    {"parallaxx", 1, "parallax scrolling is not supported; drawn without"},
    {"parallaxy", 1, "parallax scrolling is not supported; drawn without"},
    {"opacity", 1, "layer opacity is not supported; drawn opaque"},
};

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// The first byte of a file past white space and a UTF-8 byte order mark; -1
// when it cannot be opened or is empty.
int FirstByte(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return -1;
    // An int, because fgetc returns bytes as 0 to 255 and EOF apart from them; a char could not
    // tell the two apart or match 0xEF.
    int c;
    while ((c = std::fgetc(f)) != EOF && (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0xEF ||
                                          c == 0xBB || c == 0xBF)) {
    }
    std::fclose(f);
    return c == EOF ? -1 : c;
}

// A file that cannot be opened gives an empty string.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Keeps the trailing separator so a file name can be appended: "maps/a/b.tmj" gives "maps/a/". A
// bare file name gives an empty string. Backslashes are looked for only when the path has no
// forward slash.
std::string Directory(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        slash = path.find_last_of('\\');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// Standard base64, white space allowed between groups (as Tiled's XML writes it).
bool DecodeBase64(const char* text, size_t length, std::vector<uint8_t>& out) {
    out.clear();
    out.reserve(length / 4 * 3);
    // Collects four 6-bit values into 24 bits, then emits three bytes: "TWFu" gives 77, 97, 110.
    uint32_t bits = 0;
    int count = 0, padding = 0;
    for (size_t i = 0; i < length; ++i) {
        char c = text[i];
        int v;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+')
            v = 62;
        else if (c == '/')
            v = 63;
        else if (c == '=') {
            // Padding is only counted, so text with its padding left off decodes as well.
            ++padding;
            continue;
        } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t')
            continue;
        else
            return false;
        if (padding > 0)
            return false; // data after the padding
        bits = (bits << 6) | static_cast<uint32_t>(v);
        if (++count == 4) {
            out.push_back(static_cast<uint8_t>(bits >> 16));
            out.push_back(static_cast<uint8_t>(bits >> 8));
            out.push_back(static_cast<uint8_t>(bits));
            bits = 0;
            count = 0;
        }
    }
    // A single leftover character carries 6 bits, too few for a byte.
    if (count == 1 || padding > 2)
        return false;
    // Two leftover characters hold 12 bits: the top 8 are the byte and the low 4 are dropped.
    // "QQ==" is 16 and 16, so 1040 >> 4 = 65.
    if (count == 2)
        out.push_back(static_cast<uint8_t>(bits >> 4));
    // Three leftover characters hold 18 bits: two bytes, with the low 2 bits dropped.
    if (count == 3) {
        out.push_back(static_cast<uint8_t>(bits >> 10));
        out.push_back(static_cast<uint8_t>(bits >> 2));
    }
    return true;
}

// Tile ids of a layer or chunk: `count` of them from its "data", an array of ids
// or base64 text of little-endian 32-bit ids, raw or compressed. Empty on
// success, else what is wrong.
std::string ReadTileIds(const rapidjson::Value& data, const std::string& encoding, const std::string& compression,
                        size_t count, uint32_t* out) {
    // No encoding key means a plain array, the same as csv.
    if (encoding.empty() || encoding == "csv") {
        if (!data.IsArray())
            return "\"data\" is not an array of tile ids";
        // Only a shortage is an error here; entries past the count are ignored.
        if (data.Size() < count)
            return "\"data\" has " + std::to_string(data.Size()) + " tiles, the map needs " + std::to_string(count);
        for (size_t i = 0; i < count; ++i) {
            const rapidjson::Value& v = data[static_cast<rapidjson::SizeType>(i)];
            // Read as unsigned because the flip flags occupy the top bits: tile 1 flipped
            // horizontally is 2147483649, which does not fit a signed 32-bit integer.
            if (!v.IsUint())
                return "tile " + std::to_string(i) + " is not a tile id";
            out[i] = v.GetUint();
        }
        return {};
    }
    if (encoding != "base64")
        return "encoding " + Quoted(encoding) + " is not supported (only csv and base64)";
    static const std::pair<const char*, Compression> formats[] = {
        {"", Compression::None}, {"zlib", Compression::Zlib}, {"gzip", Compression::Gzip}, {"zstd", Compression::Zstd}};
    // Points into the static table above, so it remains valid after the loop; null means the name
    // matched no format.
    const Compression* format = nullptr;
    for (const auto& [name, f] : formats)
        if (compression == name)
            format = &f;
    if (!format)
        return "compression " + Quoted(compression) + " is not supported (only zlib, gzip and zstd)";
    // Tested before decoding, so a codec left out of the build is not reported as damaged data.
    if (!CompressionAvailable(*format))
        return "compression " + Quoted(compression) + " is not available in this build";
    if (!data.IsString())
        return "base64 \"data\" is not a string";
    std::vector<uint8_t> packed, bytes;
    if (!DecodeBase64(data.GetString(), data.GetStringLength(), packed))
        return "\"data\" is not valid base64";
    if (!DecompressExactly(*format, packed.data(), packed.size(), count * 4, bytes))
        return std::string(*format == Compression::None ? "base64" : compression) + " \"data\" is damaged or does not hold " +
               std::to_string(count) + " tiles";
    // Put together byte by byte, so the result does not depend on the machine's byte order: 1, 2,
    // 0, 0 gives 513. The casts come before the shifts to keep the top byte out of a sign bit.
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<uint32_t>(bytes[4 * i]) | static_cast<uint32_t>(bytes[4 * i + 1]) << 8 |
                 static_cast<uint32_t>(bytes[4 * i + 2]) << 16 | static_cast<uint32_t>(bytes[4 * i + 3]) << 24;
    return {};
}

// A missing key and a value that is not a string both give an empty string, without a report. The
// value passed in must be an object, since FindMember requires one.
std::string StringKey(const rapidjson::Value& object, const char* key) {
    auto it = object.FindMember(key);
    return it != object.MemberEnd() && it->value.IsString() ? std::string(it->value.GetString()) : std::string();
}

// A chunk's x, y, width and height, all 32-bit integers, the sizes positive.
bool ChunkRect(const rapidjson::Value& chunk, int32_t (&v)[4]) {
    static const char* const keys[4] = {"x", "y", "width", "height"};
    if (!chunk.IsObject())
        return false;
    // v is filled key by key, so after a false return it may be only partly written.
    for (int k = 0; k < 4; ++k) {
        auto it = chunk.FindMember(keys[k]);
        if (it == chunk.MemberEnd() || !it->value.IsInt())
            return false;
        v[k] = it->value.GetInt();
    }
    return v[2] > 0 && v[3] > 0;
}

// True when the layer's "Solid" property is true; Tiled writes properties as an
// array of {name, type, value}, older versions as one object of values.
bool IsSolid(JsonFieldReader& r, const rapidjson::Value& layer) {
    auto properties = layer.FindMember("properties");
    if (properties == layer.MemberEnd())
        return false;
    const rapidjson::Value* value = nullptr;
    if (properties->value.IsObject()) {
        auto it = properties->value.FindMember("Solid");
        if (it != properties->value.MemberEnd())
            value = &it->value;
    } else if (properties->value.IsArray()) {
        for (const rapidjson::Value& p : properties->value.GetArray())
            if (p.IsObject() && StringKey(p, "name") == "Solid") {
                auto it = p.FindMember("value");
                // An entry without a value points at itself. Being an object it fails the boolean
                // test below, so it is reported instead of passing unnoticed.
                value = it == p.MemberEnd() ? &p : &it->value;
            }
    }
    if (!value)
        return false;
    if (!value->IsBool()) {
        r.Report("Solid", "property is not true or false; the layer is not solid");
        return false;
    }
    return value->IsTrue();
}

} // namespace

// Corners a, b, c, d are the screen's top left, top right, bottom right and bottom left; each
// receives the texture coordinate to show there. The rectangle is left, top, right, bottom.
TileCorners OrientCorners(Vec4 rect, uint32_t id) {
    const float uL = rect.x, vT = rect.y, uR = rect.z, vB = rect.w;
    TileCorners k{{uL, vT}, {uR, vT}, {uR, vB}, {uL, vB}};
    // In these four bits horizontal is 8, vertical 4 and diagonal 2.
    uint32_t flags = id >> 28;
    // The two quarter turns are returned directly because the swaps below apply the diagonal last,
    // which for these pairs gives the opposite turn: 0x6 would put the bottom left of the tile in
    // corner a instead of the top right. With all three flags set the order makes no difference.
    if (flags == 0x6) // vertical + diagonal: a quarter turn counter-clockwise
        return {{uR, vT}, {uR, vB}, {uL, vB}, {uL, vT}};
    if (flags == 0xA) // horizontal + diagonal: a quarter turn clockwise
        return {{uL, vB}, {uL, vT}, {uR, vT}, {uR, vB}};
    if (id & TileFlipH) {
        std::swap(k.a, k.b);
        std::swap(k.d, k.c);
    }
    if (id & TileFlipV) {
        std::swap(k.a, k.d);
        std::swap(k.b, k.c);
    }
    // Mirrors the tile along the line from top left to bottom right, so only the other two corners
    // trade places.
    if (id & TileFlipD)
        std::swap(k.b, k.d);
    return k;
}

// Does the lookup of BuildMeshes for one id on a scratch grid, taking 1 as the first id. An empty
// cell, a column count of zero or less, or a tile TileRect refuses gives default corners.
TileCorners TileCornersOf(uint32_t id, int32_t columns, int32_t frameCount) {
    Texture grid;
    grid.SetGrid(1, columns);
    grid.frameCount = frameCount;
    TiledTileset plain;
    Vec4 rect;
    // Ids start at 1 because 0 is the empty cell, so id 1 is tile 0.
    int64_t t = static_cast<int64_t>(id & TileGidMask) - 1;
    if (columns <= 0 || (id & TileGidMask) == 0 || !plain.TileRect(t, grid, rect))
        return {};
    return OrientCorners(rect, id);
}

// Covers the non-empty cells with rectangles: each row is cut into horizontal runs, and a run
// joins the one above only when both cover exactly the same columns. Rows 110 and 110 give one
// rectangle two rows high; rows 110 and 111 give two. Data shorter than width times height gives
// none.
std::vector<TileRect> MergeSolidRuns(const std::vector<uint32_t>& data, int32_t width, int32_t height) {
    std::vector<TileRect> done, above;
    if (width <= 0 || height <= 0 || data.size() < static_cast<size_t>(width) * static_cast<size_t>(height))
        return done;
    for (int32_t r = 0; r < height; ++r) {
        std::vector<TileRect> row;
        for (int32_t c = 0; c < width;) {
            if (data[static_cast<size_t>(r) * width + c] == 0) {
                ++c;
                continue;
            }
            int32_t s = c;
            while (c < width && data[static_cast<size_t>(r) * width + c] != 0)
                ++c;
            // The end column is exclusive: cells 2 to 4 are stored as first 2, end 5.
            row.push_back({s, c, 1, r});
        }
        // A run above with the same columns carries on into this row; the others end above.
        for (const TileRect& up : above) {
            bool merged = false;
            for (TileRect& here : row)
                if (here.first == up.first && here.end == up.end) {
                    // lastRow stays at the current row while rows grows, so the top row is lastRow
                    // - rows + 1. Runs within a row never overlap, so at most one can match.
                    here.rows += up.rows;
                    merged = true;
                    break;
                }
            if (!merged)
                done.push_back(up);
        }
        above = std::move(row);
    }
    // The runs of the last row have no row below to close them.
    done.insert(done.end(), above.begin(), above.end());
    return done;
}

// Repeated texts raise a count instead of adding an entry, and the order of first appearance is
// kept for the report.
void TiledLoader::Notes::Add(const std::string& what) {
    for (auto& [text, n] : counts)
        if (text == what) {
            ++n;
            return;
        }
    counts.emplace_back(what, 1);
}

TiledLoader::TiledLoader() : services(EngineContentServices()) {}

// Flattens nested groups into one list in file order. The entries point into the parsed document
// and are valid only until it is parsed again. Passing null for notes makes the walk silent, which
// lets ChunkBounds use it without causing each report to appear twice.
void TiledLoader::CollectLayers(const std::string& path, const rapidjson::Value& layers, bool visible, int depth,
                                std::vector<LayerRef>& out, Notes* notes) {
    for (rapidjson::SizeType i = 0; i < layers.Size(); ++i) {
        const rapidjson::Value& layer = layers[i];
        if (!layer.IsObject()) {
            if (notes)
                ReportContent(path, "layer " + std::to_string(i) + " is not an object, left out");
            continue;
        }
        auto shown = layer.FindMember("visible");
        // A missing key counts as visible. A hidden group hides everything inside it, whatever the
        // inner layers say.
        bool layerVisible = visible && !(shown != layer.MemberEnd() && shown->value.IsFalse());
        std::string type = StringKey(layer, "type");
        // Only what is drawn is told of what it is drawn without.
        if (notes && layerVisible && (type == "tilelayer" || type == "group"))
            for (const IgnoredLayerKey& key : IgnoredLayerKeys) {
                auto it = layer.FindMember(key.key);
                if (it != layer.MemberEnd() && it->value.IsNumber() && it->value.GetDouble() != key.neutral)
                    notes->Add(key.feature);
            }
        if (type == "tilelayer") {
            out.push_back({&layer, layerVisible});
        } else if (type == "group") {
            auto children = layer.FindMember("layers");
            if (children == layer.MemberEnd() || !children->value.IsArray())
                continue;
            // Bounds the recursion, whose depth would otherwise be set by the file.
            if (depth >= MaxGroupDepth) {
                if (notes)
                    notes->Add("groups nested deeper than " + std::to_string(MaxGroupDepth) + " are left out");
                continue;
            }
            CollectLayers(path, children->value, layerVisible, depth + 1, out, notes);
        } else if (notes) {
            if (type == "objectgroup")
                notes->Add("object layers are not read; left out");
            else if (type == "imagelayer")
                notes->Add("image layers are not read; left out");
            else
                notes->Add("layers of type " + Quoted(type) + " are not read; left out");
        }
    }
}

// Finds the smallest rectangle around the chunks of every tile layer, hidden ones included, since
// those are read too. Chunks of 16 x 16 at (-16, 0) and (0, 0) give origin (-16, 0) and size 32 x
// 16.
bool TiledLoader::ChunkBounds(const std::string& path, MapHeader& h) {
    auto layers = document.FindMember("layers");
    std::vector<LayerRef> tileLayers;
    if (layers != document.MemberEnd() && layers->value.IsArray())
        CollectLayers(path, layers->value, true, 0, tileLayers, nullptr);
    // 64-bit: chunk coordinates are whatever the file says.
    int64_t left = INT64_MAX, top = INT64_MAX, right = INT64_MIN, bottom = INT64_MIN;
    for (const LayerRef& ref : tileLayers) {
        auto chunks = ref.value->FindMember("chunks");
        if (chunks == ref.value->MemberEnd() || !chunks->value.IsArray())
            continue;
        for (const rapidjson::Value& chunk : chunks->value.GetArray()) {
            int32_t v[4];
            if (!ChunkRect(chunk, v))
                continue; // reported when the layer is read
            left = std::min<int64_t>(left, v[0]);
            top = std::min<int64_t>(top, v[1]);
            right = std::max<int64_t>(right, int64_t(v[0]) + v[2]);
            bottom = std::max<int64_t>(bottom, int64_t(v[1]) + v[3]);
        }
    }
    // Without a usable chunk the limits still hold their starting values. This test catches that
    // before the subtractions below, which would overflow on them.
    if (right <= left || bottom <= top) {
        ReportContent(path, "the infinite map has no chunk of tiles, map left out");
        return false;
    }
    // Checked in 64 bits before the values are narrowed to the header's 32-bit fields.
    if (right - left > MaxSide || bottom - top > MaxSide) {
        ReportContent(path, "the infinite map's chunks span " + std::to_string(right - left) + " x " +
                                std::to_string(bottom - top) + " tiles, which is not usable; map left out");
        return false;
    }
    h.originX = static_cast<int32_t>(left);
    h.originY = static_cast<int32_t>(top);
    h.width = static_cast<int32_t>(right - left);
    h.height = static_cast<int32_t>(bottom - top);
    return true;
}

// Leaves the parsed map in the document for the steps that follow. On false the header may be
// partly filled and must not be used.
bool TiledLoader::ReadHeader(const std::string& path, MapHeader& h) {
    // Looked at before parsing, so an XML map gets its own message instead of a JSON syntax error.
    if (FirstByte(path) == '<') {
        ReportContent(path, "is a Tiled XML map; only maps saved as JSON (.tmj) are read, map left out");
        return false;
    }
    if (!ReadJsonFile(path, document))
        return false;
    JsonFieldReader r(document, path, "map");
    std::string orientation = StringKey(document, "orientation");
    // A map that names no orientation is taken as orthogonal.
    if (!orientation.empty() && orientation != "orthogonal") {
        ReportContent(path, orientation + " maps are not supported (only orthogonal ones), map left out");
        return false;
    }
    r.Bool("infinite", h.infinite);
    // A single & evaluates both sides, so one run reports the problems of both keys; && would stop
    // at the first.
    bool ok = r.Int("tilewidth", h.tileWidth, true) & r.Int("tileheight", h.tileHeight, true);
    if (!h.infinite)
        ok = ok & r.Int("width", h.width, true) & r.Int("height", h.height, true);
    if (!ok)
        return false;
    // An infinite map takes its size from its chunks; its width and height keys are not read.
    if (h.infinite && !ChunkBounds(path, h))
        return false;
    // The product is taken in 64 bits so that it cannot overflow before it is compared.
    if (h.width <= 0 || h.height <= 0 || h.width > MaxSide || h.height > MaxSide ||
        static_cast<int64_t>(h.width) * h.height > MaxCells) {
        ReportContent(path, "map size " + std::to_string(h.width) + " x " + std::to_string(h.height) +
                                " tiles is not usable, map left out");
        return false;
    }
    if (h.tileWidth <= 0 || h.tileHeight <= 0 || h.tileWidth > MaxTileSize || h.tileHeight > MaxTileSize) {
        ReportContent(path, "tile size " + std::to_string(h.tileWidth) + " x " + std::to_string(h.tileHeight) +
                                " pixels is not usable, map left out");
        return false;
    }
    return true;
}

// Parses the map into the shared document, so layer pointers taken from an earlier map become
// invalid. Sixty columns of 32-pixel tiles give 16 * 60 = 960 units. An unusable map gives zero by
// zero.
Vec2 TiledLoader::MapSize(const std::string& path) {
    MapHeader h;
    if (!ReadHeader(path, h))
        return {0, 0};
    return {static_cast<float>((h.tileWidth / 2) * h.width), static_cast<float>((h.tileHeight / 2) * h.height)};
}

// Returns at least one tileset, sorted by first id; BuildMeshes depends on both when it looks up
// the owner of a tile.
std::vector<TiledTileset> TiledLoader::ReadTilesets(const std::string& path) {
    std::vector<TiledTileset> out;
    auto list = document.FindMember("tilesets");
    if (list == document.MemberEnd() || !list->value.IsArray() || list->value.Empty()) {
        if (list != document.MemberEnd() && !list->value.IsArray())
            ReportContent(path, "key \"tilesets\": expected an array");
        TiledTileset none;
        none.textureName = "Failed to find path"; // in no catalogue: the layers draw untextured
        out.push_back(none);
        return out;
    }
    // A file named by several entries is read once.
    std::vector<std::pair<std::string, TiledTileset>> files;
    for (rapidjson::SizeType i = 0; i < list->value.Size(); ++i) {
        const rapidjson::Value& entry = list->value[i];
        JsonFieldReader r(entry, path, "tilesets[" + std::to_string(i) + "]");
        TiledTileset tileset;
        int32_t firstGid = 1;
        // A first id above the mask could not match a cell, since the flag bits are removed from
        // cells before the lookup.
        if (r.Int("firstgid", firstGid) && (firstGid < 1 || static_cast<uint32_t>(firstGid) > TileGidMask)) {
            r.Report("firstgid", "out of range, using 1");
            firstGid = 1;
        }
        std::string source;
        if (!entry.IsObject()) {
            ReportContent(path, r.item + " is not an object; its tiles draw blank");
        } else if (r.String("source", source)) {
            // The source path is relative to the map's own directory, not to the working
            // directory.
            std::string file = Directory(path) + source;
            auto cached = std::find_if(files.begin(), files.end(), [&](const auto& f) { return f.first == file; });
            if (cached != files.end()) {
                tileset = cached->second;
            } else {
                int first = FirstByte(file);
                rapidjson::Document doc;
                if (first == -1)
                    ReportContent(path, "cannot open tileset " + Quoted(file));
                else if (first == '<')
                    ReadTilesetXml(ReadText(file), file, tileset);
                else if (ReadJsonFile(file, doc)) {
                    JsonFieldReader fileReader(doc, file, "tileset");
                    ReadTilesetJson(fileReader, tileset);
                }
                // Stored even when reading failed, so a missing file named by several entries is
                // opened and reported once.
                files.emplace_back(file, tileset);
            }
        } else if (r.problems == 0) {
            ReadTilesetJson(r, tileset); // embedded in the map
        }
        // Set after any copy from the cache, so two entries naming the same file keep their own id
        // ranges. An entry that could not be read is still added: without it, its ids would fall
        // to the tileset before it and draw the wrong tiles.
        tileset.firstGid = static_cast<uint32_t>(firstGid);
        out.push_back(tileset);
    }
    // The owner lookup is a binary search and needs this order. Among equal first ids the later
    // entry in the file wins.
    std::stable_sort(out.begin(), out.end(),
                     [](const TiledTileset& a, const TiledTileset& b) { return a.firstGid < b.firstGid; });
    return out;
}

void TiledLoader::LoadMap(const std::string& path, std::vector<Entity>& created, int slot, bool looping) {
    MapHeader h;
    if (!ReadHeader(path, h))
        return;
    std::vector<TiledTileset> tilesets = ReadTilesets(path);
    auto layers = document.FindMember("layers");
    if (layers == document.MemberEnd() || !layers->value.IsArray()) {
        ReportContent(path, "key \"layers\": expected an array, no layer built");
        return;
    }
    Notes notes;
    std::vector<LayerRef> tileLayers;
    CollectLayers(path, layers->value, true, 0, tileLayers, &notes);
    std::vector<uint32_t> cells;
    for (const LayerRef& ref : tileLayers) {
        std::string name;
        JsonFieldReader r(*ref.value, path, "layer");
        r.String("name", name);
        // Replaced once the name is known, so later reports say which layer they concern.
        r.item = "layer " + Quoted(name);
        // A layer that cannot be read gives neither meshes nor blocks; the remaining layers are
        // still built.
        if (!ReadCells(path, *ref.value, r.item, h, cells))
            continue;
        if (ref.visible)
            BuildMeshes(path, r.item, cells, h, tilesets, created, slot, looping);
        // A hidden solid layer still blocks: invisible walls are drawn that way.
        if (IsSolid(r, *ref.value))
            BuildColliders(name, cells, h, slot, created);
    }
    // Reported after the walk, so a feature used by many layers takes one line with a count.
    for (const auto& [what, n] : notes.counts)
        ReportContent(path, what + " (" + std::to_string(n) + (n == 1 ? " layer)" : " layers)"));
}

// Fills cells with width times height raw ids, flip flags included, row by row from the top. On
// false the contents are incomplete and the caller must skip the layer.
bool TiledLoader::ReadCells(const std::string& path, const rapidjson::Value& layer, const std::string& item,
                            const MapHeader& map, std::vector<uint32_t>& cells) {
    const size_t count = static_cast<size_t>(map.width) * static_cast<size_t>(map.height);
    std::string encoding = StringKey(layer, "encoding"), compression = StringKey(layer, "compression");
    std::string problem;
    if (!map.infinite) {
        auto data = layer.FindMember("data");
        cells.assign(count, 0);
        problem = data == layer.MemberEnd() ? std::string("has no \"data\"")
                                            : ReadTileIds(data->value, encoding, compression, count, cells.data());
    } else {
        auto chunks = layer.FindMember("chunks");
        // Chunks need not cover the whole map; cells that no chunk reaches stay 0, which is empty.
        cells.assign(count, 0);
        if (chunks == layer.MemberEnd() || !chunks->value.IsArray())
            problem = "has no \"chunks\"";
        std::vector<uint32_t> ids;
        for (rapidjson::SizeType i = 0; problem.empty() && i < chunks->value.Size(); ++i) {
            const rapidjson::Value& chunk = chunks->value[i];
            int32_t v[4];
            bool ok = ChunkRect(chunk, v);
            const int32_t x = v[0], y = v[1], w = v[2], ht = v[3];
            auto data = ok ? chunk.FindMember("data") : chunk.MemberEnd();
            // The map's bounds were taken from these same chunks, so each fits.
            if (!ok || data == chunk.MemberEnd()) {
                problem = "chunk " + std::to_string(i) + " has no usable x, y, width, height and data";
                break;
            }
            ids.assign(static_cast<size_t>(w) * static_cast<size_t>(ht), 0);
            // A chunk is decoded on its own, with its own tile count. One bad chunk drops the
            // entire layer.
            problem = ReadTileIds(data->value, encoding, compression, ids.size(), ids.data());
            if (!problem.empty()) {
                problem = "chunk " + std::to_string(i) + ": " + problem;
                break;
            }
            // Copies the chunk row by row to its place relative to the map's origin. With origin
            // (-16, 0) and map width 32, row 2 of the chunk at (0, 0) starts at cell 2 * 32 + 16 =
            // 80.
            for (int32_t row = 0; row < ht; ++row)
                std::copy_n(ids.begin() + static_cast<size_t>(row) * w, w,
                            cells.begin() + (static_cast<size_t>(y - map.originY + row) * map.width +
                                             static_cast<size_t>(x - map.originX)));
        }
    }
    if (!problem.empty()) {
        ReportContent(path, item + ": " + problem + "; layer left out");
        return false;
    }
    return true;
}

void TiledLoader::BuildMeshes(const std::string& path, const std::string& item, const std::vector<uint32_t>& cells,
                              const MapHeader& map, const std::vector<TiledTileset>& tilesets,
                              std::vector<Entity>& created, int slot, bool looping) {
    // Each non-empty cell goes to the tileset holding its id: the last one whose
    // first id is not above it. One mesh per tileset used, cells in map order.
    std::vector<std::pair<uint32_t, uint32_t>> owned; // (tileset, cell)
    for (size_t i = 0; i < cells.size(); ++i) {
        uint32_t gid = cells[i] & TileGidMask;
        if (gid == 0)
            continue;
        // Finds the first tileset starting above the id, then steps back one. With first ids 1 and
        // 101, id 100 belongs to the first and 101 to the second. An id below every range is given
        // to tileset 0, where its tile number comes out negative and it is counted as outside.
        auto it = std::upper_bound(tilesets.begin(), tilesets.end(), gid,
                                   [](uint32_t g, const TiledTileset& t) { return g < t.firstGid; });
        uint32_t owner = it == tilesets.begin() ? 0 : static_cast<uint32_t>(it - tilesets.begin() - 1);
        owned.emplace_back(owner, static_cast<uint32_t>(i));
    }
    // Brings the cells of a tileset together for the run loop below; stable, so they keep their
    // map order.
    std::stable_sort(owned.begin(), owned.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    // A tile takes half its pixel size in world units, and the map is centred. For 60 columns of
    // 32 pixels the step is 16 and the left edge is -60 * 32 / 4 = -480.
    const float stepX = static_cast<float>(map.tileWidth) / 2, stepY = static_cast<float>(map.tileHeight) / 2;
    const float x0 = -static_cast<float>(map.width) * map.tileWidth / 4;
    const float y0 = static_cast<float>(map.height) * map.tileHeight / 4;
    World& w = world ? *world : *GetEngine().world;
    for (size_t run = 0; run < owned.size();) {
        const TiledTileset& tileset = tilesets[owned[run].first];
        Texture* texture = services.findTexture ? services.findTexture(tileset.textureName) : nullptr;
        // These buffers are members reused for each tileset, so they must be emptied first; the
        // indices count from the start of this mesh.
        vertices.clear();
        indices.clear();
        int outside = 0, pastTileset = 0;
        size_t end = run;
        for (; end < owned.size() && owned[end].first == owned[run].first; ++end) {
            uint32_t cell = owned[end].second, id = cells[cell];
            int64_t t = static_cast<int64_t>(id & TileGidMask) - tileset.firstGid;
            int32_t row = static_cast<int32_t>(cell / static_cast<uint32_t>(map.width));
            int32_t col = static_cast<int32_t>(cell % static_cast<uint32_t>(map.width));
            // Keeps its default coordinates when the texture is missing or the tile cannot be
            // found. The quad is still added, so the layer keeps its shape.
            TileCorners k;
            Vec4 rect;
            if (t < 0)
                ++outside;
            else if (texture && !tileset.TileRect(t, *texture, rect))
                ++pastTileset;
            else if (texture)
                k = OrientCorners(rect, id);
            float left = x0 + col * stepX, right = left + stepX, top = y0 - row * stepY, bottom = top - stepY;
            uint32_t base = static_cast<uint32_t>(vertices.size());
            const Vec2 uv[4] = {k.a, k.b, k.c, k.d};
            const float px[4] = {left, right, right, left}, py[4] = {top, top, bottom, bottom};
            for (int i = 0; i < 4; ++i)
                vertices.push_back({{px[i], py[i], 3.0f}, {1, 1, 1, 1}, {uv[i].x, uv[i].y}});
            // Two triangles sharing the edge from the top left to the bottom right corner.
            for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
                indices.push_back(base + i);
        }
        if (pastTileset > 0)
            ReportContent(path, item + ": " + std::to_string(pastTileset) + " tiles are past the " +
                                    std::to_string(tileset.Tiles(*texture)) + " tiles of " +
                                    Quoted(tileset.textureName) + "; drawn blank");
        if (outside > 0)
            ReportContent(path, item + ": " + std::to_string(outside) + " tiles belong to no tileset; drawn blank");
        run = end;

        // Entities are made even when there is no mesh service, with a null mesh in the sprite.
        // The looping copy below shares this mesh.
        Mesh* mesh = services.createStaticMesh ? services.createStaticMesh(tileset.textureName, vertices, indices)
                                               : nullptr;
        Sprite sprite;
        sprite.texture = texture;
        sprite.mesh = mesh;
        sprite.shader = ShaderGeneral;
        for (float x : {0.0f, 1920.0f}) {
            Entity e = w.CreateEntity("TileSet", slot);
            created.push_back(e);
            Transform t;
            t.position = {x, 0};
            t.depth = 3;
            w.AddComponent(e, t);
            w.AddComponent(e, sprite);
            if (!looping)
                break; // the looping copy sits one reference screen to the right
        }
    }
}

// Turns the layer's non-empty cells into static blocks, merged to keep their number low. Which
// tile a cell holds does not matter, only that it is not 0.
void TiledLoader::BuildColliders(const std::string& name, const std::vector<uint32_t>& cells, const MapHeader& map,
                                 int slot, std::vector<Entity>& created) {
    World& w = world ? *world : *GetEngine().world;
    const float stepX = static_cast<float>(map.tileWidth) / 2, stepY = static_cast<float>(map.tileHeight) / 2;
    const float x0 = -static_cast<float>(map.width) * map.tileWidth / 4;
    const float y0 = static_cast<float>(map.height) * map.tileHeight / 4;
    for (const TileRect& rect : MergeSolidRuns(cells, map.width, map.height)) {
        int width = static_cast<int>((rect.end - rect.first) * stepX);
        int height = static_cast<int>(rect.rows * stepY);
        int left = static_cast<int>(x0 + rect.first * stepX);
        // The rectangle stores its last row, so the top row is worked out from it. With 34 rows of
        // 32-pixel tiles y0 is 272; a block over rows 32 and 33 has top 272 - 32 * 16 = -240 and
        // height 32, so its centre is at -256 and it ends at the map's lower edge, -272.
        int top = static_cast<int>(y0 - (rect.lastRow - rect.rows + 1) * stepY);
        Vec2 centre{left + width / 2.0f, top - height / 2.0f};
        // Listed with the tiles so the room's unload takes its blocks with it.
        Entity e = w.CreateEntity(name, slot);
        created.push_back(e);
        Transform t;
        t.position = centre;
        t.depth = 9;
        // The block's size is carried by the scale, with y negated, while the collider takes half
        // sizes.
        t.scale = {static_cast<float>(width), -static_cast<float>(height), 0};
        w.AddComponent(e, t);
        Collider c;
        c.isStatic = true;
        c.HalfWidth = width / 2.0f;
        c.HalfHeight = height / 2.0f;
        c.Layer = 255;
        c.Tag = 7;
        c.centre = centre;
        c.depth = 9;
        c.entity = e;
        // The collider is filled in completely, entity included, before it goes both to the static
        // set and to the room's manager.
        if (services.insertStatic)
            services.insertStatic(c);
        w.AddComponent(e, c);
    }
}
