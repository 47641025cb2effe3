/*
 * Carries out the calls that all voices share, and nearly all of them take one path: lock m_mutex,
 * look the voice up, refuse a stale id, then a number that is not finite, store the value and tell
 * the backend through a hook. Gains and clocks meet in the voice's schedule, which is read against
 * ClockNow. The two calls that edit the schedule close their locked block before ScheduleChanged,
 * so that hook runs without the mutex.
 */
#include "platform/al/VoiceBackend.h"
#include <algorithm>
#include <cmath>

// The index is compared with the count before the value is read, so a short array is not read past
// its end. The fallback is clamped as well, and low must not exceed high.
float VoiceBackend::DspParam(const float* values, int count, int i, float fallback, float low, float high) {
    float v = i < count && std::isfinite(values[i]) ? values[i] : fallback;
    return std::clamp(v, low, high);
}

int VoiceBackend::IsPlaying(VoiceId id, bool& playing) {
    std::lock_guard<std::mutex> lock(m_mutex);
    VoiceState* v = FindVoice(id);
    playing = v && Sounding(*v); // finished voices are simply not playing
    return SoundOk;
}

int VoiceBackend::SetVolume(VoiceId id, float volume) {
    std::lock_guard<std::mutex> lock(m_mutex);
    VoiceState* v = FindVoice(id);
    if (!v)
        return SoundErrInvalidHandle;
    if (!std::isfinite(volume))
        return SoundErrInvalidParam;
    // A negative volume becomes 0; there is no upper limit, so 1.5 is kept as it is.
    v->volume = std::max(0.0f, volume);
    GainChanged(*v);
    return SoundOk;
}

int VoiceBackend::GetVolume(VoiceId id, float& volume) {
    std::lock_guard<std::mutex> lock(m_mutex);
    VoiceState* v = FindVoice(id);
    if (!v)
        return SoundErrInvalidHandle;
    volume = v->volume;
    return SoundOk;
}

int VoiceBackend::SetPan(VoiceId id, float pan) {
    std::lock_guard<std::mutex> lock(m_mutex);
    VoiceState* v = FindVoice(id);
    if (!v)
        return SoundErrInvalidHandle;
    if (!std::isfinite(pan))
        return SoundErrInvalidParam;
    v->pan = std::clamp(pan, -1.0f, 1.0f);
    PanChanged(*v);
    return SoundOk;
}

int VoiceBackend::Stop(VoiceId id) {
    std::lock_guard<std::mutex> lock(m_mutex);
    VoiceState* v = FindVoice(id);
    if (!v)
        return SoundErrInvalidHandle;
    StopVoice(*v);
    return SoundOk;
}

int VoiceBackend::GetClock(VoiceId id, uint64_t& clock) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The voice is looked up just to refuse a stale id; the clock itself does not depend on it.
    if (!FindVoice(id))
        return SoundErrInvalidHandle;
    clock = ClockNow();
    return SoundOk;
}

int VoiceBackend::AddFadePoint(VoiceId id, uint64_t clock, float gain) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        VoiceState* v = FindVoice(id);
        if (!v)
            return SoundErrInvalidHandle;
        if (!std::isfinite(gain))
            return SoundErrInvalidParam;
        v->schedule.AddFadePoint(clock, std::max(0.0f, gain));
        GainChanged(*v);
    }
    ScheduleChanged();
    return SoundOk;
}

int VoiceBackend::GetFadeGain(VoiceId id, float& gain) {
    std::lock_guard<std::mutex> lock(m_mutex);
    VoiceState* v = FindVoice(id);
    if (!v)
        return SoundErrInvalidHandle;
    // GainAt drops passed points and stores the gain, so even this getter changes the voice and
    // needs the lock.
    gain = v->schedule.GainAt(ClockNow());
    return SoundOk;
}

int VoiceBackend::SetStopClock(VoiceId id, uint64_t end) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        VoiceState* v = FindVoice(id);
        if (!v)
            return SoundErrInvalidHandle;
        v->schedule.SetStopClock(end);
    }
    ScheduleChanged();
    return SoundOk;
}
