#pragma once
// XAudio2 (2.9, else 2.8, loaded by name). A sample is decoded PCM in memory,
// a voice is a source voice playing it into the mastering voice. Volume, pan
// (an output matrix of constant power), pause, pitch (the frequency ratio)
// and the filters (the voice's own state-variable filter) are XAudio2's; echo
// and reverb are its built-in effects on the voice's chain. Fades and delayed
// stops are moved along the output clock at the start of each of XAudio2's
// processing passes, on its own thread, so they keep time while the game's
// frames are slow or the audio system is masked off.
#include "platform/al/VoiceBackend.h"
#include <windows.h>
#include <xaudio2.h>
#include <optional>
#include <vector>

class XAudio2SoundBackend final : public VoiceBackend, private IXAudio2EngineCallback {
public:
    static constexpr int kMaxVoices = 256;

    // False when the library, the engine or an output device is missing; the
    // object is then to be dropped.
    bool Open();
    ~XAudio2SoundBackend() override;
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
        std::vector<int16_t> pcm;
        int channels = 1, rate = 44100;
        bool looping = false;
    };
    struct Voice : VoiceState {
        IXAudio2SourceVoice* source = nullptr; // null: the slot is free
        int channels = 1;
        bool paused = false;
        bool stopped = false; // stopped by its schedule; destroyed on the main thread
        float pitch = 1;
        float filterGain = 1; // the filters' own gain, on top of the volume
        int effects = 0;      // on its chain
        IUnknown* chain[4] = {};
    };

    // IXAudio2EngineCallback, on XAudio2's thread.
    void STDMETHODCALLTYPE OnProcessingPassStart() override;
    void STDMETHODCALLTYPE OnProcessingPassEnd() override {}
    void STDMETHODCALLTYPE OnCriticalError(HRESULT) override {}

    Voice* Find(VoiceId id); // live and not ended; ended voices are retired first
    VoiceState* FindVoice(VoiceId id) override { return Find(id); }
    uint64_t ClockNow() override { return m_clock->Now(); }
    void GainChanged(VoiceState& v) override { ApplyGain(static_cast<Voice&>(v), m_clock->Now()); }
    void PanChanged(VoiceState& v) override { ApplyPan(static_cast<Voice&>(v)); }
    void StopVoice(VoiceState& v) override { Retire(static_cast<Voice&>(v)); }
    void Retire(Voice& v);
    void ApplyGain(Voice& v, uint64_t now);
    void ApplyPan(Voice& v);
    int AddEffect(Voice& v, REFCLSID effect, const void* parameters, UINT32 bytes);

    HMODULE m_library = nullptr;
    IXAudio2* m_engine = nullptr;
    IXAudio2MasteringVoice* m_master = nullptr;
    int m_outputChannels = 2;
    std::optional<SampleClock> m_clock; // at the output's rate, from Open
    std::vector<Sample> m_samples;
    std::vector<Voice> m_voices;
    bool m_saidUnsupported[8] = {}; // an effect this build cannot run, said once each
};
