// A level's object file: every object placed from the shipped prefabs.
#include "FuzzSupport.h"
#include "content/LevelObjectLoader.h"
#include "ecs/World.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LevelObjectLoader objects;
    objects.world = &FuzzWorld();
    objects.objects = &ShippedPrefabs();
    objects.services = {};
    std::vector<uint32_t> made;
    objects.Load(WriteFuzzFile("objects.json", data, size), 0, made);
    ClearFuzzWorld(made);
    return 0;
}
