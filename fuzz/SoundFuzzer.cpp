// Sound files (WAV, OGG, FLAC), probed and decoded as the sound device does.
#include "FuzzSupport.h"
#include "platform/al/SoundFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = WriteFuzzFile("sound", data, size);
    SoundFileInfo info;
    ProbeSoundFile(path, info);
    std::vector<int16_t> pcm;
    if (DecodeSoundFile(path, info, pcm) == 0 &&
        pcm.size() > static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels))
        FuzzFail("more samples decoded than the file holds");
    return 0;
}
