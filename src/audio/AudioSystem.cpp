/*
 * Turns sound names into device channels and remembers, in one queue per name, which instances it
 * started and for whom. Play looks the name up in the catalogue, starts one of its files, applies
 * pan and effects and records the channel; stopping, fading and pausing find their channels
 * through those queues. Update drops ended instances, copies the listener position that later
 * plays pan against, and advances the device. Settings, messages and the mute key change two base
 * volumes, which are multiplied by each entry's own volume. The catalogue owns the device, so
 * without a catalogue nothing plays.
 */
#include "audio/AudioSystem.h"
#include "audio/AudioListener.h"
#include "audio/SoundCatalogue.h"
#include "audio/SoundDevice.h"
#include "core/Engine.h"
#include "core/Input.h"
#include "ecs/ComponentManager.h"
#include "ecs/MessageSystem.h"
#include "ecs/Transform.h"
#include "ecs/World.h"
#include "settings/SettingsLoader.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {
// The frame the music mute key (F9, action code 40) goes down: the input system's
// latch answers once per press and re-arms when the key is up.
bool MusicMuteKeyPressed() {
    Input* input = GetEngine().input;
    return input && input->IsDownOnce(40);
}

// An even draw in [min, max]. (Dividing rand() by 32767 / (max - min) assumes a
// 15-bit generator; the C library here has 31 bits.)
float DrawParameter(const DspRange& range) {
    float t = static_cast<float>(std::rand()) / static_cast<float>(RAND_MAX);
    // With a range of 0.5 to 1.5 and t at 0.25 this gives 0.75; equal ends give that value on
    // every draw.
    return range.min + (range.max - range.min) * t;
}
} // namespace

SoundCatalogue* AudioSystem::Catalogue() const { return GetEngine().sounds; }

SoundDevice* AudioSystem::Device() const {
    SoundCatalogue* catalogue = Catalogue();
    return catalogue ? &catalogue->Device() : nullptr;
}

bool AudioSystem::Init() {
    Device(); // made by the catalogue's load, unless that never ran
    // The volumes are copied once here; later changes arrive through Receive, so editing the
    // settings object alone does not alter what is heard.
    if (SettingsLoader* settings = GetEngine().settings) {
        musicVolume = settings->volume;
        effectVolume = settings->sfxVolume;
    }
    if (MessageSystem* messages = GetEngine().messageSystem)
        messages->AddListener(this);
    // Seeds the generator behind both the choice of file variant and the effect parameters.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    return true;
}

float AudioSystem::BaseVolume(int32_t type) const {
    return type == SoundCatalogue::kMusic ? musicVolume : effectVolume;
}

void AudioSystem::Play(const std::string& name, Entity owner, bool allowOverlap) {
    SoundCatalogue* catalogue = Catalogue();
    const SoundEntry* entry = catalogue ? catalogue->Find(name) : nullptr;
    if (!entry)
        return;
    // The remainder needs at least one path; the catalogue's Load refuses entries with an empty
    // list.
    const std::string& path = entry->paths[std::rand() % entry->paths.size()];
    // Only an owned sound can be refused, and only when the same owner already has an instance
    // under this name. Other owners may still start it, and a finished instance counts until
    // Update removes it.
    if (owner != NoEntity && !allowOverlap) {
        auto queue = playing.find(name);
        if (queue == playing.end()) {
            std::fprintf(stderr, "Audio engine (new map index created)\n");
        } else if (std::any_of(queue->second.begin(), queue->second.end(),
                               [owner](const Instance& i) { return i.owner == owner; })) {
            return;
        }
    }
    SoundDevice& device = catalogue->Device();
    float volume = BaseVolume(entry->type) * entry->volume;
    int channel = device.Play(path, volume);

    World* world = GetEngine().world;
    if (owner != NoEntity && entry->is3D && world) {
        if (auto* transform = static_cast<Transform*>(world->GetComponent(owner, CTransform))) {
            // Set once at the start; distance never changes the volume.
            float pan = std::clamp((transform->position.x - listener.x) / kPanHalfWidth, -1.0f, 1.0f);
            device.SetPan(channel, pan);
            device.SetVolume(channel, volume);
        }
    }
    std::vector<float> values;
    // Effects attach to a channel, so they come after the device's Play; values are drawn anew
    // each time, in the order of the ranges.
    for (const DspEffect& effect : entry->effects) {
        values.clear();
        for (const DspRange& range : effect.ranges)
            values.push_back(DrawParameter(range));
        device.AddDsp(effect.type, channel, values);
    }
    playing[name].push_back({channel, owner});
}

std::deque<AudioSystem::Instance>* AudioSystem::Queue(const std::string& name, const char* what) {
    auto it = playing.find(name);
    // A name never played since start-up or Shutdown has no queue and is reported. One whose
    // instances have all gone keeps its empty queue and gives null silently, so callers may use
    // front() on what they get.
    if (it == playing.end()) {
        std::fprintf(stderr, "no sound \"%s\" in the playing table : Tried to %s but sound wasnt playing\n",
                     name.c_str(), what);
        return nullptr;
    }
    return it->second.empty() ? nullptr : &it->second;
}

void AudioSystem::Stop(const std::string& name, Entity owner) {
    std::deque<Instance>* queue = Queue(name, "stop sound");
    SoundDevice* device = Device();
    if (!queue || !device)
        return;
    // The queue is not empty here, so begin() is the oldest instance. An owner with no instance
    // under this name leaves the search at end() and nothing stops.
    auto it = owner == NoEntity ? queue->begin()
                                : std::find_if(queue->begin(), queue->end(),
                                               [owner](const Instance& i) { return i.owner == owner; });
    if (it == queue->end())
        return;
    device->Stop(it->channel);
    queue->erase(it);
}

void AudioSystem::FadeIn(const std::string& name, float seconds) {
    std::deque<Instance>* queue = Queue(name, "fade sound");
    const SoundEntry* entry = Catalogue() ? Catalogue()->Find(name) : nullptr;
    if (queue && entry)
        Device()->FadeIn(queue->front().channel, BaseVolume(entry->type) * entry->volume, seconds);
}

void AudioSystem::FadeTo(const std::string& name, float volume, float seconds) {
    std::deque<Instance>* queue = Queue(name, "fade sound");
    if (queue && Device())
        Device()->FadeTo(queue->front().channel, volume, seconds);
}

void AudioSystem::StopAfter(const std::string& name, float seconds) {
    std::deque<Instance>* queue = Queue(name, "delay stop sound");
    if (!queue || !Device())
        return;
    Device()->StopAfter(queue->front().channel, seconds);
    // Once popped, the channel is out of reach of Stop, Pause and ReapplyVolumes, and IsPlaying no
    // longer counts it although it may still sound.
    queue->pop_front();
}

bool AudioSystem::IsPlaying(const std::string& name) const {
    auto it = playing.find(name);
    return it != playing.end() && !it->second.empty();
}

void AudioSystem::Pause(bool pause, bool music) {
    SoundCatalogue* catalogue = Catalogue();
    if (!catalogue)
        return;
    for (auto& [name, queue] : playing) {
        const SoundEntry* entry = catalogue->Find(name);
        // Any type other than music counts as an effect: type 2 compares as false, so it is
        // skipped when music is true and handled when it is false.
        if (!entry || (entry->type == SoundCatalogue::kMusic) != music)
            continue;
        for (const Instance& instance : queue)
            catalogue->Device().SetPaused(instance.channel, pause);
    }
}

void AudioSystem::PauseEffects(bool pause) { Pause(pause, false); }
void AudioSystem::PauseMusic(bool pause) { Pause(pause, true); }

void AudioSystem::ReapplyVolumes() {
    SoundCatalogue* catalogue = Catalogue();
    if (!catalogue)
        return;
    for (auto& [name, queue] : playing) {
        const SoundEntry* entry = catalogue->Find(name);
        if (!entry)
            continue;
        for (const Instance& instance : queue)
            catalogue->Device().SetVolume(instance.channel, BaseVolume(entry->type) * entry->volume);
    }
}

void AudioSystem::ToggleMusicMute() {
    SettingsLoader* settings = GetEngine().settings;
    // A volume of 0 is itself the muted state. Muting from 0.6 does not remember the 0.6: the next
    // press takes the settings' volume, or 0.8 without settings.
    musicVolume = musicVolume == 0.0f ? (settings ? settings->volume : 0.8f) : 0.0f;
    ReapplyVolumes();
}

void AudioSystem::Receive(const Message& message) {
    if (message.id != MsgAudioVolume)
        return;
    // The id was checked above, which is what makes this cast to the volume message valid.
    const auto& change = As<GlobalAudioVolumeChange>(message);
    (change.kind == 0 ? musicVolume : effectVolume) = change.volume;
    ReapplyVolumes();
}

void AudioSystem::Update(float dt) {
    SoundDevice* device = Device();
    if (!device)
        return;
    // At most one finished instance per name per frame, the oldest.
    for (auto& [name, queue] : playing)
        if (!queue.empty() && !device->HasChannel(queue.front().channel))
            queue.pop_front();

    if (World* world = GetEngine().world) {
        // The last listener visited wins.
        auto* listeners = dynamic_cast<ComponentManager<AudioListener>*>(world->GetManager(0, CAudioListener));
        for (size_t i = 0; listeners && i < listeners->components.size(); ++i) {
            auto* transform = static_cast<Transform*>(world->GetComponent(listeners->components[i].entity, CTransform));
            if (transform)
                listener = {transform->position.x, transform->position.y, transform->depth};
        }
    }
    // Runs after the clean-up above, so a channel the device drops in this call is forgotten in a
    // later frame.
    device->Update();
    if (MusicMuteKeyPressed())
        ToggleMusicMute();
}

void AudioSystem::Shutdown() {
    playing.clear();
    // Goes to the catalogue directly because Device() would create a device just to close it. The
    // queues are emptied first, as their channel numbers mean nothing once the device is gone.
    if (SoundCatalogue* catalogue = Catalogue())
        catalogue->ReleaseDevice();
}
