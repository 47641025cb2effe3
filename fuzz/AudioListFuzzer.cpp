// The sound catalogue, read and every sound loaded on the silent device; it runs
// in a folder of its own, so the files a mutated list names are not there.
#include "FuzzSupport.h"
#include "audio/SoundCatalogue.h"
#include "audio/SoundDevice.h"
#include "platform/al/SilentSoundBackend.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EnterFuzzFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SoundCatalogue sounds;
    sounds.SetDevice(std::make_unique<SoundDevice>(std::make_unique<SilentSoundBackend>()));
    sounds.path = WriteFuzzFile("AudioList.json", data, size);
    sounds.Load();
    for (const std::string& name : sounds.names)
        sounds.Find(name);
    sounds.ReleaseDevice();
    return 0;
}
