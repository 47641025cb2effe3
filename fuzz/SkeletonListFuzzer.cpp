// The skeleton list (SpineAnim.json). The shipped list's files are small test
// skeletons here, so a list of many entries is read quickly.
#include "FuzzSupport.h"
#include "render/SpineAnimManager.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EnterFuzzFolder();
    for (const char* who : {"Player/player", "Clone/clone"}) {
        CopyIntoFuzzFolder("tests/anim/fixtures/figure.atlas", std::string("Assets/Spine/") + who + ".atlas");
        CopyIntoFuzzFolder("tests/anim/fixtures/figure.json", std::string("Assets/Spine/") + who + ".json");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SpineAnimManager skeletons(nullptr);
    std::string error;
    skeletons.LoadCatalogue(WriteFuzzFile("SpineAnim.json", data, size), FuzzFolder() + "no-mixes.json", error);
    return 0;
}
