/*
 * Drives the emitters of set 0: a pending reset uses up an emitter's frame, otherwise it emits and
 * then moves its live particles. Each particle list keeps the dead at the front and the live at
 * the back, oldest live first, with liveCount marking the border. Spawning takes the front entry
 * and splices it to the back; dying splices an entry to the front. The alive flag, liveCount and
 * list position must therefore change together. Both sets share one pool.
 */
#include "render/ParticleSystem.h"
#include "audio/AudioSystem.h"
#include "core/Engine.h"
#include "ecs/Message.h"
#include "ecs/MessageSystem.h"
#include "ecs/TransformManager.h"
#include "ecs/World.h"
#include "settings/SettingsLoader.h"
#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {
void PlaySound(const char* name) {
    if (AudioSystem* audio = GetEngine().audio)
        audio->Play(name, NoEntity, false);
}
} // namespace

// Each manager gets the pool's address so that removing a component can release its particles.
// With a null world, Update and Receive do nothing.
ParticleSystem::ParticleSystem(World* world) : m_world(world) {
    behaviour.playSound = PlaySound;
    for (int set = 0; set < 2; ++set) {
        m_managers[set] = world ? static_cast<ParticleManager*>(world->managers[set][CParticleEmitter]) : nullptr;
        if (m_managers[set])
            m_managers[set]->pool = &pool;
    }
}

bool ParticleSystem::Init() {
    Engine& engine = GetEngine();
    if (engine.messageSystem)
        engine.messageSystem->AddListener(this);
    // Without settings the pool stays empty until the first Assign, which fills it to
    // FallbackSize.
    if (engine.settings)
        pool.Fill(engine.settings->particlePoolSize);
    return true;
}

void ParticleSystem::StartEmitter(ParticleEmitter& component, int32_t eventType) {
    if (EmitterBehaviour* e = component.Find(eventType)) {
        e->effectValue = 1;
        e->emitting = true;
    }
}

void ParticleSystem::StopEmitter(ParticleEmitter& component, int32_t eventType) {
    if (EmitterBehaviour* e = component.Find(eventType)) {
        e->timer = 0;
        e->effectValue = 0;
        e->emitting = false;
        e->distanceTrail = 0;
    }
}

void ParticleSystem::Reset(ParticleEmitter&, EmitterBehaviour& e, ParticlePool& pool) {
    for (uint32_t i : e.particles)
        pool[i].alive = false;
    // A negative timer is the delay: for 0.5 seconds it starts at -0.5, and Emit spawns nothing
    // until it reaches zero.
    e.timer = -e.emitDelay;
    e.liveCount = 0;
    e.remainingEmitTime = e.emitDuration;
}

EmitterContext ParticleSystem::ContextFor(ParticleEmitter& component, EmitterBehaviour& emitter,
                                          TransformManager* transforms) {
    EmitterContext context{component, emitter, {}, 0, 0};
    // Looked up each frame: the layered transform array moves its elements.
    if (Transform* t = transforms ? transforms->Find(component.entity) : nullptr) {
        context.entityPosition = t->position;
        context.entityDepth = t->depth;
        context.beamLength = t->scale.x;
    }
    return context;
}

// On failure every list is emptied before Grow, because old indices would point at slots that
// others can claim. With 5000 particles and two emitters wanting 3000 each, the second fails, the
// pool grows to 10000, and both are served on a later update.
bool ParticleSystem::AssignParticles(EmitterBehaviour& emitter) {
    if (pool.Assign(emitter, emitter.maxParticles))
        return true;
    // Growing moves every particle: all emitters of both rooms start over.
    for (ParticleManager* manager : m_managers) {
        if (!manager)
            continue;
        for (ParticleEmitter& component : manager->components)
            for (EmitterBehaviour& e : component.emitters) {
                e.particles.clear();
                e.liveCount = 0;
                e.resetRequested = true;
                e.needsParticles = true;
            }
    }
    emitter.particles.clear();
    emitter.liveCount = 0;
    pool.Grow();
    return false;
}

void ParticleSystem::Update(float dt) {
    if (!m_world)
        return;
    auto* manager = static_cast<ParticleManager*>(m_world->GetManager(0, CParticleEmitter));
    auto* transforms = m_world->Transforms(0);
    if (!manager)
        return;
    for (ParticleEmitter& component : manager->components) {
        if (!component.active)
            continue;
        for (EmitterBehaviour& emitter : component.emitters) {
            if (emitter.resetRequested) {
                emitter.resetRequested = false;
                Reset(component, emitter, pool);
                if (emitter.needsParticles) {
                    if (!AssignParticles(emitter))
                        return; // the pool grew; every emitter retries next frame
                    emitter.needsParticles = false;
                }
                continue;
            }
            EmitterContext context = ContextFor(component, emitter, transforms);
            UpdateEmitter(context, dt);
        }
    }
}

void ParticleSystem::UpdateEmitter(EmitterContext& c, float dt) {
    EmitterBehaviour& e = c.emitter;
    if (e.emitting) {
        Emit(c, dt);
        if (!e.looping) {
            // The delay counts too: with a delay of 0.5 and a duration of 2, about 1.5 seconds are
            // left for spawning. Refilling the time below gives a later start its full duration.
            e.remainingEmitTime -= dt;
            if (e.remainingEmitTime <= 0) {
                e.remainingEmitTime = e.emitDuration;
                e.emitting = false;
            }
        }
    }
    // Stepping back liveCount entries from the end finds the oldest live particle: with 10 entries
    // and 3 live, the eighth.
    auto it = e.particles.end();
    for (int32_t i = 0; i < e.liveCount && it != e.particles.begin(); ++i)
        --it;
    while (it != e.particles.end()) {
        // Taken before the splice, since a retired entry moves to the front and would lead the
        // walk back through the dead.
        auto next = std::next(it);
        Particle& p = pool[*it];
        if (p.lifeRemaining > 0) {
            behaviour.Move(c, p, dt);
            if (e.eventType != EventBeamWave)
                p.lifeRemaining -= dt;
        } else {
            p.alive = false;
            --e.liveCount;
            e.particles.splice(e.particles.begin(), e.particles, it);
        }
        it = next;
    }
}

void ParticleSystem::Emit(EmitterContext& c, float dt) {
    EmitterBehaviour& e = c.emitter;
    // A beam length of 220 gives 10 sparks a second; 30 gives 1, raised to 2.
    if (e.eventType == EventBeamSparks)
        e.emitRate = std::max(static_cast<int32_t>(c.beamLength / 22.0f), 2);
    if (e.emitRate <= 0 || e.particles.empty())
        return;
    float interval = 1.0f / static_cast<float>(e.emitRate);
    if (e.liveCount >= e.maxParticles) {
        // A full emitter keeps one interval in hand, so it can spawn on the frame after a particle
        // dies.
        e.timer = interval;
        return;
    }
    e.timer += dt;
    // Crossing zero spawns at once instead of waiting a further interval. With an interval of 0.1
    // and a dt of 0.016, a timer of -0.01 becomes 0.006 and spawns, leaving -0.094; six frames
    // later it reaches 0.002 and spawns again.
    bool crossedZero = e.timer >= 0 && e.timer - dt <= 0;
    if (!crossedZero && e.timer < interval)
        return;
    do {
        uint32_t front = e.particles.front();
        Particle& p = pool[front];
        if (p.alive) {
            if (e.liveCount < e.maxParticles) {
                std::printf("draw order failure\n");
                return;
            }
            // The list filled up during this burst. Whole intervals are dropped so that missed
            // spawns don't pile up: 0.035 at an interval of 0.01 leaves about 0.005.
            while (e.timer >= interval)
                e.timer -= interval;
            return;
        }
        if (e.eventType == EventBeamWave) {
            // One wave particle a frame at most, and the next one two intervals on.
            e.timer = -interval;
            e.effectValue -= dt;
            if (!behaviour.BeamWaveAdmits(c))
                return;
            behaviour.Spawn(c, p);
            p.alive = true;
            ++e.liveCount;
            e.particles.splice(e.particles.end(), e.particles, e.particles.begin());
            e.timer -= interval;
            return;
        }
        // The interval is used up without a spawn; continue still tests the loop condition, so the
        // loop ends normally.
        if (e.eventType == EventBeamEnd && e.distanceTrail) {
            e.timer -= interval;
            continue;
        }
        behaviour.Spawn(c, p);
        p.alive = true;
        ++e.liveCount;
        e.particles.splice(e.particles.end(), e.particles, e.particles.begin());
        e.timer -= interval;
    } while (e.timer >= interval);
}

void ParticleSystem::Receive(const Message& message) {
    if (!m_world)
        return;
    if (message.id == MsgLevelLoaded) {
        auto* manager = static_cast<ParticleManager*>(m_world->GetManager(0, CParticleEmitter));
        if (!manager)
            return;
        for (ParticleEmitter& component : manager->components)
            for (EmitterBehaviour& emitter : component.emitters)
                Reset(component, emitter, pool);
        return;
    }
    if (message.id == MsgParticleEvent) {
        auto* component =
            static_cast<ParticleEmitter*>(m_world->GetComponent(message.entity, CParticleEmitter));
        if (!component)
            return;
        // Unlike StopEmitter, this leaves the timer, effectValue and distanceTrail as they are.
        if (EmitterBehaviour* e = component->Find(message.value.i))
            e->emitting = message.pad0 != 0;
    }
}
