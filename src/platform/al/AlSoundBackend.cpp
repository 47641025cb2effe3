/*
 * Plays sounds through OpenAL, with EFX filters and send effects where the device offers them.
 * Play gives a sample a free voice and returns an id made of slot and generation, which Find
 * checks on later calls. A worker thread shares m_mutex with the callers: it ends voices whose
 * scheduled stop is due, applies fades and refills the queues of streamed samples, letting go of
 * the lock while it decodes. Update frees voices that have played to their end. Open must succeed
 * first, since it creates the context, clock, voices and worker.
 */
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
// The position in `params` is also the index into the caller's values, so reordering entries
// changes what a caller's numbers mean.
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

} // namespace

std::unique_ptr<SoundBackend> CreateAlSoundBackend() {
    auto backend = std::make_unique<AlSoundBackend>();
    if (!backend->Open())
        return nullptr;
    return backend;
}

std::unique_ptr<SoundBackend> CreateSystemSoundBackend() { return CreateAlSoundBackend(); }

bool AlSoundBackend::Open() {
    m_device = alcOpenDevice(nullptr);
    if (!m_device)
        return false;
    m_efx = alcIsExtensionPresent(m_device, "ALC_EXT_EFX") == ALC_TRUE;
    // Asks for four sends per source. The device may grant another number, so the granted one is
    // read back into m_maxSends below.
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
    // Started last, because the worker uses the clock and the voices at once.
    m_worker = std::thread([this] { WorkerLoop(); });
    return true;
}

AlSoundBackend::~AlSoundBackend() { Release(); }

// The worker is joined before anything is deleted, so it cannot call OpenAL on a dead context. The
// lock is dropped before the join, because the worker needs it to wake and see m_quit. A second
// call finds no context and returns early.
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
    // Sample buffers go after the sources, since OpenAL refuses to delete a buffer that a source
    // still holds.
    for (Sample& s : m_samples)
        if (s.buffer)
            alDeleteBuffers(1, &s.buffer);
    m_voices.clear();
    m_samples.clear();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(m_context);
    alcCloseDevice(m_device);
    m_context = nullptr;
    m_device = nullptr;
}

// The new id is the index in m_samples. A streamed sample stores its path instead of a buffer, and
// each voice opens the file for itself in Play.
int AlSoundBackend::AddSample(SampleFile&& file, bool looping, SampleId& sample) {
    const SoundFileInfo& info = file.info;
    const std::vector<int16_t>& pcm = file.pcm;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Clears an error left by an earlier call, so the check below sees only this upload's.
    alGetError();
    Sample s;
    s.looping = looping;
    s.stereo = info.channels == 2;
    s.stream = file.stream;
    if (file.stream) {
        s.path = file.path;
    } else {
        alGenBuffers(1, &s.buffer);
        alBufferData(s.buffer, s.stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                     static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), info.rate);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &s.buffer);
            return SoundErrOutput;
        }
    }
    sample = static_cast<SampleId>(m_samples.size());
    m_samples.push_back(s);
    return SoundOk;
}

// Decodes kStreamSeconds of sound, at least one frame, and shrinks the piece to what was got. A
// looping feed rewinds at the end of the file and reads on, so one piece can span the seam. False
// means a short piece: the file ended, or a looping one gave nothing even after a rewind.
bool AlSoundBackend::ReadPiece(StreamFeed& feed, std::vector<int16_t>& piece, int rate) {
    const SoundFileInfo& info = feed.file.Info();
    const int64_t frames = std::max<int64_t>(1, static_cast<int64_t>(rate * kStreamSeconds));
    piece.resize(static_cast<size_t>(frames * info.channels));
    int64_t got = 0;
    // Cleared by each successful read, so two empty reads in a row end the loop instead of
    // spinning on an empty file.
    bool rewound = false;
    while (got < frames) {
        const int64_t read = feed.file.Read(piece.data() + got * info.channels, frames - got);
        if (read > 0) {
            got += read;
            rewound = false;
            continue;
        }
        if (!feed.looping || rewound) // the end, or a file with nothing in it
            break;
        feed.file.Rewind();
        rewound = true;
    }
    piece.resize(static_cast<size_t>(got * info.channels));
    return got == frames;
}

void AlSoundBackend::QueuePiece(Voice& v, ALuint buffer, const std::vector<int16_t>& piece) {
    alBufferData(buffer, v.feed->format, piece.data(), static_cast<ALsizei>(piece.size() * sizeof(int16_t)),
                 v.feed->file.Info().rate);
    alSourceQueueBuffers(v.source, 1, &buffer);
}

// Null for a bad slot, a voice that has ended, or an id whose generation is no longer the slot's.
// Call it with m_mutex held, and use the pointer only while it is.
AlSoundBackend::Voice* AlSoundBackend::Find(VoiceId id) {
    int slot = SlotOf(id);
    if (id < 0 || slot >= static_cast<int>(m_voices.size()))
        return nullptr;
    Voice& v = m_voices[slot];
    return v.live && v.generation == GenerationOf(id) ? &v : nullptr;
}

// The steps that can fail come before `live` is set, so an early return leaves the slot free. A
// source already made stays with the slot for the next try.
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
    std::shared_ptr<StreamFeed> feed;
    if (s.stream) {
        feed = std::make_shared<StreamFeed>();
        if (int opened = feed->file.Open(s.path); opened != SoundOk)
            return opened;
        feed->looping = s.looping;
        feed->format = s.stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
        alGenBuffers(kStreamBuffers, feed->buffers);
        feed->empty.assign(feed->buffers, feed->buffers + kStreamBuffers);
    }
    alSourcei(v.source, AL_BUFFER, static_cast<ALint>(s.buffer));
    // A stream loops by reading its file again, not in the source.
    alSourcei(v.source, AL_LOOPING, s.looping && !s.stream ? AL_TRUE : AL_FALSE);
    alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(v.source, AL_POSITION, 0, 0, 0);
    // The source may have served an earlier sound, so pitch, gain and filter are set back.
    alSourcef(v.source, AL_PITCH, 1.0f);
    alSourcef(v.source, AL_GAIN, 1.0f);
    if (m_efx)
        alSourcei(v.source, AL_DIRECT_FILTER, AL_FILTER_NULL);
    if (alGetError() != AL_NO_ERROR) {
        if (feed)
            alDeleteBuffers(kStreamBuffers, feed->buffers);
        return SoundErrOutput;
    }
    v.live = true;
    v.stereo = s.stereo;
    v.volume = 1.0f;
    v.pan = 0.0f;
    v.filterGains[0] = v.filterGains[1] = v.filterGains[2] = 1.0f;
    v.schedule.Reset();
    v.paused = paused;
    v.feed = feed;
    if (feed) {
        // One piece now so the voice can start; the worker decodes the others.
        std::vector<int16_t> piece;
        // A sound shorter than one piece has nothing left to decode already; a looping one does
        // not count as ended.
        feed->ended = !ReadPiece(*feed, piece, feed->file.Info().rate) && !feed->looping;
        if (!piece.empty()) {
            QueuePiece(v, feed->empty.back(), piece);
            feed->empty.pop_back();
        }
        // The worker may be in its untimed wait, having had no stream to feed until now.
        m_wake.notify_all();
    }
    if (!paused)
        alSourcePlay(v.source);
    voice = MakeVoiceId(static_cast<size_t>(free - m_voices.begin()), v.generation);
    return SoundOk;
}

// Stops the voice and frees its effects and stream, but keeps the source and filter in the slot
// for reuse. Detaching comes before deleting, because OpenAL will not delete a buffer or effect
// slot still in use. While the worker runs, m_mutex must be held.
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
    if (v.feed) {
        alDeleteBuffers(kStreamBuffers, v.feed->buffers); // detached from the source above
        // The worker may be decoding into this feed right now; its own shared_ptr then keeps the
        // object alive until it is done.
        v.feed.reset();
    }
    v.live = false;
    v.Expire();
}

bool AlSoundBackend::Sounding(VoiceState& voice) {
    const Voice& v = static_cast<Voice&>(voice);
    ALint state = AL_STOPPED;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    // A voice made paused has never started: it is still a live voice. A stream
    // whose buffers ran dry before the worker came round has not ended either.
    return state != AL_STOPPED || (v.feed && !v.feed->ended);
}

int AlSoundBackend::SetPaused(VoiceId id, bool paused) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Voice* v = Find(id);
    if (!v)
        return SoundErrInvalidHandle;
    ALint state = AL_STOPPED;
    alGetSourcei(v->source, AL_SOURCE_STATE, &state);
    // Stored even when the source's state stays as it is, since RefillStreams reads it to decide
    // whether a dry stream may restart.
    v->paused = paused;
    // A stream that ran out of buffers reads as stopped though its file has more, so it may be
    // played again. A finished voice is left alone, as playing it would start the sound over.
    const bool starved = state == AL_STOPPED && v->feed && !v->feed->ended;
    if (paused && state == AL_PLAYING)
        alSourcePause(v->source);
    else if (!paused && (state == AL_PAUSED || state == AL_INITIAL || starved))
        alSourcePlay(v->source);
    return SoundOk;
}

// Volume 0.8 with the fade at 0.5 gives 0.4. OpenAL rejects negative gains, hence the floor at 0.
void AlSoundBackend::ApplyGain(Voice& v) {
    alSourcef(v.source, AL_GAIN, std::max(0.0f, v.volume * v.schedule.GainAt(m_clock->Now())));
}

// Mono voices are panned by position, stereo ones by the angles of their two channels. For mono,
// pan 0.5 is 45 degrees, which puts the source at about (0.71, 0, -0.71); straight ahead is -z.
void AlSoundBackend::PanChanged(VoiceState& voice) {
    const Voice& v = static_cast<Voice&>(voice);
    float angle = v.pan * kHalfPi; // 0 ahead, +90 degrees right
    if (v.stereo) {
        // Both channels move towards the side and close up as they get there.
        float width = (kHalfPi / 3.0f) * (1.0f - std::fabs(v.pan));
        // In degrees, pan 0 gives 30 and -30, pan 0.5 gives -30 and -60, and pan 1 puts both at
        // -90, hard right.
        ALfloat angles[2] = {-angle + width, -angle - width}; // counter-clockwise positive
        alSourcefv(v.source, AL_STEREO_ANGLES, angles);
    } else {
        // A point on the unit circle: the panner keeps the power constant.
        alSource3f(v.source, AL_POSITION, std::sin(angle), 0.0f, -std::cos(angle));
    }
}

// Builds one filter from all three gains, so cuts add up: a high pass with lows at 0.5 followed by
// a low pass with highs at 0.3 becomes a band pass. With neither side cut, the low pass branch
// applies just the overall gain.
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
    // A source takes over the filter's settings when it is attached, so each change needs
    // attaching again.
    alSourcei(v.source, AL_DIRECT_FILTER, static_cast<ALint>(v.filter));
    return SoundOk;
}

// Each effect takes the source's next send, so the third one goes to send 2. An unknown type,
// missing EFX or used-up sends are refused before anything is created.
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
        float value = DspParam(values, count, i, p.fallback, p.low, p.high);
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
    // The position in v.slots is also the send number, which Finish relies on to detach them.
    v.slots.push_back(slot);
    v.effects.push_back(effect);
    return SoundOk;
}

// A filter type overwrites only the gains it names, so earlier cuts on the voice stay, while the
// overall gain is the latest one's. Other types are looked up as send effects.
int AlSoundBackend::AddDsp(VoiceId id, int32_t type, const float* values, int count) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Voice* v = Find(id);
    if (!v)
        return SoundErrInvalidHandle;
    alGetError();
    int result = SoundOk;
    switch (type) {
    case DspPitch:
        alSourcef(v->source, AL_PITCH, DspParam(values, count, 0, 1.0f, 0.05f, 10.0f));
        break;
    case DspLowPass:
        v->filterGains[1] = DspParam(values, count, 0, 1.0f, 0.0f, 1.0f);
        v->filterGains[2] = DspParam(values, count, 1, 1.0f, 0.0f, 1.0f);
        result = ApplyFilter(*v);
        break;
    case DspHighPass:
        v->filterGains[0] = DspParam(values, count, 0, 1.0f, 0.0f, 1.0f);
        v->filterGains[2] = DspParam(values, count, 1, 1.0f, 0.0f, 1.0f);
        result = ApplyFilter(*v);
        break;
    case DspBandPass:
        v->filterGains[0] = DspParam(values, count, 0, 1.0f, 0.0f, 1.0f);
        v->filterGains[1] = DspParam(values, count, 1, 1.0f, 0.0f, 1.0f);
        v->filterGains[2] = DspParam(values, count, 2, 1.0f, 0.0f, 1.0f);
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
            // Undoes PanChanged: x = 0.71 and z = -0.71 give 45 degrees, so 0.5. The origin, where
            // a new voice starts, has no direction and reads as 0.
            value = (x == 0 && z == 0) ? 0.0f : std::atan2(x, -z) / kHalfPi;
        }
        break;
    }
    return SoundOk;
}

int AlSoundBackend::GetSampleRate(int& rate) {
    rate = m_clock->Rate();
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
        if (state == AL_STOPPED && !(v.feed && !v.feed->ended))
            Finish(v);
    }
    return SoundOk;
}

// Moves played buffers from the sources to their feeds' empty lists and gathers the feeds that can
// take more sound. The copied shared_ptr keeps a feed alive if its voice is finished while the
// lock is off.
void AlSoundBackend::CollectEmptyBuffers(std::vector<std::shared_ptr<StreamFeed>>& hungry) {
    for (Voice& v : m_voices) {
        if (!v.live || !v.feed)
            continue;
        ALint processed = 0;
        alGetSourcei(v.source, AL_BUFFERS_PROCESSED, &processed);
        for (; processed > 0; --processed) {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(v.source, 1, &buffer);
            v.feed->empty.push_back(buffer);
        }
        if (!v.feed->ended && !v.feed->empty.empty())
            hungry.push_back(v.feed);
    }
}

// Gathers under the lock, decodes without it, then finds each voice again and queues under the
// lock. The lock must be held on entry and is held again on return.
void AlSoundBackend::RefillStreams(std::unique_lock<std::mutex>& lock) {
    m_hungry.clear();
    CollectEmptyBuffers(m_hungry);
    // Results wait here because Update and SetPaused read feed.ended under the lock, so it must
    // not change while the lock is free.
    std::vector<char> ended(m_hungry.size(), 0);
    // Decoding takes a while: the lock is free meanwhile. Only this thread
    // touches a feed's file and pieces, and only under the lock its buffers.
    lock.unlock();
    for (size_t i = 0; i < m_hungry.size(); ++i) {
        StreamFeed& feed = *m_hungry[i];
        feed.pieces.resize(feed.empty.size());
        for (size_t k = 0; k < feed.pieces.size(); ++k)
            if (!ReadPiece(feed, feed.pieces[k], feed.file.Info().rate)) {
                // A short piece is the last one: those after it are dropped, and unless the feed
                // loops the stream is over.
                ended[i] = !feed.looping;
                feed.pieces.resize(k + 1);
                break;
            }
    }
    lock.lock();
    for (size_t i = 0; i < m_hungry.size(); ++i) {
        // Matched by feed, not by slot, since the slot may have gone to another sound meanwhile.
        auto voice = std::find_if(m_voices.begin(), m_voices.end(),
                                  [&](const Voice& v) { return v.live && v.feed == m_hungry[i]; });
        if (voice == m_voices.end())
            continue; // stopped meanwhile
        StreamFeed& feed = *m_hungry[i];
        size_t queued = 0;
        for (const std::vector<int16_t>& piece : feed.pieces)
            if (!piece.empty())
                QueuePiece(*voice, feed.empty[queued++], piece);
        feed.empty.erase(feed.empty.begin(), feed.empty.begin() + static_cast<std::ptrdiff_t>(queued));
        feed.ended = feed.ended || ended[i];
        ALint state = AL_STOPPED, waiting = 0;
        alGetSourcei(voice->source, AL_SOURCE_STATE, &state);
        alGetSourcei(voice->source, AL_BUFFERS_QUEUED, &waiting);
        if (state == AL_STOPPED && !voice->paused && waiting > 0)
            alSourcePlay(voice->source); // it ran dry before the worker came round
    }
    m_hungry.clear();
}

// The lock is held except inside the waits and while RefillStreams decodes. Each pass starts from
// the voices' own state, so a wake-up without cause does no harm.
void AlSoundBackend::WorkerLoop() {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_quit) {
        bool busy = false, streaming = false;
        uint64_t now = m_clock->Now();
        for (Voice& v : m_voices) {
            if (!v.live)
                continue;
            streaming = streaming || v.feed;
            if (!v.schedule.Fading() && !v.schedule.StopPending())
                continue;
            busy = true;
            // A stop that has come due wins over a fade still running.
            if (v.schedule.StopDue(now))
                Finish(v);
            else if (v.schedule.Fading())
                ApplyGain(v);
        }
        if (streaming)
            RefillStreams(lock);
        // Two milliseconds is finer than a mixing period; a stream holds a second
        // of sound queued; idle, it sleeps until told.
        if (busy)
            m_wake.wait_for(lock, std::chrono::milliseconds(2));
        else if (streaming)
            m_wake.wait_for(lock, std::chrono::milliseconds(20));
        else
            m_wake.wait(lock);
    }
}
