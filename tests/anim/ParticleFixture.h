#pragma once
// A bare world with one entity carrying a particle component, and a particle
// system over it; no engine needed.
#include "scenes/WorldManagers.h"
#include "ecs/Message.h"
#include "ecs/Transform.h"
#include "ecs/TransformManager.h"
#include "ecs/World.h"
#include "render/ParticleManager.h"
#include "render/ParticleSystem.h"
#include <gtest/gtest.h>
#include <vector>

// An emitter whose random ranges are all collapsed, so every spawn is predictable.
inline EmitterBehaviour FixedEmitter(int32_t eventType, int32_t rate, int32_t maxParticles) {
    EmitterBehaviour e;
    e.eventType = eventType;
    e.emitRate = rate;
    e.maxParticles = maxParticles;
    e.looping = true;
    e.durationLow = e.durationHigh = 10;
    e.FinishReading();
    e.emitting = true;
    return e;
}

class ParticleFixture : public ::testing::Test {
protected:
    void SetUp() override {
        system = std::make_unique<ParticleSystem>(&world);
        system->pool.Fill(256);
        entity = world.CreateEntity("Emitter", 0);
        Transform t;
        t.position = {10, 20};
        t.depth = 2;
        world.AddComponent(entity, t);
    }

    ParticleEmitter& Add(std::vector<EmitterBehaviour> emitters) {
        ParticleEmitter proto;
        proto.emitters = std::move(emitters);
        world.AddComponent(entity, proto);
        return *world.Manager<ParticleManager>(0, CParticleEmitter)->Get(entity);
    }
    ParticleEmitter& Component() { return *world.Manager<ParticleManager>(0, CParticleEmitter)->Get(entity); }
    Transform& EntityTransform() { return *world.Transforms(0)->Find(entity); }

    // Live particles of an emitter, oldest first.
    std::vector<Particle*> Live(EmitterBehaviour& e) {
        std::vector<Particle*> out;
        int skip = static_cast<int>(e.particles.size()) - e.liveCount;
        for (uint32_t i : e.particles)
            if (skip-- <= 0)
                out.push_back(&system->pool[i]);
        return out;
    }
    void Step(float dt, int frames = 1) {
        for (int i = 0; i < frames; ++i)
            system->Update(dt);
    }

    GameWorld world;
    std::unique_ptr<ParticleSystem> system;
    Entity entity = 0;
};
