#pragma once
// The one particle array every emitter takes its particles from. Emitters hold
// indices into it; growing the pool takes every particle back first (callers
// then assign again), so no emitter keeps a particle across a growth.
#include "render/Particle.h"
#include <cstdint>
#include <vector>

struct EmitterBehaviour;

class ParticlePool {
public:
    static constexpr uint32_t FallbackSize = 5000;   // when the setting is 0
    static constexpr uint32_t MaxSize = 1u << 20;    // about 300 MB of particles

    // Sizes an empty pool; 0 or an absurd size is reported and replaced.
    void Fill(uint32_t size);
    // Gives the emitter exactly `count` particles. False when the pool ran out
    // before that: the caller releases everything and grows the pool.
    bool Assign(EmitterBehaviour& emitter, int32_t count);
    // Takes all of the emitter's particles back (dead, unassigned).
    void Release(EmitterBehaviour& emitter);
    // Doubles the pool; every emitter must have been released first.
    void Grow();

    size_t Size() const { return particles.size(); }
    Particle& operator[](uint32_t i) { return particles[i]; }

    std::vector<Particle> particles;
    uint32_t assignedCount = 0;
};
