// The level list: read it, then load and unload every level it names (the maps
// and object files it points at are the shipped ones, or missing).
#include "FuzzSupport.h"
#include "content/LevelLoader.h"
#include "ecs/World.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LevelLoader levels;
    levels.Use(&FuzzWorld(), &ShippedPrefabs());
    levels.UseServices({});
    levels.path = WriteFuzzFile("LevelList.json", data, size);
    levels.Init();
    // A few levels are enough to see a record used; a long list is read, not all loaded.
    size_t loaded = 0;
    for (const std::string& name : levels.levelNames) {
        if (++loaded > 4)
            break;
        levels.LoadLevel(name, 0);
        levels.GetCurrentLevelSize();
        levels.UnloadCurrentRoom();
    }
    return 0;
}
