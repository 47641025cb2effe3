/*
 * Plays decoded samples through XAudio2, one source voice per playing sound, in a fixed table of
 * slots. A voice id combines a slot with its generation, and Find turns it back into a voice,
 * retiring the voice if it has ended. Two threads share the table under m_mutex: callers take the
 * lock, while the engine's callback only tries it, advancing fades and stopping voices that are
 * due. The callback never destroys a voice; that happens later through Find, which Update runs
 * over the occupied slots. Open must succeed before anything else is called, since it creates the
 * engine, the clock and the slots.
 */
#include "platform/xaudio2/XAudio2SoundBackend.h"
#include "platform/win32/RunFlags.h"
#include <initguid.h> // the effects' class ids are defined here, not in a library
#include <xapofx.h>
#include <mmdeviceapi.h>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
using CreateEngineFn = HRESULT(WINAPI*)(IXAudio2**, UINT32, XAUDIO2_PROCESSOR);
using CreateEffectFn = HRESULT(WINAPI*)(REFCLSID, IUnknown**, const void*, UINT32);

// The parameter blocks of XAudio2's built-in echo and reverb, as it reads them.
struct EchoParameters {
    float wetDryMix; // 0..1
    float feedback;  // 0..1
    float delayMs;   // 1..2000
};
// Like the echo block, this is handed over as raw bytes with its size, so the order and type of
// the fields must stay as they are.
struct ReverbParameters {
    float diffusion; // 0..1
    float roomSize;  // 0.0001..1
};

constexpr float MaxFrequencyRatio = 10.0f; // the pitch effect's top rate
constexpr float Pi = 3.14159265f;

// XAudio2's filter frequency for a cutoff in Hz: 2 sin(pi f / rate), at most 1.
float FilterFrequency(float hz, int rate) { return std::min(1.0f, 2.0f * std::sin(Pi * hz / static_cast<float>(rate))); }

// Whether the system has an output to play to. Asked before XAudio2 is: some
// of its builds (Wine's) fail hard, not with an error, when there is none.
bool HasOutputDevice() {
    // Needs COM set up on the calling thread, which Open does just before. The device is only
    // looked up and released again, not opened.
    IMMDeviceEnumerator* devices = nullptr;
    if (FAILED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                                reinterpret_cast<void**>(&devices))))
        return false;
    IMMDevice* output = nullptr;
    bool found = SUCCEEDED(devices->GetDefaultAudioEndpoint(eRender, eConsole, &output)) && output;
    if (output)
        output->Release();
    devices->Release();
    return found;
}
} // namespace

std::unique_ptr<SoundBackend> CreateSystemSoundBackend() {
    if (GetRunFlags().nullSound)
        return nullptr;
    auto backend = std::make_unique<XAudio2SoundBackend>();
    // A backend that fails halfway is dropped here, and its destructor releases whatever Open had
    // already acquired.
    if (!backend->Open())
        return nullptr;
    return backend;
}

// Each step relies on the one before, and a failure returns at once without undoing anything:
// Release checks the engine, the master voice and the library separately.
bool XAudio2SoundBackend::Open() {
    // 2.9 ships with Windows 10, 2.8 with Windows 8; nothing needs installing.
    for (const wchar_t* name : {L"xaudio2_9.dll", L"xaudio2_8.dll"})
        if ((m_library = LoadLibraryW(name)))
            break;
    if (!m_library)
        return false;
    auto create = reinterpret_cast<CreateEngineFn>(reinterpret_cast<void*>(GetProcAddress(m_library, "XAudio2Create")));
    CoInitializeEx(nullptr, COINIT_MULTITHREADED); // a thread already set up otherwise keeps its model
    if (!HasOutputDevice())
        return false;
    if (!create || FAILED(create(&m_engine, 0, XAUDIO2_DEFAULT_PROCESSOR)))
        return false;
    if (FAILED(m_engine->CreateMasteringVoice(&m_master)))
        return false; // no output device
    XAUDIO2_VOICE_DETAILS details{};
    m_master->GetVoiceDetails(&details);
    m_outputChannels = std::max(1, static_cast<int>(details.InputChannels));
    // The clock and the slots must exist before the callback is registered below, because the
    // first processing pass may use both at once. A reported rate of 0 falls back to 48,000.
    m_clock.emplace(details.InputSampleRate > 0 ? static_cast<int>(details.InputSampleRate) : 48000);
    m_voices.resize(kMaxVoices);
    m_engine->RegisterForCallbacks(this);
    return true;
}

XAudio2SoundBackend::~XAudio2SoundBackend() { Release(); }

// Tears down in reverse order of dependence: callbacks end first, then source voices go before the
// master voice they play into, then the engine. The library is freed last because the code of all
// these objects lives in it. The pointers are cleared, so a second call does nothing.
void XAudio2SoundBackend::Release() {
    if (m_engine) {
        m_engine->StopEngine();
        m_engine->UnregisterForCallbacks(this);
        for (Voice& v : m_voices)
            if (v.source)
                Retire(v);
        if (m_master)
            m_master->DestroyVoice();
        m_master = nullptr;
        m_engine->Release();
        m_engine = nullptr;
    }
    if (m_library)
        FreeLibrary(m_library);
    m_library = nullptr;
}

// Runs on XAudio2's own thread at the start of each processing pass. If the lock is taken, the
// pass is skipped and the next one catches up, since gains and stops are worked out from the clock
// and not from a count of passes.
void XAudio2SoundBackend::OnProcessingPassStart() {
    // Never waits for the main thread, which may be destroying a voice and so
    // waiting for this very pass to end.
    std::unique_lock<std::mutex> lock(m_mutex, std::try_to_lock);
    if (!lock.owns_lock())
        return;
    const uint64_t now = m_clock->Now();
    for (Voice& v : m_voices) {
        if (!v.source || v.stopped)
            continue;
        if (v.schedule.StopDue(now)) {
            // Only stops and marks the voice. DestroyVoice must not be called from within a
            // callback, so the slot stays occupied until Find sees the mark and retires it.
            v.source->Stop(0);
            v.stopped = true;
        } else if (v.schedule.Fading()) {
            ApplyGain(v, now);
        }
    }
}

// Needs a live source, and the caller must hold m_mutex unless callbacks are already unregistered.
// The voice goes before its effects, as it uses them until it is destroyed. A null source is what
// marks the slot as free for Play.
void XAudio2SoundBackend::Retire(Voice& v) {
    v.source->DestroyVoice();
    v.source = nullptr;
    for (IUnknown*& effect : v.chain)
        if (effect) {
            effect->Release();
            effect = nullptr;
        }
    v.Expire();
}

// Call with m_mutex held. Returns null for a negative id, a slot out of range, a free slot or a
// generation that doesn't match, so an old id can't reach a newer sound in the same slot. It also
// retires a voice that has ended, so a pointer to a voice is good only until the next Find or
// Retire on its slot.
XAudio2SoundBackend::Voice* XAudio2SoundBackend::Find(VoiceId id) {
    const int slot = SlotOf(id);
    if (id < 0 || slot >= static_cast<int>(m_voices.size()))
        return nullptr;
    Voice& v = m_voices[slot];
    if (!v.source || v.generation != GenerationOf(id))
        return nullptr;
    XAUDIO2_VOICE_STATE state{};
    v.source->GetState(&state, XAUDIO2_VOICE_NOSAMPLESPLAYED);
    // An empty queue means the sound has played out. A paused voice keeps its buffer queued and so
    // survives this test. A due stop counts even if the callback hasn't acted on it yet.
    if (v.stopped || state.BuffersQueued == 0 || v.schedule.StopDue(m_clock->Now())) {
        Retire(v);
        return nullptr;
    }
    return &v;
}

// The three factors are kept apart so that each can change without losing the others: volume 0.5,
// filter gain 0.8 and a fade at 0.5 give 0.2.
void XAudio2SoundBackend::ApplyGain(Voice& v, uint64_t now) { v.source->SetVolume(v.volume * v.filterGain * v.schedule.GainAt(now)); }

void XAudio2SoundBackend::ApplyPan(Voice& v) {
    // Constant power: the two sides at cos and sin of an angle from 0 to pi/2.
    const float angle = (v.pan + 1.0f) * Pi / 4.0f;
    const float left = std::cos(angle), right = std::sin(angle);
    float matrix[2 * 8] = {};
    const int outputs = std::min(m_outputChannels, 8);
    if (outputs < 2) {
        // With a single output there is nothing to pan: each source channel goes to it at full
        // level.
        matrix[0] = 1;
        if (v.channels == 2)
            matrix[1] = 1;
    } else if (v.channels == 1) {
        matrix[0] = left; // output row by row, source channels across
        matrix[1] = right;
    } else {
        // A stereo sound keeps its two sides; panning turns one of them down.
        matrix[0] = std::min(1.0f, left * std::sqrt(2.0f));
        // The square root of 2 brings the centre back to full level, 0.707 * 1.414 = 1, and min
        // keeps the louder side there. At pan 0.5 the left is about 0.54 and the right, at 1.31,
        // is cut to 1. Index 3 is output 1, source channel 1, in rows of two.
        matrix[outputs > 1 ? 3 : 1] = std::min(1.0f, right * std::sqrt(2.0f));
    }
    v.source->SetOutputMatrix(nullptr, static_cast<UINT32>(v.channels), static_cast<UINT32>(outputs), matrix);
}

// The id is the index in m_samples, so samples must keep their places. If decoding fails, nothing
// is added and sample is left unset.
int XAudio2SoundBackend::AddSample(SampleFile&& file, bool looping, SampleId& sample) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (file.stream || file.pcm.empty()) { // music is decoded whole too: a few megabytes a track
        int result = DecodeSoundFile(file.path, file.info, file.pcm);
        if (result != SoundOk)
            return result;
    }
    Sample s;
    s.pcm = std::move(file.pcm);
    s.channels = file.info.channels;
    s.rate = file.info.rate;
    s.looping = looping;
    sample = static_cast<SampleId>(m_samples.size());
    m_samples.push_back(std::move(s));
    return SoundOk;
}

int XAudio2SoundBackend::Play(SampleId sample, bool paused, VoiceId& voice) {
    if (sample < 0 || sample >= static_cast<SampleId>(m_samples.size()))
        return SoundErrInvalidHandle;
    // Frees the slots of finished sounds before one is searched for. It must come before the lock,
    // because Update takes the same mutex and std::mutex can't be locked twice by one thread.
    Update();
    std::lock_guard<std::mutex> lock(m_mutex);
    auto free = std::find_if(m_voices.begin(), m_voices.end(), [](const Voice& v) { return !v.source; });
    if (free == m_voices.end())
        return SoundErrNoVoices;
    const Sample& s = m_samples[sample];
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(s.channels);
    format.nSamplesPerSec = static_cast<DWORD>(s.rate);
    format.wBitsPerSample = 16;
    // For 16-bit stereo at 44,100 Hz this gives 4 bytes a frame and 176,400 bytes a second.
    format.nBlockAlign = static_cast<WORD>(s.channels * 2);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    IXAudio2SourceVoice* source = nullptr;
    // Filter use and the highest frequency ratio are fixed at creation: without the flag AddDsp
    // could set no filter, and pitch can't go above this ratio later.
    if (FAILED(m_engine->CreateSourceVoice(&source, &format, XAUDIO2_VOICE_USEFILTER, MaxFrequencyRatio)))
        return SoundErrOutput;
    XAUDIO2_BUFFER buffer{};
    buffer.Flags = XAUDIO2_END_OF_STREAM;
    buffer.AudioBytes = static_cast<UINT32>(s.pcm.size() * sizeof(int16_t));
    // XAudio2 doesn't copy the audio but reads it in place while the voice plays, so a sample's
    // pcm must stay unchanged and allocated until its voices are destroyed.
    buffer.pAudioData = reinterpret_cast<const BYTE*>(s.pcm.data());
    buffer.LoopCount = s.looping ? XAUDIO2_LOOP_INFINITE : 0;
    if (FAILED(source->SubmitSourceBuffer(&buffer))) {
        source->DestroyVoice();
        return SoundErrOutput;
    }
    // The generation outlives the reset of the slot, since Find compares it with the one in the
    // id.
    const uint32_t generation = free->generation;
    *free = Voice();
    free->generation = generation;
    free->source = source;
    free->channels = s.channels;
    free->paused = paused;
    // Pan and gain are set before Start so that the first samples are already heard at the right
    // level. Both read the source and channels stored just above.
    ApplyPan(*free);
    ApplyGain(*free, m_clock->Now());
    if (!paused)
        source->Start(0);
    voice = MakeVoiceId(static_cast<size_t>(free - m_voices.begin()), generation);
    return SoundOk;
}

int XAudio2SoundBackend::SetPaused(VoiceId id, bool paused) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Voice* v = Find(id);
    if (!v)
        return SoundErrInvalidHandle;
    // Acts only on a change. Stop keeps the queued buffer and the position in it, so Start carries
    // on from where the sound was paused.
    if (paused != v->paused)
        paused ? v->source->Stop(0) : v->source->Start(0);
    v->paused = paused;
    return SoundOk;
}

// Appends one effect by setting the whole chain anew. The slot keeps its own reference to each
// effect until Retire. If the engine refuses the chain, the new effect is taken off again and
// released, leaving the count as it was.
int XAudio2SoundBackend::AddEffect(Voice& v, REFCLSID effect, const void* parameters, UINT32 bytes) {
    auto create = reinterpret_cast<CreateEffectFn>(reinterpret_cast<void*>(GetProcAddress(m_library, "CreateFX")));
    // Four is also the size of the descriptor array below; the two must change together.
    if (v.effects == 4)
        return SoundErrUnsupported;
    IUnknown* created = nullptr;
    if (!create || FAILED(create(effect, &created, parameters, bytes)) || !created)
        return SoundErrUnsupported;
    v.chain[v.effects++] = created;
    XAUDIO2_EFFECT_DESCRIPTOR descriptors[4];
    for (int i = 0; i < v.effects; ++i)
        descriptors[i] = {v.chain[i], TRUE, static_cast<UINT32>(v.channels)};
    XAUDIO2_EFFECT_CHAIN chain{static_cast<UINT32>(v.effects), descriptors};
    if (FAILED(v.source->SetEffectChain(&chain))) {
        v.chain[--v.effects] = nullptr;
        created->Release();
        return SoundErrUnsupported;
    }
    v.source->SetEffectParameters(static_cast<UINT32>(v.effects - 1), parameters, bytes);
    return SoundOk;
}

// Changes a voice that Play has already made; starting it paused lets effects be in place before
// it is heard. The voice has one filter, which each filter case sets anew, while filterGain
// multiplies up across them.
int XAudio2SoundBackend::AddDsp(VoiceId id, int32_t type, const float* values, int count) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Voice* v = Find(id);
    if (!v)
        return SoundErrInvalidHandle;
    int result = SoundOk;
    XAUDIO2_FILTER_PARAMETERS filter{LowPassFilter, 1.0f, 1.0f};
    switch (type) {
    case DspPitch:
        v->pitch = DspParam(values, count, 0, 1, 1.0f / 1024, MaxFrequencyRatio);
        v->source->SetFrequencyRatio(v->pitch);
        break;
    case DspLowPass: // the high frequencies' gain sets the cutoff: 1 keeps them all
        // The cutoff runs from 250 Hz at 0 to 20,000 Hz at 1, with 0.5 giving about 2,236 Hz. At a
        // 48,000 Hz output rate the top value is capped to a filter frequency of 1.
        filter.Frequency =
            FilterFrequency(250.0f * std::pow(80.0f, DspParam(values, count, 0, 1, 0, 1)), m_clock->Rate());
        v->source->SetFilterParameters(&filter);
        v->filterGain *= DspParam(values, count, 1, 1, 0, 1);
        break;
    case DspHighPass:
        filter.Type = HighPassFilter;
        // Runs the other way from the low pass: 5,000 Hz at 0, about 316 Hz at 0.5 and 20 Hz at 1,
        // so 1 keeps nearly all the low frequencies.
        filter.Frequency =
            FilterFrequency(5000.0f * std::pow(0.004f, DspParam(values, count, 0, 1, 0, 1)), m_clock->Rate());
        v->source->SetFilterParameters(&filter);
        v->filterGain *= DspParam(values, count, 1, 1, 0, 1);
        break;
    case DspBandPass: { // a band around 1 kHz, narrower as either side is turned down
        float low = DspParam(values, count, 0, 1, 0, 1), high = DspParam(values, count, 1, 1, 0, 1);
        filter.Type = BandPassFilter;
        filter.Frequency = FilterFrequency(1000.0f, m_clock->Rate());
        filter.OneOverQ = std::max(0.1f, 0.5f + 1.5f * (low + high));
        v->source->SetFilterParameters(&filter);
        v->filterGain *= DspParam(values, count, 2, 1, 0, 1);
        break;
    }
    case DspEcho: {
        // The delay arrives in seconds and XAudio2 wants milliseconds: 0.1 becomes 100, and 0 is
        // raised to 1, the shortest it takes.
        EchoParameters echo{DspParam(values, count, 4, 1, 0, 1), DspParam(values, count, 3, 0.5f, 0, 1),
                            std::max(1.0f, DspParam(values, count, 0, 0.1f, 0, 0.207f) * 1000.0f)};
        result = AddEffect(*v, CLSID_FXEcho, &echo, sizeof(echo));
        break;
    }
    case DspReverb: {
        // The value is scaled from 0.1..20 to a room size: 20 gives 1, and 1.5 gives 0.075.
        ReverbParameters reverb{0.9f, std::clamp(DspParam(values, count, 0, 1.5f, 0.1f, 20) / 20.0f, 0.0001f, 1.0f)};
        result = AddEffect(*v, CLSID_FXReverb, &reverb, sizeof(reverb));
        break;
    }
    default: result = SoundErrUnsupported; break; // distortion has no XAudio2 counterpart
    }
    // The filter cases may have changed filterGain, which is not heard until the volume is set
    // again.
    ApplyGain(*v, m_clock->Now());
    // A missing effect is reported to the caller as success. The range checks guard the array, so
    // a type outside 0 to 7 passes without a message.
    if (result == SoundErrUnsupported) {
        // The sound plays without it; said once, not on every play.
        if (type >= 0 && type < 8 && !m_saidUnsupported[type])
            std::printf("Audio: effect type %d is not available on this device; sounds play without it\n", type);
        if (type >= 0 && type < 8)
            m_saidUnsupported[type] = true;
        return SoundOk;
    }
    return result;
}

int XAudio2SoundBackend::Query(VoiceId id, VoiceQuery what, float& value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Voice* v = Find(id);
    if (!v)
        return SoundErrInvalidHandle;
    switch (what) {
    // Includes the fade at this moment but not filterGain, so the answer can differ from the level
    // set on the source.
    case VoiceQuery::Volume: value = v->volume * v->schedule.GainAt(m_clock->Now()); break;
    case VoiceQuery::Pan: value = v->pan; break;
    case VoiceQuery::Pitch: value = v->pitch; break;
    }
    return SoundOk;
}

int XAudio2SoundBackend::GetSampleRate(int& rate) {
    rate = m_clock->Rate();
    return SoundOk;
}

// Find is called only for its side effect of retiring ended voices. The id is built from the
// slot's current generation, so it matches.
int XAudio2SoundBackend::Update() {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (size_t i = 0; i < m_voices.size(); ++i)
        if (m_voices[i].source)
            Find(MakeVoiceId(i, m_voices[i].generation));
    return SoundOk;
}
