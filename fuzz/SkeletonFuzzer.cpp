// Skeleton files (the Spine editor's JSON export), read against the player's atlas.
#include "FuzzSupport.h"
#include "platform/spine/Atlas.h"
#include "platform/spine/SkeletonData.h"
#include "platform/spine/SkeletonJson.h"
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Being static, the atlas is loaded on the first input and reused by later ones; the reader
    // borrows a raw pointer while this object keeps ownership.
    static std::unique_ptr<skel::Atlas> atlas = [] {
        std::string error;
        return skel::Atlas::Load(std::string(VARNHOLD_SOURCE_DIR) + "/tests/anim/fixtures/figure.atlas", error);
    }();
    skel::SkeletonJson reader(atlas.get());
    // The view carries its length, so the bytes need no terminator.
    reader.readSkeletonData(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json");
    return 0;
}
