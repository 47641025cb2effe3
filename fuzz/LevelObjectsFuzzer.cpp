// A level's object file: every object placed from the shipped prefabs.
#include "FuzzSupport.h"
#include "content/LevelObjectLoader.h"
#include "content/ObjectLoader.h"
#include "ecs/World.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ObjectLoader* prefabs = [] {
        auto* loader = new ObjectLoader();
        loader->world = &FuzzWorld();
        loader->services = {};
        loader->path = std::string(VARNHOLD_SOURCE_DIR) + "/Assets/Json/objectList.json";
        loader->LoadPrefabs();
        return loader;
    }();
    LevelObjectLoader objects;
    objects.world = &FuzzWorld();
    objects.objects = prefabs;
    objects.services = {};
    std::vector<uint32_t> made;
    objects.Load(WriteFuzzFile("objects.json", data, size), 0, made);
    ClearFuzzWorld(made);
    return 0;
}
