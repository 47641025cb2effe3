#pragma once
// OpenAL Soft with EFX. A sample is a buffer, a voice is a source; filters go on
// the source's direct path, echo, distortion and reverb on its auxiliary sends.
// A worker thread moves fades and delayed stops along the output clock, so they
// keep time while the game's frames are slow or the audio system is masked off.
#include "platform/al/SoundBackend.h"
#include "platform/al/VoiceSchedule.h"
#include <AL/al.h>
#include <AL/alc.h>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

class AlSoundBackend : public SoundBackend {
public:
    static constexpr int kMaxVoices = 256;

    // False when no device or context could be made; the object is then unusable.
    bool Open();
    ~AlSoundBackend() override;
    bool IsSilent() const override { return false; }

    int LoadSample(const std::string& path, bool looping, SampleId& sample) override;
    int Play(SampleId sample, bool paused, VoiceId& voice) override;
    int IsPlaying(VoiceId voice, bool& playing) override;
    int SetPaused(VoiceId voice, bool paused) override;
    int SetVolume(VoiceId voice, float volume) override;
    int GetVolume(VoiceId voice, float& volume) override;
    int SetPan(VoiceId voice, float pan) override;
    int Stop(VoiceId voice) override;
    int AddDsp(VoiceId voice, int32_t type, const float* values, int count) override;
    int Query(VoiceId voice, VoiceQuery what, float& value) override;
    int GetClock(VoiceId voice, uint64_t& clock) override;
    int GetSampleRate(int& rate) override;
    int AddFadePoint(VoiceId voice, uint64_t clock, float gain) override;
    int GetFadeGain(VoiceId voice, float& gain) override;
    int SetStopClock(VoiceId voice, uint64_t end) override;
    int Update() override;
    void Release() override;

private:
    struct Sample {
        ALuint buffer = 0;
        bool looping = false;
        bool stereo = false;
    };
    struct Voice {
        ALuint source = 0;
        uint32_t generation = 0;
        bool live = false;
        bool stereo = false;
        float volume = 1.0f;
        float pan = 0.0f;
        VoiceSchedule schedule;
        ALuint filter = 0;                  // direct-path filter, made on first use
        float filterGains[3] = {1, 1, 1};   // low, high, overall
        std::vector<ALuint> slots, effects; // one per auxiliary send in use
    };

    Voice* Find(VoiceId id); // null for a stale or unknown id
    void ApplyGain(Voice& voice);
    void Finish(Voice& voice); // stops the source and frees its effects
    int ApplyFilter(Voice& voice);
    int AddSendEffect(Voice& voice, int32_t type, const float* values, int count);
    void WorkerLoop();

    ALCdevice* m_device = nullptr;
    ALCcontext* m_context = nullptr;
    bool m_efx = false;
    int m_maxSends = 0;
    std::unique_ptr<SampleClock> m_clock;
    std::vector<Sample> m_samples;
    std::vector<Voice> m_voices;

    std::mutex m_mutex; // the tables above and every AL call
    std::condition_variable m_wake;
    std::thread m_worker;
    bool m_quit = false;
};
