// The prefab catalogue (objectList.json): read it, then make one object of
// every prefab it holds.
#include "FuzzSupport.h"
#include "content/ObjectLoader.h"
#include "ecs/World.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& world = FuzzWorld();
    ObjectLoader prefabs;
    prefabs.world = &world;
    prefabs.services = {};
    prefabs.path = WriteFuzzFile("objectList.json", data, size);
    prefabs.LoadPrefabs();
    std::vector<uint32_t> made;
    for (const auto& [name, prototype] : prefabs.prototypes[PartTransform])
        if (Entity e = prefabs.Instantiate(name, true, 0))
            made.push_back(e);
    ClearFuzzWorld(made);
    return 0;
}
