#pragma once
// OpenAL Soft with EFX. A sample is a buffer, a voice is a source; filters go on
// the source's direct path, echo, distortion and reverb on its auxiliary sends.
// A worker thread moves fades and delayed stops along the output clock, so they
// keep time while the game's frames are slow or the audio system is masked off.
// A streamed sample (music) has no buffer of its own: each of its voices reads
// the file through a few buffers that the worker refills as they are played,
// decoding outside the lock.
#include "platform/al/SoundFile.h"
#include "platform/al/VoiceBackend.h"
#include <AL/al.h>
#include <AL/alc.h>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class AlSoundBackend : public VoiceBackend {
public:
    static constexpr int kMaxVoices = 256;
    static constexpr int kStreamBuffers = 4;      // queued per streaming voice
    static constexpr double kStreamSeconds = 0.25; // of sound in each

    // False when no device or context could be made; the object is then unusable.
    bool Open();
    ~AlSoundBackend() override;
    bool IsSilent() const override { return false; }

    int AddSample(SampleFile&& file, bool looping, SampleId& sample) override;
    int Play(SampleId sample, bool paused, VoiceId& voice) override;
    int SetPaused(VoiceId voice, bool paused) override;
    int AddDsp(VoiceId voice, int32_t type, const float* values, int count) override;
    int Query(VoiceId voice, VoiceQuery what, float& value) override;
    int GetSampleRate(int& rate) override;
    int Update() override;
    void Release() override;

private:
    struct Sample {
        ALuint buffer = 0;      // none for a stream
        bool looping = false;
        bool stereo = false;
        bool stream = false;
        std::string path;       // a stream's file
    };
    // A streaming voice's file and buffers. Shared with the worker while it
    // decodes outside the lock; a voice finished meanwhile no longer holds it.
    struct StreamFeed {
        SoundStream file;
        bool looping = false;
        bool ended = false;            // the file has nothing more to queue
        ALenum format = 0;
        ALuint buffers[kStreamBuffers] = {};
        std::vector<ALuint> empty;     // unqueued, waiting for data
        std::vector<std::vector<int16_t>> pieces; // decoded for them
    };
    struct Voice : VoiceState {
        ALuint source = 0;
        bool live = false;
        bool stereo = false;
        ALuint filter = 0;                  // direct-path filter, made on first use
        float filterGains[3] = {1, 1, 1};   // low, high, overall
        std::vector<ALuint> slots, effects; // one per auxiliary send in use
        bool paused = false;
        std::shared_ptr<StreamFeed> feed;   // streaming voices only
    };

    Voice* Find(VoiceId id); // null for a stale or unknown id
    VoiceState* FindVoice(VoiceId id) override { return Find(id); }
    uint64_t ClockNow() override { return m_clock->Now(); }
    bool Sounding(VoiceState& voice) override;
    void GainChanged(VoiceState& voice) override { ApplyGain(static_cast<Voice&>(voice)); }
    void PanChanged(VoiceState& voice) override;
    void StopVoice(VoiceState& voice) override { Finish(static_cast<Voice&>(voice)); }
    void ScheduleChanged() override { m_wake.notify_all(); }
    void ApplyGain(Voice& voice);
    void Finish(Voice& voice); // stops the source and frees its effects
    int ApplyFilter(Voice& voice);
    int AddSendEffect(Voice& voice, int32_t type, const float* values, int count);
    // Decodes one piece of the stream (looping round at its end); false at the end.
    static bool ReadPiece(StreamFeed& feed, std::vector<int16_t>& piece, int rate);
    void QueuePiece(Voice& voice, ALuint buffer, const std::vector<int16_t>& piece);
    // Takes the played buffers off every stream; the feeds that need data.
    void CollectEmptyBuffers(std::vector<std::shared_ptr<StreamFeed>>& hungry);
    void RefillStreams(std::unique_lock<std::mutex>& lock);
    void WorkerLoop();

    ALCdevice* m_device = nullptr;
    ALCcontext* m_context = nullptr;
    bool m_efx = false;
    int m_maxSends = 0;
    std::unique_ptr<SampleClock> m_clock;
    std::vector<Sample> m_samples;
    std::vector<Voice> m_voices;

    std::condition_variable m_wake; // on m_mutex
    std::vector<std::shared_ptr<StreamFeed>> m_hungry; // the worker's, between its locks
    std::thread m_worker;
    bool m_quit = false;
};
