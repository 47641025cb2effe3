#pragma once
// RIFF WAVE files read by our own code (the Windows build has no libsndfile):
// PCM of 8, 16, 24 or 32 bits and 32-bit float, mono or stereo, plain or in
// the extensible header. Every size in the file is checked against the bytes
// there; a data chunk cut short plays what it holds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct WavInfo {
    int channels = 0;
    int rate = 0;
    int64_t frames = 0;
};

// The header, and unless `headerOnly` the samples as interleaved 16-bit ones.
// False with a short reason in `error` for a file that is not one we read.
bool ReadWav(const uint8_t* data, size_t size, bool headerOnly, WavInfo& info, std::vector<int16_t>& pcm,
             std::string& error);
