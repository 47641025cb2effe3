// The texture list, read and catalogued without a graphics device. It runs in a
// folder with two small images, so a mutated list names files that are not there.
#include "FuzzSupport.h"
#include "render/TextureLoader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EnterFuzzFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TextureLoader textures;
    textures.workerCount = 2;
    if (!textures.Load(WriteFuzzFile("TextureList.json", data, size)))
        return 0;
    textures.FinishLoading();
    textures.BuildPairs();
    for (const std::string& name : textures.names)
        textures.Find(name);
    return 0;
}
