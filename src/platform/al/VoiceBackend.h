#pragma once
// What every sound backend does the same way around its voices: ids made of a
// slot and a generation (a stopped voice's id goes stale), the checks of what
// the game hands in, the volume and pan it asked for, and the fade stage and
// delayed stop on the output clock. A backend finds its voices, says what its
// clock reads and hears of each change; the calls here hold m_mutex, and so
// do the hooks they call.
#include "platform/al/SoundBackend.h"
#include "platform/al/VoiceSchedule.h"
#include <cstddef>
#include <mutex>

// The part of a voice the shared calls keep; each backend's voice adds its own.
struct VoiceState {
    uint32_t generation = 0; // 24 bits, bumped when the voice stops
    float volume = 1.0f;     // as SetVolume gave it, before the fade
    float pan = 0.0f;        // -1 left .. 1 right
    VoiceSchedule schedule;

    void Expire() { generation = (generation + 1) & 0xFFFFFF; }
};

class VoiceBackend : public SoundBackend {
public:
    int IsPlaying(VoiceId voice, bool& playing) final;
    int SetVolume(VoiceId voice, float volume) final;
    int GetVolume(VoiceId voice, float& volume) final;
    int SetPan(VoiceId voice, float pan) final;
    int Stop(VoiceId voice) final;
    int GetClock(VoiceId voice, uint64_t& clock) final;
    int AddFadePoint(VoiceId voice, uint64_t clock, float gain) final;
    int GetFadeGain(VoiceId voice, float& gain) final;
    int SetStopClock(VoiceId voice, uint64_t end) final;

protected:
    static VoiceId MakeVoiceId(size_t slot, uint32_t generation) {
        return (static_cast<VoiceId>(generation) << 16) | static_cast<VoiceId>(slot);
    }
    static int SlotOf(VoiceId id) { return static_cast<int>(id & 0xFFFF); }
    static uint32_t GenerationOf(VoiceId id) { return static_cast<uint32_t>(id >> 16); }
    // Effect parameter `i`: its fallback when missing or not finite, clamped.
    static float DspParam(const float* values, int count, int i, float fallback, float low, float high);

    // The live voice of an id, brought up to the present; null for a stale one.
    virtual VoiceState* FindVoice(VoiceId id) = 0;
    virtual uint64_t ClockNow() = 0;
    // A found voice is still heard (a backend may know it has ended meanwhile).
    virtual bool Sounding(VoiceState&) { return true; }
    virtual void GainChanged(VoiceState&) {} // the volume or the fade points
    virtual void PanChanged(VoiceState&) {}
    virtual void StopVoice(VoiceState& voice) = 0;
    // A fade point or a stop clock was set; called after m_mutex is let go.
    virtual void ScheduleChanged() {}

    std::mutex m_mutex; // the voices, and every call into the output
};
