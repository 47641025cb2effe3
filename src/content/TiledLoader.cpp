#include "content/TiledLoader.h"
#include "core/JsonFile.h"
#include "core/Engine.h"
#include "ecs/Transform.h"
#include "ecs/World.h"
#include "physics/Collider.h"
#include "render/Sprite.h"
#include "render/Texture.h"
#include <utility>

TileCorners TileCornersOf(uint32_t id, int32_t columns, int32_t frameCount) {
    TileCorners k;
    uint32_t number = id & 0xFFFFu;
    if (number == 0)
        return k;
    int32_t t = static_cast<int32_t>(number) - 1;
    if (columns <= 0 || t >= frameCount)
        return k;
    float uL = static_cast<float>(t % columns), vT = static_cast<float>(t / columns);
    float uR = uL + 1, vB = vT + 1;
    k = {{uL, vT}, {uR, vT}, {uR, vB}, {uL, vB}};
    uint32_t flags = id >> 28;
    if (flags == 0x6) { // vertical + diagonal: a quarter turn counter-clockwise
        k = {{uR, vT}, {uR, vB}, {uL, vB}, {uL, vT}};
    } else if (flags == 0xA) { // horizontal + diagonal: a quarter turn clockwise
        k = {{uL, vB}, {uL, vT}, {uR, vT}, {uR, vB}};
    } else {
        if (id & TileFlipH) {
            std::swap(k.a, k.b);
            std::swap(k.d, k.c);
        }
        if (id & TileFlipV) {
            std::swap(k.a, k.d);
            std::swap(k.b, k.c);
        }
        if (id & TileFlipD)
            std::swap(k.b, k.d);
    }
    return k;
}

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
            row.push_back({s, c, 1, r});
        }
        // A run above with the same columns carries on into this row; the others end above.
        for (const TileRect& up : above) {
            bool merged = false;
            for (TileRect& here : row)
                if (here.first == up.first && here.end == up.end) {
                    here.rows += up.rows;
                    merged = true;
                    break;
                }
            if (!merged)
                done.push_back(up);
        }
        above = std::move(row);
    }
    done.insert(done.end(), above.begin(), above.end());
    return done;
}

TiledLoader::TiledLoader() : services(EngineContentServices()) {}

bool TiledLoader::ReadHeader(const std::string& path, MapHeader& h) {
    if (!ReadJsonFile(path, document))
        return false;
    JsonFieldReader r(document, path, "map");
    bool ok = r.Int("width", h.width, true) & r.Int("height", h.height, true) &
              r.Int("tilewidth", h.tileWidth, true) & r.Int("tileheight", h.tileHeight, true);
    if (!ok)
        return false;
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

Vec2 TiledLoader::MapSize(const std::string& path) {
    MapHeader h;
    if (!ReadHeader(path, h))
        return {0, 0};
    return {static_cast<float>((h.tileWidth / 2) * h.width), static_cast<float>((h.tileHeight / 2) * h.height)};
}

std::string TiledLoader::TilesetTextureName(const std::string& path) {
    auto tilesets = document.FindMember("tilesets");
    if (tilesets == document.MemberEnd() || !tilesets->value.IsArray() || tilesets->value.Empty()) {
        if (tilesets != document.MemberEnd() && !tilesets->value.IsArray())
            ReportContent(path, "key \"tilesets\": expected an array");
        return "Failed to find path";
    }
    const rapidjson::Value& first = tilesets->value[0];
    if (!first.IsObject() || !first.HasMember("source") || !first["source"].IsString()) {
        ReportContent(path, "tilesets[0] has no external \"source\" file");
        return "";
    }
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        slash = path.find_last_of('\\');
    std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string tilesetPath = directory + first["source"].GetString();
    rapidjson::Document tileset;
    if (!ReadJsonFile(tilesetPath, tileset)) {
        if (!tileset.HasParseError())
            ReportContent(path, "cannot open tileset \"" + tilesetPath + "\"");
        return "";
    }
    std::string image;
    JsonFieldReader(tileset, tilesetPath, "tileset").String("image", image, true);
    size_t cut = image.find_last_of('/');
    return cut == std::string::npos ? image : image.substr(cut + 1);
}

void TiledLoader::LoadMap(const std::string& path, std::vector<Entity>& created, int slot, bool looping) {
    MapHeader h;
    if (!ReadHeader(path, h))
        return;
    std::string textureName = TilesetTextureName(path);
    auto layers = document.FindMember("layers");
    if (layers == document.MemberEnd() || !layers->value.IsArray()) {
        ReportContent(path, "key \"layers\": expected an array, no layer built");
        return;
    }
    for (rapidjson::SizeType i = 0; i < layers->value.Size(); ++i) {
        const rapidjson::Value& layer = layers->value[i];
        if (!layer.IsObject()) {
            ReportContent(path, "layer " + std::to_string(i) + " is not an object, left out");
            continue;
        }
        auto type = layer.FindMember("type");
        if (type != layer.MemberEnd() && type->value.IsString() && std::string(type->value.GetString()) == "tilelayer")
            BuildLayer(path, layer, h, textureName, created, slot, looping);
    }
}

void TiledLoader::BuildLayer(const std::string& path, const rapidjson::Value& layer, const MapHeader& map,
                             const std::string& textureName, std::vector<Entity>& created, int slot, bool looping) {
    std::string layerName;
    JsonFieldReader r(layer, path, "layer");
    r.String("name", layerName);
    r.item = "layer \"" + layerName + "\"";
    const size_t cells = static_cast<size_t>(map.width) * static_cast<size_t>(map.height);
    const rapidjson::Value* dataValue = r.Array("data", true);
    if (!dataValue)
        return;
    if (dataValue->Size() < cells) {
        ReportContent(path, r.item + ": \"data\" has " + std::to_string(dataValue->Size()) + " tiles, the map needs " +
                                std::to_string(cells) + "; layer left out");
        return;
    }
    std::vector<uint32_t> data(cells);
    for (size_t i = 0; i < cells; ++i) {
        const rapidjson::Value& v = (*dataValue)[static_cast<rapidjson::SizeType>(i)];
        if (!v.IsUint()) {
            ReportContent(path, r.item + ": tile " + std::to_string(i) + " is not a tile id; layer left out");
            return;
        }
        data[i] = v.GetUint();
    }

    Texture* texture = services.findTexture ? services.findTexture(textureName) : nullptr;
    const float stepX = static_cast<float>(map.tileWidth) / 2, stepY = static_cast<float>(map.tileHeight) / 2;
    const float x0 = -static_cast<float>(map.width) * map.tileWidth / 4;
    const float y0 = static_cast<float>(map.height) * map.tileHeight / 4;

    vertices.clear();
    indices.clear();
    vertices.reserve(cells * 4);
    indices.reserve(cells * 6);
    int pastTileset = 0;
    for (int32_t row = 0; row < map.height; ++row)
        for (int32_t col = 0; col < map.width; ++col) {
            uint32_t id = data[static_cast<size_t>(row) * map.width + col];
            if ((id & 0xFFFFu) == 0)
                continue;
            int32_t columns = texture ? texture->columns : 0, frames = texture ? texture->frameCount : 0;
            if (texture && static_cast<int32_t>(id & 0xFFFFu) - 1 >= frames)
                ++pastTileset;
            TileCorners k = TileCornersOf(id, columns, frames);
            float left = x0 + col * stepX, right = left + stepX, top = y0 - row * stepY, bottom = top - stepY;
            uint32_t base = static_cast<uint32_t>(vertices.size());
            const Vec2 uv[4] = {k.a, k.b, k.c, k.d};
            const float px[4] = {left, right, right, left}, py[4] = {top, top, bottom, bottom};
            for (int i = 0; i < 4; ++i)
                vertices.push_back({{px[i], py[i], 3.0f}, {1, 1, 1, 1}, {uv[i].x, uv[i].y}});
            for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
                indices.push_back(base + i);
        }
    if (pastTileset > 0)
        ReportContent(path, r.item + ": " + std::to_string(pastTileset) + " tiles are past the " +
                                std::to_string(texture->frameCount) + " tiles of \"" + textureName +
                                "\"; drawn blank");

    World& w = world ? *world : *GetEngine().world;
    if (!vertices.empty()) {
        Mesh* mesh = services.createStaticMesh ? services.createStaticMesh(textureName, vertices, indices) : nullptr;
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

    if (!layer.HasMember("properties"))
        return;
    for (const TileRect& rect : MergeSolidRuns(data, map.width, map.height)) {
        int width = static_cast<int>((rect.end - rect.first) * stepX);
        int height = static_cast<int>(rect.rows * stepY);
        int left = static_cast<int>(x0 + rect.first * stepX);
        int top = static_cast<int>(y0 - (rect.lastRow - rect.rows + 1) * stepY);
        Vec2 centre{left + width / 2.0f, top - height / 2.0f};
        // Listed with the tiles so the room's unload takes its blocks with it.
        Entity e = w.CreateEntity(layerName, slot);
        created.push_back(e);
        Transform t;
        t.position = centre;
        t.depth = 9;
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
        if (services.insertStatic)
            services.insertStatic(c);
        w.AddComponent(e, c);
    }
}
