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

// A file read for a sample: its header, and unless only that was asked for,
// every sample in it.
struct SampleFile {
    std::string path;
    SoundFileInfo info;
    std::vector<int16_t> pcm; // interleaved; empty when only the header was read
    bool stream = false;      // to be read as it plays
};
// Touches nothing but the file, so any thread may call it. A SoundResult.
int ReadSampleFile(const std::string& path, bool stream, bool headerOnly, SampleFile& out);

// A file decoded a piece at a time, as it plays.
class SoundStream {
public:
    ~SoundStream();
    int Open(const std::string& path); // a SoundResult
    const SoundFileInfo& Info() const { return m_info; }
    // Up to `frames` interleaved 16-bit frames; 0 at the end of the file.
    int64_t Read(int16_t* out, int64_t frames);
    void Rewind();

private:
    struct sf_private_tag* m_file = nullptr; // libsndfile's SNDFILE
    SoundFileInfo m_info;
};
