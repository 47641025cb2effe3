#include "audio/SoundDevice.h"
#include "platform/al/SoundBackend.h"
#include <cmath>
#include <cstdio>
#include <limits>

std::unique_ptr<SoundDevice> SoundDevice::Create() {
    std::unique_ptr<SoundBackend> backend = CreateAlSoundBackend();
    if (!backend) {
        std::printf("FMOD ERROR %d\n", SoundErrOutput);
        std::printf("Audio: no sound device; the game runs silent\n");
        backend = CreateSilentSoundBackend();
    }
    return std::make_unique<SoundDevice>(std::move(backend));
}

SoundDevice::SoundDevice(std::unique_ptr<SoundBackend> backend) : m_backend(std::move(backend)) {}

SoundDevice::~SoundDevice() { Shutdown(); }

bool SoundDevice::IsSilent() const { return !m_backend || m_backend->IsSilent(); }

bool SoundDevice::Check(int result) {
    if (result == SoundOk)
        return true;
    std::printf("FMOD ERROR %d\n", result);
    return false;
}

void SoundDevice::LoadSound(const std::string& path, bool looping) {
    if (!m_backend || sounds.count(path))
        return;
    SampleId sample = -1;
    if (Check(m_backend->LoadSample(path, looping, sample)))
        sounds[path] = sample;
}

int SoundDevice::Play(const std::string& path, float volume) {
    int32_t channel = nextChannel;
    nextChannel = nextChannel == std::numeric_limits<int32_t>::max() ? 0 : nextChannel + 1;
    if (!m_backend)
        return channel;
    auto sound = sounds.find(path);
    if (sound == sounds.end()) {
        LoadSound(path, false);
        sound = sounds.find(path);
        if (sound == sounds.end())
            return channel;
    }
    // Started paused, so the volume is right from its first sample.
    VoiceId voice = -1;
    if (!Check(m_backend->Play(sound->second, true, voice)))
        return channel;
    Check(m_backend->SetVolume(voice, volume));
    Check(m_backend->SetPaused(voice, false));
    channels[channel] = {voice, path};
    return channel;
}

void SoundDevice::Update() {
    if (!m_backend)
        return;
    for (auto it = channels.begin(); it != channels.end();) {
        bool playing = false;
        Check(m_backend->IsPlaying(it->second.voice, playing));
        it = playing ? std::next(it) : channels.erase(it);
    }
    Check(m_backend->Update());
}

void SoundDevice::SetPaused(int channel, bool paused) {
    auto it = channels.find(channel);
    if (it != channels.end())
        Check(m_backend->SetPaused(it->second.voice, paused));
}

void SoundDevice::SetVolume(int channel, float volume) {
    auto it = channels.find(channel);
    if (it != channels.end())
        Check(m_backend->SetVolume(it->second.voice, volume));
}

void SoundDevice::SetPan(int channel, float pan) {
    auto it = channels.find(channel);
    if (it != channels.end())
        Check(m_backend->SetPan(it->second.voice, pan));
}

void SoundDevice::Stop(int channel) {
    auto it = channels.find(channel);
    if (it != channels.end())
        Check(m_backend->Stop(it->second.voice));
}

void SoundDevice::AddDsp(int32_t type, int channel, const std::vector<float>& values) {
    auto it = channels.find(channel);
    if (it == channels.end())
        return;
    if (!IsKnownDspType(type)) {
        if (m_unknownDsp.insert(type).second)
            std::printf("Audio: DSP type %d is not known; it is skipped\n", type);
        return;
    }
    Check(m_backend->AddDsp(it->second.voice, type, values.data(), static_cast<int>(values.size())));
}

void SoundDevice::Fade(int channel, bool fromSilence, float target, float seconds) {
    auto it = channels.find(channel);
    if (it == channels.end())
        return;
    VoiceId voice = it->second.voice;
    uint64_t clock = 0;
    int rate = 0;
    float volume = 0, stage = 1;
    Check(m_backend->GetClock(voice, clock));
    Check(m_backend->GetSampleRate(rate));
    Check(m_backend->GetVolume(voice, volume));
    Check(m_backend->GetFadeGain(voice, stage));
    // The stage that makes volume x stage the target; a silent volume fades to full.
    float end = volume > 0 ? target / volume : (target > 0 ? 1.0f : 0.0f);
    double length = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
    Check(m_backend->AddFadePoint(voice, clock, fromSilence ? 0.0f : stage));
    Check(m_backend->AddFadePoint(voice, clock + static_cast<uint64_t>(rate * length), end));
}

void SoundDevice::FadeTo(int channel, float target, float seconds) { Fade(channel, false, target, seconds); }
void SoundDevice::FadeIn(int channel, float target, float seconds) { Fade(channel, true, target, seconds); }

void SoundDevice::StopAfter(int channel, float seconds) {
    auto it = channels.find(channel);
    if (it == channels.end())
        return;
    uint64_t clock = 0;
    int rate = 0;
    Check(m_backend->GetClock(it->second.voice, clock));
    Check(m_backend->GetSampleRate(rate));
    double length = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
    Check(m_backend->SetStopClock(it->second.voice, clock + static_cast<uint64_t>(rate * length)));
}

bool SoundDevice::Inspect(int channel, VoiceQuery what, float& value) {
    auto it = channels.find(channel);
    return it != channels.end() && m_backend->Query(it->second.voice, what, value) == SoundOk;
}

const std::string* SoundDevice::ChannelPath(int channel) const {
    auto it = channels.find(channel);
    return it == channels.end() ? nullptr : &it->second.path;
}

void SoundDevice::Shutdown() {
    if (!m_backend)
        return;
    m_backend->Release();
    m_backend.reset();
    channels.clear();
    sounds.clear();
}
