/*
 * Gives the fuzz targets a temporary folder for their input files, a game world with the shipped
 * prefabs, and a common way to fail. Input bytes reach path-based loaders through WriteFuzzFile,
 * which returns the path to open. The folder, world and prefabs are made on first use and kept
 * between inputs, so entities made for one input should go through ClearFuzzWorld before the next.
 */
#include "FuzzSupport.h"
#include "content/ObjectLoader.h"
#include "scenes/WorldManagers.h"
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace fs = std::filesystem;

// The driver's line to the log (standard error is closed to the loaders there).
extern "C" void VarnholdFuzzSay(const char* text) __attribute__((weak));

namespace {
// Made on first use, removed with the process's statics.
struct TemporaryFolder {
    std::string path;
    TemporaryFolder() {
        std::string pattern = (fs::temp_directory_path() / "varnhold-fuzz-XXXXXX").string();
        // mkdtemp replaces the X's in place, so the pattern must be a writable string; afterwards
        // it holds the real name.
        if (!mkdtemp(pattern.data()))
            FuzzFail("cannot make a temporary folder");
        path = pattern + "/";
    }
    ~TemporaryFolder() {
        std::error_code error;
        fs::remove_all(path, error);
    }
};
} // namespace

const std::string& FuzzFolder() {
    static const TemporaryFolder folder;
    return folder.path;
}

std::string WriteFuzzFile(const std::string& name, const uint8_t* data, size_t size) {
    std::string path = FuzzFolder() + name;
    std::error_code error;
    fs::create_directories(fs::path(path).parent_path(), error);
    // The unnamed stream closes at the end of this statement, so the file is complete before its
    // path is returned.
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                    static_cast<std::streamsize>(size));
    return path;
}

std::string WriteFuzzFile(const std::string& name, const std::string& text) {
    return WriteFuzzFile(name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

void CopyIntoFuzzFolder(const std::string& sourceRelative, const std::string& name) {
    std::ifstream in(std::string(VARNHOLD_SOURCE_DIR) + "/" + sourceRelative, std::ios::binary);
    if (!in)
        FuzzFail("missing " + sourceRelative);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    WriteFuzzFile(name, text);
}

void EnterFuzzFolder() {
    if (chdir(FuzzFolder().c_str()) != 0)
        FuzzFail("cannot enter " + FuzzFolder());
}

World& FuzzWorld() {
    static std::unique_ptr<GameWorld> world = std::make_unique<GameWorld>();
    return *world;
}

ObjectLoader& ShippedPrefabs() {
    static std::unique_ptr<ObjectLoader> prefabs = [] {
        auto loader = std::make_unique<ObjectLoader>();
        // This call finishes building the world before the loader's static is set, so at exit the
        // loader is destroyed first.
        loader->world = &FuzzWorld();
        loader->services = {};
        loader->path = std::string(VARNHOLD_SOURCE_DIR) + "/Assets/Json/objectList.json";
        loader->LoadPrefabs();
        return loader;
    }();
    return *prefabs;
}

void ClearFuzzWorld(std::vector<uint32_t>& entities) {
    World& world = FuzzWorld();
    for (uint32_t e : entities)
        world.DestroyEntity(e);
    entities.clear();
    // Compacting follows the destroying, over both sets; a type without a manager is skipped.
    for (int set = 0; set < 2; ++set)
        for (int type = 0; type < ComponentTypeCount; ++type)
            if (BaseComponentManager* manager = world.GetManager(set, type))
                manager->Compact();
}

void FuzzFail(const std::string& what) {
    // The weak symbol is null when the driver is not linked in, and standard error is used then.
    if (VarnholdFuzzSay)
        VarnholdFuzzSay(what.c_str());
    else
        std::fprintf(stderr, "fuzz: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}
