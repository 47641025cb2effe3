// Tiled maps: the size the level loader asks for, then every layer built. The
// tilesets the corpus maps name are beside them.
#include "FuzzSupport.h"
#include "content/TiledLoader.h"
#include "ecs/World.h"
#include "render/Texture.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    CopyIntoFuzzFolder("Assets/Levels/Tilesets/Ruins.tsj", "Tilesets/Ruins.tsj");
    CopyIntoFuzzFolder("tests/content/fixtures/tiled/features/wood.tsx", "wood.tsx");
    CopyIntoFuzzFolder("tests/content/fixtures/tiled/examples/desert.tsx", "desert.tsx");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Texture grid = [] {
        Texture t;
        t.SetGrid(8, 8);
        t.width = t.height = 512;
        return t;
    }();
    TiledLoader loader;
    loader.world = &FuzzWorld();
    loader.services = {};
    loader.services.findTexture = [](const std::string&) { return &grid; };
    std::string path = WriteFuzzFile("map.tmj", data, size);
    loader.MapSize(path);
    std::vector<uint32_t> made;
    loader.LoadMap(path, made, 0, true);
    ClearFuzzWorld(made);
    return 0;
}
