// Texture atlas descriptions (the Spine editor's text format, both dialects).
#include "FuzzSupport.h"
#include "platform/spine/Atlas.h"
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto atlas = skel::Atlas::Parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.atlas", error);
    if (atlas)
        for (const skel::AtlasRegion& region : atlas->regions)
            atlas->findRegion(region.name);
    return 0;
}
