#pragma once
// The device of a machine without sound: it keeps the time of every voice as if
// it played (lengths, loops, pauses, fades, delayed stops), so the game above
// behaves the same, and outputs nothing.
#include "platform/al/SoundBackend.h"
#include "platform/al/VoiceSchedule.h"
#include <vector>

class SilentSoundBackend : public SoundBackend {
public:
    static constexpr int kMaxVoices = 256;
    SilentSoundBackend();
    bool IsSilent() const override { return true; }

    int AddSample(SampleFile&& file, bool looping, SampleId& sample) override;
    bool HeaderOnly() const override { return true; }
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
    void Release() override {}

private:
    struct Sample {
        double seconds = 0;
        bool looping = false;
    };
    struct Voice {
        uint32_t generation = 0;
        bool live = false;
        bool paused = false;
        SampleId sample = 0;
        float volume = 1, pan = 0, pitch = 1;
        double played = 0;       // seconds of the sample played before `since`
        uint64_t since = 0;      // clock when it last started or resumed
        VoiceSchedule schedule;
    };
    // The voice, brought up to the present: ended voices are retired first.
    Voice* Find(VoiceId id);
    double Played(const Voice& v, uint64_t now) const;

    SampleClock m_clock;
    std::vector<Sample> m_samples;
    std::vector<Voice> m_voices;
};
