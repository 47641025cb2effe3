#pragma once
// XAudio2 (2.9, else 2.8, loaded by name). A sample is decoded PCM in memory,
// a voice is a source voice playing it into the mastering voice. Volume, pan
// (an output matrix of constant power), pause, pitch (the frequency ratio)
// and the filters (the voice's own state-variable filter) are XAudio2's; echo
// and reverb are its built-in effects on the voice's chain. Fades and delayed
// stops are moved along the output clock at the start of each of XAudio2's
// processing passes, on its own thread, so they keep time while the game's
// frames are slow or the audio system is masked off.
#include "platform/al/SoundBackend.h"
#include "platform/al/VoiceSchedule.h"
#include <windows.h>
#include <xaudio2.h>
#include <mutex>
#include <vector>

class XAudio2SoundBackend final : public SoundBackend, private IXAudio2EngineCallback {
public:
    static constexpr int kMaxVoices = 256;

    // False when the library, the engine or an output device is missing; the
    // object is then to be dropped.
    bool Open();
    ~XAudio2SoundBackend() override;
    bool IsSilent() const override { return false; }

    int AddSample(SampleFile&& file, bool looping, SampleId& sample) override;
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
        std::vector<int16_t> pcm;
        int channels = 1, rate = 44100;
        bool looping = false;
    };
    struct Voice {
        IXAudio2SourceVoice* source = nullptr; // null: the slot is free
        uint32_t generation = 0;
        int channels = 1;
        bool paused = false;
        bool stopped = false; // stopped by its schedule; destroyed on the main thread
        float volume = 1, pan = 0, pitch = 1;
        float filterGain = 1; // the filters' own gain, on top of the volume
        int effects = 0;      // on its chain
        IUnknown* chain[4] = {};
        VoiceSchedule schedule;
    };

    // IXAudio2EngineCallback, on XAudio2's thread.
    void STDMETHODCALLTYPE OnProcessingPassStart() override;
    void STDMETHODCALLTYPE OnProcessingPassEnd() override {}
    void STDMETHODCALLTYPE OnCriticalError(HRESULT) override {}

    Voice* Find(VoiceId id); // live and not ended; ended voices are retired first
    void Retire(Voice& v);
    void ApplyGain(Voice& v, uint64_t now);
    void ApplyPan(Voice& v);
    int AddEffect(Voice& v, REFCLSID effect, const void* parameters, UINT32 bytes);
    uint64_t Now() const;

    HMODULE m_library = nullptr;
    IXAudio2* m_engine = nullptr;
    IXAudio2MasteringVoice* m_master = nullptr;
    int m_outputChannels = 2, m_rate = 48000;
    LARGE_INTEGER m_start{}, m_frequency{};
    std::mutex m_mutex; // the voices' schedules, shared with the processing pass
    std::vector<Sample> m_samples;
    std::vector<Voice> m_voices;
    bool m_saidUnsupported[8] = {}; // an effect this build cannot run, said once each
};
