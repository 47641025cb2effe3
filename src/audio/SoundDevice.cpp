/*
 * Loads sound files, plays them through a backend and hands out channel numbers that later calls
 * use to change, fade or stop them. A batch of files is read by up to four threads into slots by
 * index; FinishLoading joins those threads and turns what they read into backend samples on the
 * caller's thread. Play finds or loads the sample, starts a voice and stores it under its number.
 * Update has to be called regularly, since that is where finished channels are dropped. Calls on a
 * number that is not stored do nothing, or answer false or null.
 */
#include "audio/SoundDevice.h"
#include "platform/al/SoundBackend.h"
#include <algorithm>
#include <cmath>
#include <system_error>
#include <cstdio>
#include <limits>

std::unique_ptr<SoundDevice> SoundDevice::Create() {
    std::unique_ptr<SoundBackend> backend = CreateSystemSoundBackend();
    // The silent backend takes the same calls, so the rest of the class needs no separate path for
    // a missing device.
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

void SoundDevice::LoadInBackground(const std::vector<Load>& loads) {
    FinishLoading();
    if (!m_backend)
        return;
    // Holds the loaded paths as well as the queued ones: with "a" already loaded, the list a, b, b
    // queues b once.
    std::set<std::string> named;
    for (const auto& entry : m_sounds)
        named.insert(entry.first);
    for (const Load& load : loads)
        if (named.insert(load.path).second)
            m_loads.push_back(load);
    // Sized before a thread starts, because each worker writes its own m_read[i] without a lock
    // and a later resize would move the slots.
    m_read.assign(m_loads.size(), {});
    m_nextLoad = 0;
    // A handful of threads: the files are small, apart from the streams whose
    // headers alone are read.
    const size_t threads = std::min<size_t>(4, m_loads.size());
    for (size_t t = 0; t < threads; ++t) {
        try {
            // The atomic increment returns the old value, so each index goes to one thread only
            // and a slow file does not hold up the others.
            m_loaders.emplace_back([this] {
                for (size_t i; (i = m_nextLoad++) < m_loads.size();)
                    LoadFrom(i);
            });
        } catch (const std::system_error&) {
            break; // what no thread takes is loaded by FinishLoading
        }
    }
}

void SoundDevice::LoadFrom(size_t i) {
    m_read[i].result = ReadSampleFile(m_loads[i].path, m_loads[i].stream, m_backend->HeaderOnly(), m_read[i].file);
}

void SoundDevice::FinishLoading() {
    if (m_loads.empty())
        return;
    for (std::thread& t : m_loaders)
        t.join();
    m_loaders.clear();
    // A single running worker empties the whole queue, so this loop finds work only when no thread
    // could be started.
    for (size_t i; (i = m_nextLoad++) < m_loads.size();)
        LoadFrom(i);
    // Goes by index, not by which read ended first, so failures print in the order of the list. A
    // file that fails gets no entry in m_sounds.
    for (size_t i = 0; i < m_loads.size(); ++i) {
        SampleId sample = -1;
        int result = m_read[i].result;
        if (result == SoundOk)
            result = m_backend->AddSample(std::move(m_read[i].file), m_loads[i].looping, sample);
        if (Check(result))
            m_sounds[m_loads[i].path] = sample;
    }
    // An empty m_loads is also what makes the next FinishLoading return at once.
    m_loads.clear();
    m_read.clear();
}

// Returns the live map, so sounds loaded later appear in it and Shutdown empties it.
const std::map<std::string, int32_t>& SoundDevice::LoadedSounds() {
    FinishLoading();
    return m_sounds;
}

void SoundDevice::LoadSound(const std::string& path, bool looping, bool stream) {
    FinishLoading();
    if (!m_backend || m_sounds.count(path))
        return;
    SampleId sample = -1;
    if (Check(m_backend->LoadSample(path, looping, stream, sample)))
        m_sounds[path] = sample;
}

int SoundDevice::Play(const std::string& path, float volume) {
    int32_t channel = nextChannel;
    // After 2147483647 comes 0, which avoids signed overflow and keeps the numbers from turning
    // negative.
    nextChannel = nextChannel == std::numeric_limits<int32_t>::max() ? 0 : nextChannel + 1;
    if (!m_backend)
        return channel;
    FinishLoading();
    auto sound = m_sounds.find(path);
    if (sound == m_sounds.end()) {
        // A failed load is not remembered, so the next Play of this path tries the file again and
        // prints again.
        LoadSound(path, false);
        sound = m_sounds.find(path);
        if (sound == m_sounds.end())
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
    // Erasing returns the following iterator, so the walk stays valid while channels are removed.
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

// The channel stays stored after this; Update removes it once the backend says the voice no longer
// plays.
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

// Adds two fade points, one at the voice's present clock and one at the end. FadeTo begins at the
// current gain, so a fade that interrupts another goes on from where that one had got to.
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
    // NaN, infinite or negative seconds become 0, since they cannot be converted to an unsigned
    // clock. At a rate of 48000, 2 seconds add 96000.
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

// Leaves Check out, so a failed query gives false without printing.
bool SoundDevice::Inspect(int channel, VoiceQuery what, float& value) {
    auto it = channels.find(channel);
    return it != channels.end() && m_backend->Query(it->second.voice, what, value) == SoundOk;
}

// The pointer is into the stored channel and ends with it, at the Update that drops it or at
// Shutdown.
const std::string* SoundDevice::ChannelPath(int channel) const {
    auto it = channels.find(channel);
    return it == channels.end() ? nullptr : &it->second.path;
}

void SoundDevice::Shutdown() {
    // Comes first because the workers still use m_backend. A second call, such as the destructor's
    // after an explicit Shutdown, finds no backend and returns.
    FinishLoading();
    if (!m_backend)
        return;
    m_backend->Release();
    m_backend.reset();
    channels.clear();
    m_sounds.clear();
}
