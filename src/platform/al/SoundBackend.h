#pragma once
// The machine under the sound device: decoded samples, voices that play them,
// and a per-voice effect chain. Picked once at start-up: the platform's device
// (OpenAL Soft here, XAudio2 in xaudio2/ on Windows) or a silent one for
// machines without a device.
//
// Every call answers a SoundResult; 0 is success, and the device above prints
// any other value. Fades and delayed stops run on the backend's own clock, so
// they finish on time however often (or rarely) the game looks at them.
#include "platform/al/SoundFile.h"
#include <cstdint>
#include <memory>
#include <string>

enum SoundResult : int {
    SoundOk = 0,
    SoundErrFileNotFound = 18,   // the file cannot be opened
    SoundErrFormat = 19,         // not a format we decode, or no samples in it
    SoundErrInvalidHandle = 30,  // a sample or voice that does not exist (any more)
    SoundErrInvalidParam = 31,
    SoundErrNoVoices = 40,       // every voice is busy
    SoundErrOutput = 50,         // the audio device refused the request
    SoundErrUnsupported = 60,    // an effect this device cannot run
};

// Effect types of "DSPEffects" in the sound catalogue, with their parameters in
// order. A missing parameter takes the default in brackets.
enum DspType : int32_t {
    DspPitch = 1,      // [0] playback rate, 0.5 = an octave down [1]
    DspLowPass = 2,    // [0] high-frequency gain 0..1, [1] gain 0..1 [1]
    DspHighPass = 3,   // [0] low-frequency gain 0..1, [1] gain 0..1 [1]
    DspEcho = 4,       // [0] delay s 0..0.207 [0.1], [1] second tap s 0..0.404 [0.1], [2] damping 0..0.99 [0.5], [3] feedback 0..1 [0.5], [4] wet 0..1 [1]
    DspDistortion = 5, // [0] edge 0..1 [0.2], [1] gain 0.01..1 [0.05], [2] low-pass Hz 80..24000 [8000], [3] wet 0..1 [1]
    DspReverb = 6,     // [0] decay s 0.1..20 [1.5], [1] wet 0..1 [0.5]
    DspBandPass = 7,   // [0] low-frequency gain 0..1, [1] high-frequency gain 0..1, [2] gain 0..1 [1]
};
inline bool IsKnownDspType(int32_t type) { return type >= DspPitch && type <= DspBandPass; }

// What a voice reports back, as the output hears it.
enum class VoiceQuery {
    Volume, // volume x fade, the gain the voice plays at now
    Pan,    // -1 left .. 1 right
    Pitch,  // playback rate
};

using SampleId = int32_t; // >= 0
using VoiceId = int64_t;  // slot and generation; a stopped voice's id goes stale

class SoundBackend {
public:
    virtual ~SoundBackend() = default;
    virtual bool IsSilent() const = 0;

    // A sample of a file read by ReadSampleFile (WAV, OGG Vorbis, FLAC; mono or
    // stereo): decoded whole, or, for a stream, its header only; a stream is
    // decoded a piece at a time while it plays, each voice from its own open
    // file. `HeaderOnly`: a backend that needs no samples (it outputs nothing).
    virtual int AddSample(SampleFile&& file, bool looping, SampleId& sample) = 0;
    virtual bool HeaderOnly() const { return false; }
    // Reads the file and adds it.
    int LoadSample(const std::string& path, bool looping, bool stream, SampleId& sample) {
        SampleFile file;
        int result = ReadSampleFile(path, stream, HeaderOnly(), file);
        return result == 0 ? AddSample(std::move(file), looping, sample) : result;
    }
    virtual int Play(SampleId sample, bool paused, VoiceId& voice) = 0;
    virtual int IsPlaying(VoiceId voice, bool& playing) = 0;
    virtual int SetPaused(VoiceId voice, bool paused) = 0;
    virtual int SetVolume(VoiceId voice, float volume) = 0;
    virtual int GetVolume(VoiceId voice, float& volume) = 0; // the value SetVolume gave
    virtual int SetPan(VoiceId voice, float pan) = 0;        // constant power
    virtual int Stop(VoiceId voice) = 0;
    virtual int AddDsp(VoiceId voice, int32_t type, const float* values, int count) = 0;
    virtual int Query(VoiceId voice, VoiceQuery what, float& value) = 0;

    // The output clock in samples since the device opened, and its rate.
    virtual int GetClock(VoiceId voice, uint64_t& clock) = 0;
    virtual int GetSampleRate(int& rate) = 0;
    // The voice's fade stage (a factor on its volume) passes through `gain` at
    // `clock`, linearly from the point before; points at or after `clock` go.
    virtual int AddFadePoint(VoiceId voice, uint64_t clock, float gain) = 0;
    virtual int GetFadeGain(VoiceId voice, float& gain) = 0;
    // The voice stops when the clock reaches `end`.
    virtual int SetStopClock(VoiceId voice, uint64_t end) = 0;

    virtual int Update() = 0;
    virtual void Release() = 0;
};

// OpenAL Soft on its default device; null when no device opens.
std::unique_ptr<SoundBackend> CreateAlSoundBackend();
// The device of the platform the game is built for (OpenAL Soft on Linux,
// XAudio2 on Windows); null when none opens.
std::unique_ptr<SoundBackend> CreateSystemSoundBackend();
std::unique_ptr<SoundBackend> CreateSilentSoundBackend();
