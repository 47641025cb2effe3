#include "platform/al/AlSoundBackend.h"
#include "platform/al/SoundFile.h"
#define AL_ALEXT_PROTOTYPES
#include <AL/alext.h>
#include <AL/efx.h>
#include <algorithm>
#include <cmath>

namespace {
constexpr float kHalfPi = 1.57079632679f;

// A send effect's parameters, in the catalogue's order; the last is the wet level
// (the effect slot's gain).
struct EffectParam {
    ALenum param; // AL_NONE: the wet level
    float fallback, low, high;
};
struct SendEffect {
    int32_t type;
    ALenum alType;
    std::vector<EffectParam> params;
};
const std::vector<SendEffect>& SendEffects() {
    static const std::vector<SendEffect> table = {
        {DspEcho, AL_EFFECT_ECHO,
         {{AL_ECHO_DELAY, 0.1f, 0.0f, 0.207f},
          {AL_ECHO_LRDELAY, 0.1f, 0.0f, 0.404f},
          {AL_ECHO_DAMPING, 0.5f, 0.0f, 0.99f},
          {AL_ECHO_FEEDBACK, 0.5f, 0.0f, 1.0f},
          {AL_NONE, 1.0f, 0.0f, 1.0f}}},
        {DspDistortion, AL_EFFECT_DISTORTION,
         {{AL_DISTORTION_EDGE, 0.2f, 0.0f, 1.0f},
          {AL_DISTORTION_GAIN, 0.05f, 0.01f, 1.0f},
          {AL_DISTORTION_LOWPASS_CUTOFF, 8000.0f, 80.0f, 24000.0f},
          {AL_NONE, 1.0f, 0.0f, 1.0f}}},
        {DspReverb, AL_EFFECT_REVERB,
         {{AL_REVERB_DECAY_TIME, 1.5f, 0.1f, 20.0f}, {AL_NONE, 0.5f, 0.0f, 1.0f}}},
    };
    return table;
}

float Param(const float* values, int count, int i, float fallback, float low, float high) {
    float v = i < count ? values[i] : fallback;
    return std::clamp(std::isfinite(v) ? v : fallback, low, high);
}

int Slot(VoiceId id) { return static_cast<int>(id & 0xFFFF); }
uint32_t Generation(VoiceId id) { return static_cast<uint32_t>(id >> 16); }
} // namespace

std::unique_ptr<SoundBackend> CreateAlSoundBackend() {
    auto backend = std::make_unique<AlSoundBackend>();
    if (!backend->Open())
        return nullptr;
    return backend;
}

bool AlSoundBackend::Open() {
    m_device = alcOpenDevice(nullptr);
    if (!m_device)
        return false;
    m_efx = alcIsExtensionPresent(m_device, "ALC_EXT_EFX") == ALC_TRUE;
    ALCint attributes[] = {ALC_MAX_AUXILIARY_SENDS, 4, 0};
    m_context = alcCreateContext(m_device, m_efx ? attributes : nullptr);
    if (!m_context || !alcMakeContextCurrent(m_context)) {
        if (m_context)
            alcDestroyContext(m_context);
        alcCloseDevice(m_device);
        m_context = nullptr;
        m_device = nullptr;
        return false;
    }
    if (m_efx)
        alcGetIntegerv(m_device, ALC_MAX_AUXILIARY_SENDS, 1, &m_maxSends);
    ALCint rate = 44100;
    alcGetIntegerv(m_device, ALC_FREQUENCY, 1, &rate);
    m_clock = std::make_unique<SampleClock>(rate > 0 ? rate : 44100);
    // Panning is ours; distance never changes the volume.
    alDistanceModel(AL_NONE);
    m_voices.resize(kMaxVoices);
    m_worker = std::thread([this] { WorkerLoop(); });
    return true;
}

AlSoundBackend::~AlSoundBackend() { Release(); }

void AlSoundBackend::Release() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    if (m_worker.joinable())
        m_worker.join();
    if (!m_context)
        return;
    for (Voice& v : m_voices) {
        if (v.live)
            Finish(v);
        if (v.source)
            alDeleteSources(1, &v.source);
        if (v.filter)
            alDeleteFilters(1, &v.filter);
    }
    for (Sample& s : m_samples)
        alDeleteBuffers(1, &s.buffer);
    m_voices.clear();
    m_samples.clear();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(m_context);
    alcCloseDevice(m_device);
    m_context = nullptr;
    m_device = nullptr;
}

int AlSoundBackend::LoadSample(const std::string& path, bool looping, SampleId& sample) {
    SoundFileInfo info;
    std::vector<int16_t> pcm;
    int result = DecodeSoundFile(path, info, pcm);
    if (result != SoundOk)
        return result;
    std::lock_guard<std::mutex> lock(m_mutex);
    alGetError();
    Sample s;
    s.looping = looping;
    s.stereo = info.channels == 2;
    alGenBuffers(1, &s.buffer);
    alBufferData(s.buffer, s.stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                 static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), info.rate);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &s.buffer);
        return SoundErrOutput;
    }
    sample = static_cast<SampleId>(m_samples.size());
    m_samples.push_back(s);
    return SoundOk;
}

AlSoundBackend::Voice* AlSoundBackend::Find(VoiceId id) {
    int slot = Slot(id);
    if (id < 0 || slot >= static_cast<int>(m_voices.size()))
        return nullptr;
    Voice& v = m_voices[slot];
    return v.live && v.generation == Generation(id) ? &v : nullptr;
}

int AlSoundBackend::Play(SampleId sample, bool paused, VoiceId& voice) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (sample < 0 || sample >= static_cast<SampleId>(m_samples.size()))
        return SoundErrInvalidHandle;
    auto free = std::find_if(m_voices.begin(), m_voices.end(), [](const Voice& v) { return !v.live; });
    if (free == m_voices.end())
        return SoundErrNoVoices;
    Voice& v = *free;
    alGetError();
    if (!v.source)
        alGenSources(1, &v.source);
    const Sample& s = m_samples[sample];
    alSourcei(v.source, AL_BUFFER, static_cast<ALint>(s.buffer));
    alSourcei(v.source, AL_LOOPING, s.looping ? AL_TRUE : AL_FALSE);
    alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(v.source, AL_POSITION, 0, 0, 0);
    alSourcef(v.source, AL_PITCH, 1.0f);
    alSourcef(v.source, AL_GAIN, 1.0f);
    if (m_efx)
        alSourcei(v.source, AL_DIRECT_FILTER, AL_FILTER_NULL);
    if (alGetError() != AL_NO_ERROR)
        return SoundErrOutput;
    v.live = true;
    v.stereo = s.stereo;
    v.volume = 1.0f;
    v.pan = 0.0f;
    v.filterGains[0] = v.filterGains[1] = v.filterGains[2] = 1.0f;
    v.schedule.Reset();
    if (!paused)
        alSourcePlay(v.source);
    voice = (static_cast<VoiceId>(v.generation) << 16) | (free - m_voices.begin());
    return SoundOk;
}

void AlSoundBackend::Finish(Voice& v) {
    alSourceStop(v.source);
    alSourcei(v.source, AL_BUFFER, 0);
    if (m_efx) {
        for (int i = 0; i < static_cast<int>(v.slots.size()); ++i)
            alSource3i(v.source, AL_AUXILIARY_SEND_FILTER, AL_EFFECTSLOT_NULL, i, AL_FILTER_NULL);
        if (!v.slots.empty())
            alDeleteAuxiliaryEffectSlots(static_cast<ALsizei>(v.slots.size()), v.slots.data());
        if (!v.effects.empty())
            alDeleteEffects(static_cast<ALsizei>(v.effects.size()), v.effects.data());
    }
    v.slots.clear();
    v.effects.clear();
    v.live = false;
    v.generation = (v.generation + 1) & 0xFFFFFF;
}

int AlSoundBackend::IsPlaying(VoiceId id, bool& playing) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Voice* v = Find(id);
    playing = false;
    if (!v)
        return SoundOk; // finished voices are simply not playing
    ALint state = AL_STOPPED;
    alGetSourcei(v->source, AL_SOURCE_STATE, &state);
    // A voice made paused has never started: it is still a live voice.
    playing = state != AL_STOPPED;
    return SoundOk;
}

int AlSoundBackend::SetPaused(VoiceId id, bool paused) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Voice* v = Find(id);
    if (!v)
        return SoundErrInvalidHandle;
    ALint state = AL_STOPPED;
    alGetSourcei(v->source, AL_SOURCE_STATE, &state);
    if (paused && state == AL_PLAYING)
        alSourcePause(v->source);
    else if (!paused && (state == AL_PAUSED || state == AL_INITIAL))
        alSourcePlay(v->source);
    return SoundOk;
}

void AlSoundBackend::ApplyGain(Voice& v) {
    alSourcef(v.source, AL_GAIN, std::max(0.0f, v.volume * v.schedule.GainAt(m_clock->Now())));
}

int AlSoundBackend::SetVolume(VoiceId id, float volume) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Voice* v = Find(id);
    if (!v)
        return SoundErrInvalidHandle;
    if (!std::isfinite(volume))
        return SoundErrInvalidParam;
    v->volume = std::max(0.0f, volume);
    ApplyGain(*v);
    return SoundOk;
}

int AlSoundBackend::GetVolume(VoiceId id, float& volume) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Voice* v = Find(id);
    if (!v)
        return SoundErrInvalidHandle;
    volume = v->volume;
    return SoundOk;
}

int AlSoundBackend::SetPan(VoiceId id, float pan) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Voice* v = Find(id);
    if (!v)
        return SoundErrInvalidHandle;
    if (!std::isfinite(pan))
        return SoundErrInvalidParam;
    v->pan = std::clamp(pan, -1.0f, 1.0f);
    float angle = v->pan * kHalfPi; // 0 ahead, +90 degrees right
    if (v->stereo) {
        // Both channels move towards the side and close up as they get there.
        float width = (kHalfPi / 3.0f) * (1.0f - std::fabs(v->pan));
        ALfloat angles[2] = {-angle + width, -angle - width}; // counter-clockwise positive
        alSourcefv(v->source, AL_STEREO_ANGLES, angles);
    } else {
        // A point on the unit circle: the panner keeps the power constant.
        alSource3f(v->source, AL_POSITION, std::sin(angle), 0.0f, -std::cos(angle));
    }
    return SoundOk;
}

int AlSoundBackend::Stop(VoiceId id) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Voice* v = Find(id);
    if (!v)
        return SoundErrInvalidHandle;
    Finish(*v);
    return SoundOk;
}

int AlSoundBackend::ApplyFilter(Voice& v) {
    if (!m_efx)
        return SoundErrUnsupported;
    if (!v.filter)
        alGenFilters(1, &v.filter);
    float low = v.filterGains[0], high = v.filterGains[1], gain = v.filterGains[2];
    if (low < 1.0f && high < 1.0f) {
        alFilteri(v.filter, AL_FILTER_TYPE, AL_FILTER_BANDPASS);
        alFilterf(v.filter, AL_BANDPASS_GAIN, gain);
        alFilterf(v.filter, AL_BANDPASS_GAINLF, low);
        alFilterf(v.filter, AL_BANDPASS_GAINHF, high);
    } else if (low < 1.0f) {
        alFilteri(v.filter, AL_FILTER_TYPE, AL_FILTER_HIGHPASS);
        alFilterf(v.filter, AL_HIGHPASS_GAIN, gain);
        alFilterf(v.filter, AL_HIGHPASS_GAINLF, low);
    } else {
        alFilteri(v.filter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
        alFilterf(v.filter, AL_LOWPASS_GAIN, gain);
        alFilterf(v.filter, AL_LOWPASS_GAINHF, high);
    }
    alSourcei(v.source, AL_DIRECT_FILTER, static_cast<ALint>(v.filter));
    return SoundOk;
}

int AlSoundBackend::AddSendEffect(Voice& v, int32_t type, const float* values, int count) {
    auto& table = SendEffects();
    auto it = std::find_if(table.begin(), table.end(), [&](const SendEffect& e) { return e.type == type; });
    if (!m_efx || it == table.end() || static_cast<int>(v.slots.size()) >= m_maxSends)
        return SoundErrUnsupported;
    ALuint effect = 0, slot = 0;
    alGenEffects(1, &effect);
    alEffecti(effect, AL_EFFECT_TYPE, it->alType);
    float wet = 1.0f;
    for (int i = 0; i < static_cast<int>(it->params.size()); ++i) {
        const EffectParam& p = it->params[i];
        float value = Param(values, count, i, p.fallback, p.low, p.high);
        if (p.param == AL_NONE)
            wet = value;
        else
            alEffectf(effect, p.param, value);
    }
    alGenAuxiliaryEffectSlots(1, &slot);
    alAuxiliaryEffectSloti(slot, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(effect));
    alAuxiliaryEffectSlotf(slot, AL_EFFECTSLOT_GAIN, wet);
    alSource3i(v.source, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(slot),
               static_cast<ALint>(v.slots.size()), AL_FILTER_NULL);
    v.slots.push_back(slot);
    v.effects.push_back(effect);
    return SoundOk;
}

int AlSoundBackend::AddDsp(VoiceId id, int32_t type, const float* values, int count) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Voice* v = Find(id);
    if (!v)
        return SoundErrInvalidHandle;
    alGetError();
    int result = SoundOk;
    switch (type) {
    case DspPitch:
        alSourcef(v->source, AL_PITCH, Param(values, count, 0, 1.0f, 0.05f, 10.0f));
        break;
    case DspLowPass:
        v->filterGains[1] = Param(values, count, 0, 1.0f, 0.0f, 1.0f);
        v->filterGains[2] = Param(values, count, 1, 1.0f, 0.0f, 1.0f);
        result = ApplyFilter(*v);
        break;
    case DspHighPass:
        v->filterGains[0] = Param(values, count, 0, 1.0f, 0.0f, 1.0f);
        v->filterGains[2] = Param(values, count, 1, 1.0f, 0.0f, 1.0f);
        result = ApplyFilter(*v);
        break;
    case DspBandPass:
        v->filterGains[0] = Param(values, count, 0, 1.0f, 0.0f, 1.0f);
        v->filterGains[1] = Param(values, count, 1, 1.0f, 0.0f, 1.0f);
        v->filterGains[2] = Param(values, count, 2, 1.0f, 0.0f, 1.0f);
        result = ApplyFilter(*v);
        break;
    default:
        result = AddSendEffect(*v, type, values, count);
        break;
    }
    if (result == SoundOk && alGetError() != AL_NO_ERROR)
        result = SoundErrOutput;
    return result;
}

int AlSoundBackend::Query(VoiceId id, VoiceQuery what, float& value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Voice* v = Find(id);
    if (!v)
        return SoundErrInvalidHandle;
    // Read back from the source: what the mixer uses, not what we meant.
    switch (what) {
    case VoiceQuery::Volume:
        alGetSourcef(v->source, AL_GAIN, &value);
        break;
    case VoiceQuery::Pitch:
        alGetSourcef(v->source, AL_PITCH, &value);
        break;
    case VoiceQuery::Pan:
        if (v->stereo) {
            value = v->pan;
        } else {
            ALfloat x = 0, y = 0, z = 0;
            alGetSource3f(v->source, AL_POSITION, &x, &y, &z);
            value = (x == 0 && z == 0) ? 0.0f : std::atan2(x, -z) / kHalfPi;
        }
        break;
    }
    return SoundOk;
}

int AlSoundBackend::GetClock(VoiceId id, uint64_t& clock) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!Find(id))
        return SoundErrInvalidHandle;
    clock = m_clock->Now();
    return SoundOk;
}

int AlSoundBackend::GetSampleRate(int& rate) {
    rate = m_clock->Rate();
    return SoundOk;
}

int AlSoundBackend::AddFadePoint(VoiceId id, uint64_t clock, float gain) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Voice* v = Find(id);
        if (!v)
            return SoundErrInvalidHandle;
        if (!std::isfinite(gain))
            return SoundErrInvalidParam;
        v->schedule.AddFadePoint(clock, std::max(0.0f, gain));
        ApplyGain(*v);
    }
    m_wake.notify_all();
    return SoundOk;
}

int AlSoundBackend::GetFadeGain(VoiceId id, float& gain) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Voice* v = Find(id);
    if (!v)
        return SoundErrInvalidHandle;
    gain = v->schedule.GainAt(m_clock->Now());
    return SoundOk;
}

int AlSoundBackend::SetStopClock(VoiceId id, uint64_t end) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Voice* v = Find(id);
        if (!v)
            return SoundErrInvalidHandle;
        v->schedule.SetStopClock(end);
    }
    m_wake.notify_all();
    return SoundOk;
}

int AlSoundBackend::Update() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Voices that played to their end give their source back.
    for (Voice& v : m_voices) {
        if (!v.live)
            continue;
        ALint state = AL_STOPPED;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        if (state == AL_STOPPED)
            Finish(v);
    }
    return SoundOk;
}

void AlSoundBackend::WorkerLoop() {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_quit) {
        bool busy = false;
        uint64_t now = m_clock->Now();
        for (Voice& v : m_voices) {
            if (!v.live || (!v.schedule.Fading() && !v.schedule.StopPending()))
                continue;
            busy = true;
            if (v.schedule.StopDue(now))
                Finish(v);
            else if (v.schedule.Fading())
                ApplyGain(v);
        }
        // Two milliseconds is finer than a mixing period; idle, it sleeps until told.
        if (busy)
            m_wake.wait_for(lock, std::chrono::milliseconds(2));
        else
            m_wake.wait(lock);
    }
}
