// Tileset files, JSON or Tiled's XML, read for a small map that uses them.
#include "FuzzSupport.h"
#include "content/TiledLoader.h"
#include "ecs/World.h"
#include "render/Texture.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Ids across the first tiles, flipped, and far past them.
    WriteFuzzFile("map.tmj", R"({"width": 4, "height": 2, "tilewidth": 32, "tileheight": 32, "orientation": "orthogonal",
        "tilesets": [{"firstgid": 1, "source": "tileset"}, {"firstgid": 200, "source": "tileset"}],
        "layers": [{"type": "tilelayer", "name": "G", "data": [1, 2, 3, 2147483653, 64, 199, 200, 268435455],
                    "properties": [{"name": "Solid", "type": "bool", "value": true}]}]})");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Texture grid = [] {
        Texture t;
        t.SetGrid(3, 4);
        return t;
    }();
    WriteFuzzFile("tileset", data, size);
    TiledLoader loader;
    loader.world = &FuzzWorld();
    loader.services = {};
    loader.services.findTexture = [](const std::string&) { return &grid; };
    std::vector<uint32_t> made;
    loader.LoadMap(FuzzFolder() + "map.tmj", made, 0, false);
    ClearFuzzWorld(made);
    return 0;
}
