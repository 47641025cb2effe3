#pragma once
// Runs every emitter of the current room once a frame:
//   1. reset (and take particles from the pool) when asked
//   2. emit at the emitter's rate while emitting
//   3. move the live particles, oldest first, and retire the dead
// The render and lighting systems draw the result through ForEachShown.
//
// Message 15 (particle event): `entity`, event type in value.i, on/off in pad0.
#include "core/ISystem.h"
#include "ecs/Observer.h"
#include "ecs/World.h"
#include "render/ParticleBehaviour.h"
#include "render/ParticleManager.h"
#include "render/ParticlePool.h"
#include "render/Sprite.h"

struct Texture;
class TransformManager;
class World;

class ParticleSystem : public ISystem, public Listener {
public:
    // Takes the particle managers of both sets from the world.
    explicit ParticleSystem(World* world);
    std::string GetName() override { return "Particle System"; }
    bool Init() override;
    void Update(float dt) override;
    void Receive(const Message& message) override;

    // Gameplay switches: the first emitter of the event type.
    static void StartEmitter(ParticleEmitter& component, int32_t eventType);
    static void StopEmitter(ParticleEmitter& component, int32_t eventType);
    // An emitter back to its start: particles dead, delay running again.
    static void Reset(ParticleEmitter& component, EmitterBehaviour& emitter, ParticlePool& pool);

    // Calls draw(sprite, world matrix, light matrix, light texture) for every live
    // particle of the current room whose emitter's show mask has `show`, oldest
    // first; the sprite's alpha is the particle's.
    template <typename DrawFn>
    void ForEachShown(int32_t show, DrawFn&& draw);

    ParticlePool pool;
    ParticleRandom random;
    ParticleBehaviour behaviour{random};

private:
    void UpdateEmitter(EmitterContext& context, float dt);
    void Emit(EmitterContext& context, float dt);
    // False when the pool had to grow: every emitter gives its particles back.
    bool AssignParticles(EmitterBehaviour& emitter);
    EmitterContext ContextFor(ParticleEmitter& component, EmitterBehaviour& emitter, TransformManager* transforms);

    World* m_world;
    ParticleManager* m_managers[2] = {};
};

template <typename DrawFn>
void ParticleSystem::ForEachShown(int32_t show, DrawFn&& draw) {
    if (!m_world)
        return;
    auto* manager = static_cast<ParticleManager*>(m_world->GetManager(0, CParticleEmitter));
    if (!manager)
        return;
    for (ParticleEmitter& component : manager->components) {
        if (!component.active)
            continue;
        for (EmitterBehaviour& emitter : component.emitters) {
            if (!(emitter.showMask & show) || emitter.liveCount <= 0)
                continue;
            auto it = emitter.particles.end();
            for (int32_t i = 0; i < emitter.liveCount && it != emitter.particles.begin(); ++i)
                --it;
            for (; it != emitter.particles.end(); ++it) {
                Particle& p = pool[*it];
                emitter.sprite.colour.w = p.alpha / 100.0f;
                draw(static_cast<const Sprite&>(emitter.sprite), p.transform.GetWorldMatrix(),
                     static_cast<const Mat4&>(p.lightMatrix), emitter.lightTexture);
            }
        }
    }
}
