/*
 * Simulates playback by arithmetic on a sample clock: no thread runs, and a voice's position is
 * worked out only when a call asks for it. Find is the gate for calls on a voice id and retires a
 * finished voice on the way, so such a call gets SoundErrInvalidHandle. Changes of pause or pitch
 * first bank the seconds played so far, then restart the count from the present.
 */
#include "platform/al/SilentSoundBackend.h"
#include "platform/al/SoundFile.h"
#include <algorithm>
#include <cmath>

std::unique_ptr<SoundBackend> CreateSilentSoundBackend() { return std::make_unique<SilentSoundBackend>(); }

SilentSoundBackend::SilentSoundBackend() : m_clock(44100), m_voices(kMaxVoices) {}

int SilentSoundBackend::AddSample(SampleFile&& file, bool looping, SampleId& sample) {
    const SoundFileInfo& info = file.info;
    sample = static_cast<SampleId>(m_samples.size());
    m_samples.push_back({static_cast<double>(info.frames) / info.rate, looping});
    return SoundOk;
}

double SilentSoundBackend::Played(const Voice& v, uint64_t now) const {
    if (v.paused)
        return v.played;
    // At a rate of 44100, 88200 clock samples at pitch 0.5 add 1 second to what was banked.
    return v.played + static_cast<double>(now - v.since) / m_clock.Rate() * v.pitch;
}

SilentSoundBackend::Voice* SilentSoundBackend::Find(VoiceId id) {
    int slot = SlotOf(id);
    if (id < 0 || slot >= static_cast<int>(m_voices.size()))
        return nullptr;
    Voice& v = m_voices[slot];
    if (!v.live || v.generation != GenerationOf(id))
        return nullptr;
    uint64_t now = m_clock.Now();
    const Sample& s = m_samples[v.sample];
    // A delayed stop also ends a paused or looping voice; running out of sample ends only an
    // unlooped one.
    if (v.schedule.StopDue(now) || (!s.looping && Played(v, now) >= s.seconds)) {
        StopVoice(v);
        return nullptr;
    }
    return &v;
}

void SilentSoundBackend::StopVoice(VoiceState& voice) {
    static_cast<Voice&>(voice).live = false;
    voice.Expire();
}

int SilentSoundBackend::Play(SampleId sample, bool paused, VoiceId& voice) {
    if (sample < 0 || sample >= static_cast<SampleId>(m_samples.size()))
        return SoundErrInvalidHandle;
    // Frees the slots of voices that ended unnoticed, before the search for a free one.
    Update();
    auto free = std::find_if(m_voices.begin(), m_voices.end(), [](const Voice& v) { return !v.live; });
    if (free == m_voices.end())
        return SoundErrNoVoices;
    // The slot's generation outlives the reset; starting again from the default could make an old
    // id match the new voice.
    uint32_t generation = free->generation;
    *free = Voice();
    free->generation = generation;
    free->live = true;
    free->paused = paused;
    free->sample = sample;
    free->since = m_clock.Now();
    voice = MakeVoiceId(static_cast<size_t>(free - m_voices.begin()), generation);
    return SoundOk;
}


int SilentSoundBackend::SetPaused(VoiceId id, bool paused) {
    Voice* v = Find(id);
    if (!v)
        return SoundErrInvalidHandle;
    if (paused == v->paused)
        return SoundOk;
    uint64_t now = m_clock.Now();
    // Must precede the change of `paused`, which Played reads. On resume it returns the banked
    // value, and moving `since` leaves the pause uncounted.
    v->played = Played(*v, now);
    v->since = now;
    v->paused = paused;
    return SoundOk;
}





int SilentSoundBackend::AddDsp(VoiceId id, int32_t type, const float* values, int count) {
    Voice* v = Find(id);
    if (!v)
        return SoundErrInvalidHandle;
    // Other effects, and a pitch that is missing or not finite, are accepted without any change.
    if (type == DspPitch && count > 0 && std::isfinite(values[0])) {
        uint64_t now = m_clock.Now();
        // Banks the time at the old pitch; otherwise the new one would apply to sound already
        // played.
        v->played = Played(*v, now);
        v->since = now;
        v->pitch = std::clamp(values[0], 0.05f, 10.0f);
    }
    return SoundOk;
}

int SilentSoundBackend::Query(VoiceId id, VoiceQuery what, float& value) {
    Voice* v = Find(id);
    if (!v)
        return SoundErrInvalidHandle;
    switch (what) {
    case VoiceQuery::Volume:
        value = v->volume * v->schedule.GainAt(m_clock.Now());
        break;
    case VoiceQuery::Pan:
        value = v->pan;
        break;
    case VoiceQuery::Pitch:
        value = v->pitch;
        break;
    }
    return SoundOk;
}


int SilentSoundBackend::GetSampleRate(int& rate) {
    rate = m_clock.Rate();
    return SoundOk;
}




int SilentSoundBackend::Update() {
    // Find is called for its side effect of retiring ended voices.
    for (size_t i = 0; i < m_voices.size(); ++i)
        if (m_voices[i].live)
            Find(MakeVoiceId(i, m_voices[i].generation));
    return SoundOk;
}
