#pragma once
#include "ecs/ComponentManager.h"
#include "render/ParticleEmitter.h"

class ParticlePool;

// Particle components of one room. Removing a component gives its particles
// back to the pool.
class ParticleManager : public ComponentManager<ParticleEmitter, true> {
public:
    void Remove(Entity entity) override;

    ParticlePool* pool = nullptr; // set by the particle system
};
