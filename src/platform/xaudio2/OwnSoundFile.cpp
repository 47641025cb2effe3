// Sound files without libsndfile: WAV through our own reader, OGG Vorbis
// through stb_vorbis (from Debian's stb headers). Anything else, FLAC among it,
// is refused with one line naming the file.
#include "platform/WavReader.h"
#include "platform/al/SoundBackend.h"
#include "platform/al/SoundFile.h"
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

#define STB_VORBIS_NO_PUSHDATA_API
#include <stb_vorbis.h>
#undef L
#undef C
#undef R

namespace {
constexpr int64_t MaxFrames = 48000LL * 600; // as the WAV reader: ten minutes at most
// 64 MiB, or 67,108,864 bytes. A size that passes this limit also fits the int that ReadVorbis
// hands to stb_vorbis.
constexpr size_t MaxFileBytes = 64u << 20;

// Opens at the end so that tellg gives the size, then rewinds to read. An empty or oversized file,
// or a short read, counts as a format error; only a failed open reports the file as not found.
int ReadFile(const std::string& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return SoundErrFileNotFound;
    std::streamoff size = in.tellg();
    if (size <= 0 || static_cast<uint64_t>(size) > MaxFileBytes)
        return SoundErrFormat;
    bytes.resize(static_cast<size_t>(size));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), size);
    return in ? SoundOk : SoundErrFormat;
}

bool IsOgg(const std::vector<uint8_t>& bytes) { return bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0; }

// Fills info before judging it, so a refused file may still have changed info. With headerOnly,
// pcm is left alone. The decoder reads straight from bytes, which must outlive it.
int ReadVorbis(const std::string& path, const std::vector<uint8_t>& bytes, bool headerOnly, SoundFileInfo& info,
               std::vector<int16_t>& pcm) {
    int error = 0;
    stb_vorbis* v = stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &error, nullptr);
    if (!v)
        return SoundErrFormat;
    stb_vorbis_info vi = stb_vorbis_get_info(v);
    info.channels = vi.channels;
    info.rate = static_cast<int>(vi.sample_rate);
    info.frames = stb_vorbis_stream_length_in_samples(v);
    // Frames count one sample per channel, so the longest stereo file holds 28,800,000 frames or
    // 57,600,000 samples, which still fits the int passed below. A length of 0 is refused too.
    bool usable = info.frames > 0 && info.frames <= MaxFrames && info.rate >= 8000 && info.rate <= 192000 &&
                  (info.channels == 1 || info.channels == 2);
    if (usable && !headerOnly) {
        pcm.resize(static_cast<size_t>(info.frames * info.channels));
        // The last argument counts shorts over all channels, but the result counts frames: one
        // second of 44,100 Hz stereo passes 88,200 and gets back 44,100.
        int read = stb_vorbis_get_samples_short_interleaved(v, info.channels, pcm.data(),
                                                            static_cast<int>(pcm.size()));
        // A truncated file plays what it has.
        info.frames = read;
        pcm.resize(static_cast<size_t>(read) * info.channels);
        usable = read > 0;
    }
    stb_vorbis_close(v);
    return usable ? SoundOk : SoundErrFormat;
}

// The first bytes choose the reader, not the file name's extension. Whatever is neither Ogg nor
// FLAC goes to the WAV reader, whose error text is dropped here.
int Read(const std::string& path, bool headerOnly, SoundFileInfo& info, std::vector<int16_t>& pcm) {
    std::vector<uint8_t> bytes;
    int result = ReadFile(path, bytes);
    if (result != SoundOk)
        return result;
    if (IsOgg(bytes))
        return ReadVorbis(path, bytes, headerOnly, info, pcm);
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "fLaC", 4) == 0) {
        std::printf("Audio: %s: FLAC is not read in this build\n", path.c_str());
        return SoundErrFormat;
    }
    WavInfo wav;
    std::string error;
    if (!ReadWav(bytes.data(), bytes.size(), headerOnly, wav, pcm, error))
        return SoundErrFormat;
    info.channels = wav.channels;
    info.rate = wav.rate;
    info.frames = wav.frames;
    return SoundOk;
}
} // namespace

int ProbeSoundFile(const std::string& path, SoundFileInfo& info) {
    std::vector<int16_t> none;
    return Read(path, true, info, none);
}

int DecodeSoundFile(const std::string& path, SoundFileInfo& info, std::vector<int16_t>& pcm) {
    return Read(path, false, info, pcm);
}

// A streamed sample is only probed and leaves with empty pcm; XAudio2SoundBackend::AddSample then
// decodes it from the path kept here.
int ReadSampleFile(const std::string& path, bool stream, bool headerOnly, SampleFile& out) {
    out.path = path;
    out.stream = stream;
    out.pcm.clear();
    return stream || headerOnly ? ProbeSoundFile(path, out.info) : DecodeSoundFile(path, out.info, out.pcm);
}
