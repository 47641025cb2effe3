#pragma once
// The process's sound device: loaded sounds keyed by file path and live channels
// keyed by a channel number that grows by one on every play request (also when
// the play fails). Every failing call prints "FMOD ERROR " and its code, and the
// operation goes on.
//
// The catalogue's files load on worker threads while start-up goes on; the
// first call that needs a sound waits for them. Music is streamed: only its
// header is read then, and it is decoded as it plays.
#include "platform/al/SoundFile.h"
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

class SoundBackend;
enum class VoiceQuery;

class SoundDevice {
public:
    // OpenAL Soft when a device opens, else the silent device (with a line).
    static std::unique_ptr<SoundDevice> Create();
    explicit SoundDevice(std::unique_ptr<SoundBackend> backend);
    ~SoundDevice();

    struct Load {
        std::string path;
        bool looping = false;
        bool stream = false;
    };
    // Starts loading the files; a path named twice keeps its first load's flags.
    void LoadInBackground(const std::vector<Load>& loads);
    // Waits for the loads started; reports their failures in their order.
    void FinishLoading();
    void LoadSound(const std::string& path, bool looping, bool stream = false);
    // File path -> backend sample, every load finished.
    const std::map<std::string, int32_t>& LoadedSounds();
    // The channel number; the channel exists only if the sound could start.
    int Play(const std::string& path, float volume);
    void Update(); // forgets channels that stopped
    void SetPaused(int channel, bool paused);
    void SetVolume(int channel, float volume);
    void SetPan(int channel, float pan);
    void Stop(int channel);
    void AddDsp(int32_t type, int channel, const std::vector<float>& values);
    // Fades run on the device's clock. They work on a stage on top of the volume,
    // so a later volume change scales a fade instead of undoing it.
    void FadeTo(int channel, float target, float seconds);
    void FadeIn(int channel, float target, float seconds);
    void StopAfter(int channel, float seconds);
    void Shutdown();

    bool IsSilent() const;
    bool HasChannel(int channel) const { return channels.count(channel) != 0; }
    // How a channel sounds now, and which file it plays; false / null when the
    // channel is not stored.
    bool Inspect(int channel, VoiceQuery what, float& value);
    const std::string* ChannelPath(int channel) const;

    struct Channel {
        int64_t voice;    // the backend's voice
        std::string path; // the file it plays
    };
    int32_t nextChannel = 0;
    std::map<int32_t, Channel> channels;

private:
    bool Check(int result); // prints failures; true on success
    void Fade(int channel, bool fromSilence, float target, float seconds);

    std::unique_ptr<SoundBackend> m_backend;
    std::set<int32_t> m_unknownDsp; // DSP types already reported
    std::map<std::string, int32_t> m_sounds; // file path -> backend sample

    // The workers read the files; the samples are made from them on the
    // calling thread, so the workers never touch the audio device.
    struct Read {
        int result = 0;
        SampleFile file;
    };
    std::vector<Load> m_loads; // being read by the workers
    std::vector<Read> m_read;  // what they read, by index
    std::atomic<size_t> m_nextLoad{0};
    std::vector<std::thread> m_loaders;
    void LoadFrom(size_t index);
};
