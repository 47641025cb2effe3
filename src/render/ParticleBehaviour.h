#pragma once
// How a particle starts and moves, by its emitter's event type. Most emitters
// use the generic rules; the beam, retrieval, gauntlet, pedestal, shaft and
// swing effects have their own (see ParticleEventType).
#include "core/Math.h"
#include <cstdint>

struct EmitterBehaviour;
struct Particle;
struct ParticleEmitter;

// The MSVC C library's rand(): 0-32767, which every random range is scaled to.
class ParticleRandom {
public:
    explicit ParticleRandom(uint32_t seed = 1) : m_state(seed) {}
    void Seed(uint32_t seed) { m_state = seed; }
    int32_t Next() {
        m_state = m_state * 214013u + 2531011u;
        return static_cast<int32_t>((m_state >> 16) & 0x7FFF);
    }
    // low + r (high - low) / 32767
    float Range(float low, float high) { return low + static_cast<float>(Next()) * (high - low) / 32767.0f; }

private:
    uint32_t m_state;
};

// Everything a rule reads about the emitting entity this frame.
struct EmitterContext {
    ParticleEmitter& component;
    EmitterBehaviour& emitter;
    Vec2 entityPosition;
    float entityDepth = 0;
    float beamLength = 0; // the entity's x scale (beam emitters)
};

class ParticleBehaviour {
public:
    explicit ParticleBehaviour(ParticleRandom& random) : m_random(random) {}

    // Fills a particle taken for spawning.
    void Spawn(EmitterContext& context, Particle& p);
    // One frame of motion and fading; the caller handles life and death.
    void Move(EmitterContext& context, Particle& p, float dt);
    // Beam wave: whether this attempt spawns; updates the counter (distance trail).
    bool BeamWaveAdmits(EmitterContext& context);

    // Hook for the retrieval sound; the audio system plays it.
    void (*playSound)(const char* name) = nullptr;

private:
    void SpawnGeneric(EmitterContext& context, Particle& p);
    void SpawnBeamWave(EmitterContext& context, Particle& p);
    void SpawnBeamSparks(EmitterContext& context, Particle& p);
    void SpawnGauntlet(EmitterContext& context, Particle& p);
    void SpawnPedestal(EmitterContext& context, Particle& p);
    void SpawnShaft(EmitterContext& context, Particle& p);
    void MoveBeamWave(EmitterContext& context, Particle& p, float dt);
    void MoveRetrieve(EmitterContext& context, Particle& p, float dt);
    static void MoveGeneric(Particle& p, float dt);
    static void FadeInThenOut(Particle& p, float dt);
    Vec2 Origin(EmitterContext& context);

    ParticleRandom& m_random;
};
