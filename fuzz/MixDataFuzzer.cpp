// The cross-fade table (SpineAnimMixData.json) for two loaded skeletons.
#include "FuzzSupport.h"
#include "render/SpineAnimManager.h"

// Both names are loaded from the same atlas and skeleton file, and before the table is read, so
// its entries meet two skeletons of identical content under different names.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SpineAnimManager skeletons(nullptr);
    std::string error;
    const std::string fixtures = std::string(VARNHOLD_SOURCE_DIR) + "/tests/anim/fixtures/";
    for (const char* name : {"player", "clone"})
        skeletons.LoadSkeleton(name, fixtures + "figure.atlas", fixtures + "figure.json", 1, error);
    skeletons.LoadMixes(WriteFuzzFile("SpineAnimMixData.json", data, size));
    return 0;
}
