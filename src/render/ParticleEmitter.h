#pragma once
#include "core/Math.h"
#include "ecs/Component.h"
#include "render/EmitterBehaviour.h"
#include <vector>

// The particle component: one or more emitters, plus the three points gameplay
// writes every frame for the beam and clone effects.
struct ParticleEmitter : Component {
    ParticleEmitter() { type = CParticleEmitter; }

    std::vector<EmitterBehaviour> emitters;
    Vec2 firstLink;                 // beam start: the player's hand
    Vec2 secondLink;                // beam end: the clone
    Vec2 beamDirection{1, 0};       // cos, sin of the aiming angle

    // The first emitter of the event type, or null.
    EmitterBehaviour* Find(int32_t eventType);
};
