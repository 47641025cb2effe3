#pragma once
// The device of a machine without sound: it keeps the time of every voice as if
// it played (lengths, loops, pauses, fades, delayed stops), so the game above
// behaves the same, and outputs nothing.
#include "platform/al/VoiceBackend.h"
#include <vector>

class SilentSoundBackend : public VoiceBackend {
public:
    static constexpr int kMaxVoices = 256;
    SilentSoundBackend();
    bool IsSilent() const override { return true; }

    int AddSample(SampleFile&& file, bool looping, SampleId& sample) override;
    bool HeaderOnly() const override { return true; }
    int Play(SampleId sample, bool paused, VoiceId& voice) override;
    int SetPaused(VoiceId voice, bool paused) override;
    int AddDsp(VoiceId voice, int32_t type, const float* values, int count) override;
    int Query(VoiceId voice, VoiceQuery what, float& value) override;
    int GetSampleRate(int& rate) override;
    int Update() override;
    void Release() override {}

private:
    struct Sample {
        double seconds = 0;
        bool looping = false;
    };
    struct Voice : VoiceState {
        bool live = false;
        bool paused = false;
        SampleId sample = 0;
        float pitch = 1;
        double played = 0;       // seconds of the sample played before `since`
        uint64_t since = 0;      // clock when it last started or resumed
    };
    // The voice, brought up to the present: ended voices are retired first.
    Voice* Find(VoiceId id);
    VoiceState* FindVoice(VoiceId id) override { return Find(id); }
    uint64_t ClockNow() override { return m_clock.Now(); }
    void StopVoice(VoiceState& voice) override;
    double Played(const Voice& v, uint64_t now) const;

    SampleClock m_clock;
    std::vector<Sample> m_samples;
    std::vector<Voice> m_voices;
};
