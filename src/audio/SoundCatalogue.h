#pragma once
// The sound catalogue: every sound name of the game and what stands behind it,
// read once from AudioList.json at start-up and read-only afterwards. Loading it
// preloads every file, so it is also where the process's sound device is made.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class SoundDevice;

struct DspRange {
    float min = 0, max = 0;
};

struct DspEffect {
    int32_t type = 0;             // a DspType (platform/al/SoundBackend.h)
    std::vector<DspRange> ranges; // parameter i is drawn from ranges[i] on every play
};

struct SoundEntry {
    float volume = 1.0f;   // times the music or effect volume
    bool is3D = false;     // panned by the owner's position
    bool isLooping = false;
    bool stream = false;   // music: read from its file as it plays, not decoded up front
    std::vector<std::string> paths; // variants, one picked per play
    std::vector<DspEffect> effects;
    int32_t type = 0;      // 1 music, anything else a sound effect
};

class SoundCatalogue {
public:
    static constexpr const char* kDefaultPath = "./Assets/Json/AudioList.json";
    static constexpr int32_t kMusic = 1;

    SoundCatalogue();
    ~SoundCatalogue();

    // Reads the catalogue and preloads its files; false when the file cannot be
    // opened (silently) or parsed (with a line). Bad entries are reported and left out.
    bool Load();
    const SoundEntry* Find(const std::string& name) const;

    // Made on first use, freed by the audio system's shutdown.
    SoundDevice& Device();
    bool HasDevice() const { return m_device != nullptr; }
    void ReleaseDevice();
    // Tests hand in a device of their choice before loading.
    void SetDevice(std::unique_ptr<SoundDevice> device);

    std::unordered_map<std::string, SoundEntry> entries;
    std::vector<std::string> names; // ascending byte order, for the sound picker
    std::string path = kDefaultPath;

private:
    std::unique_ptr<SoundDevice> m_device;
};
