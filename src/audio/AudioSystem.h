#pragma once
// Every sound of the game is played through here by its catalogue name.
//
//   Play / Stop            start one instance; stop the oldest or an owner's
//   FadeIn / FadeTo        the oldest instance, on the device's clock
//   StopAfter              the oldest instance stops later, forgotten now
//   PauseEffects / Music   by the entry's type
//   Update                 forget finished instances, follow the listener, F9
//   Receive                message 11: a new music or effect volume
#include "core/ISystem.h"
#include "core/Math.h"
#include "ecs/Component.h"
#include "ecs/Observer.h"
#include <deque>
#include <string>
#include <unordered_map>

class SoundCatalogue;
class SoundDevice;

class AudioSystem : public ISystem, public Listener {
public:
    // Units right of the listener that pan a sound fully to one side.
    static constexpr float kPanHalfWidth = 960.0f;

    std::string GetName() override { return m_name; }
    bool Init() override;
    void Update(float dt) override;
    void Shutdown() override;
    void Receive(const Message& message) override;

    void Play(const std::string& name, Entity owner, bool allowOverlap);
    void Stop(const std::string& name, Entity owner);
    void FadeIn(const std::string& name, float seconds);
    void FadeTo(const std::string& name, float volume, float seconds);
    void StopAfter(const std::string& name, float seconds);
    bool IsPlaying(const std::string& name) const;
    void PauseEffects(bool pause);
    void PauseMusic(bool pause);
    void ReapplyVolumes();
    // The music mute key: silence, or back to the settings' music volume.
    void ToggleMusicMute();

    struct Instance {
        int channel;
        Entity owner; // 0: nobody's
    };
    float musicVolume = 0.8f;
    float effectVolume = 0.8f;
    Vec3 listener;
    std::unordered_map<std::string, std::deque<Instance>> playing; // oldest first

private:
    SoundCatalogue* Catalogue() const;
    SoundDevice* Device() const; // null without a catalogue
    float BaseVolume(int32_t type) const;
    // The name's queue, or null with "<reason> : Tried to <what> but sound wasnt playing".
    std::deque<Instance>* Queue(const std::string& name, const char* what);
    void Pause(bool pause, bool music);

    std::string m_name;
};
