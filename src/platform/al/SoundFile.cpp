/*
 * Reads sound files through libsndfile, either whole into 16-bit samples or piece by piece through
 * a SoundStream. Both ways, and the header probe, pass the same checks in the file-local Open,
 * which hands back an open handle only on success.
 */
#include "platform/al/SoundFile.h"
#include "platform/al/SoundBackend.h"
#include <sndfile.h>

namespace {
// Files longer than ten minutes or with absurd rates are refused, not allocated.
constexpr int64_t kMaxFrames = 48000LL * 600;

int Open(const std::string& path, SoundFileInfo& info, SNDFILE*& file) {
    SF_INFO sf = {};
    file = sf_open(path.c_str(), SFM_READ, &sf);
    // Without a handle, sf_error reports the last failed open; a system error counts as not found,
    // anything else as a bad format.
    if (!file)
        return sf_error(nullptr) == SF_ERR_SYSTEM ? SoundErrFileNotFound : SoundErrFormat;
    info.frames = sf.frames;
    info.rate = sf.samplerate;
    info.channels = sf.channels;
    // The limit counts frames, so its length depends on the rate: 28,800,000 frames last 600 s at
    // 48000 Hz but 300 s at 96000 Hz.
    bool usable = sf.frames > 0 && sf.frames <= kMaxFrames && sf.samplerate >= 8000 &&
                  sf.samplerate <= 192000 && (sf.channels == 1 || sf.channels == 2);
    if (!usable) {
        sf_close(file);
        file = nullptr;
        return SoundErrFormat;
    }
    return SoundOk;
}
} // namespace

int ProbeSoundFile(const std::string& path, SoundFileInfo& info) {
    SNDFILE* file = nullptr;
    int result = Open(path, info, file);
    if (file)
        sf_close(file);
    return result;
}

int DecodeSoundFile(const std::string& path, SoundFileInfo& info, std::vector<int16_t>& pcm) {
    SNDFILE* file = nullptr;
    int result = Open(path, info, file);
    if (result != SoundOk)
        return result;
    // Float and Vorbis data are scaled to the full 16-bit range, not clipped.
    sf_command(file, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
    // Channels are interleaved: 1000 stereo frames need 2000 values, while sf_readf_short counts
    // in frames.
    pcm.resize(static_cast<size_t>(info.frames * info.channels));
    sf_count_t read = sf_readf_short(file, pcm.data(), info.frames);
    sf_close(file);
    if (read <= 0)
        return SoundErrFormat;
    // A truncated file plays what it has.
    info.frames = read;
    pcm.resize(static_cast<size_t>(read * info.channels));
    return SoundOk;
}

int ReadSampleFile(const std::string& path, bool stream, bool headerOnly, SampleFile& out) {
    out.path = path;
    out.stream = stream;
    out.pcm.clear();
    return stream || headerOnly ? ProbeSoundFile(path, out.info) : DecodeSoundFile(path, out.info, out.pcm);
}

SoundStream::~SoundStream() {
    if (m_file)
        sf_close(m_file);
}

int SoundStream::Open(const std::string& path) {
    if (m_file)
        sf_close(m_file);
    m_file = nullptr;
    // The `::` picks the file-local function over this method. On failure it leaves m_file null,
    // so Read then gives 0 frames.
    int result = ::Open(path, m_info, m_file);
    if (result == SoundOk)
        sf_command(m_file, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
    return result;
}

int64_t SoundStream::Read(int16_t* out, int64_t frames) {
    if (!m_file)
        return 0;
    // `out` needs room for `frames` times the channel count; 0 means the end or an error.
    sf_count_t read = sf_readf_short(m_file, out, frames);
    return read > 0 ? read : 0;
}

void SoundStream::Rewind() {
    if (m_file)
        sf_seek(m_file, 0, SEEK_SET);
}
