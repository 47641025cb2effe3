#pragma once
// Sound files through libsndfile: WAV, OGG Vorbis and FLAC, mono or stereo.
#include <cstdint>
#include <string>
#include <vector>

struct SoundFileInfo {
    int64_t frames = 0;
    int rate = 0;
    int channels = 0;
};

// Reads the header only. Returns a SoundResult.
int ProbeSoundFile(const std::string& path, SoundFileInfo& info);
// Decodes the whole file into interleaved 16-bit samples. Returns a SoundResult.
int DecodeSoundFile(const std::string& path, SoundFileInfo& info, std::vector<int16_t>& pcm);
