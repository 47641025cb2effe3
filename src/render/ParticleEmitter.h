#pragma once
// Particle emitters as content describes them. The particle pool and each
// emitter's live list belong to the particle system.
#include "core/Math.h"
#include "render/Sprite.h"
#include <vector>

struct Texture;

struct Emitter {
    int32_t maxParticles = 10;
    int32_t emitRate = 1;        // particles per second
    float emitDelay = 0;         // seconds
    float emitDuration = 5;      // seconds
    int32_t eventType = 0;       // 0-19
    int32_t side = 0;            // 0-3, written by gameplay
    bool looping = false;
    bool emitting = false;       // "Is Emitting"
    bool continuous = false;     // event types 0, 17, 18, 19: emits without a trigger
    Sprite sprite;               // drawn per particle, shader forced to Texture
    Texture* lightTexture = nullptr;
    float alphaLow = 100, alphaHigh = 100; // percent, 0-100
    float angleLow = 0, angleHigh = 0;     // degrees
    float durationLow = 1, durationHigh = 1;
    float sizeLow = 50, sizeHigh = 50;
    float speedLow = 10, speedHigh = 10;   // "Velocity Dir"
    float velocityXLow = 0, velocityXHigh = 0;
    float velocityYLow = 0, velocityYHigh = 0;
    float dirAccelLow = 0, dirAccelHigh = 0;
    float accelXLow = 0, accelXHigh = 0;
    float accelYLow = 0, accelYHigh = 0;
    float offsetX = 0, offsetY = 0;
    float rangeXLow = 0, rangeXHigh = 0;
    float rangeYLow = 0, rangeYHigh = 0;
    float amplitude = 1, wavelength = 2, frequency = 1;
    bool fades = false;
    int32_t distanceTrail = 0;   // flag for event type 15, counter for event type 4
    bool resetRequested = false;
    bool needsParticles = false;
    int32_t showMask = 1;        // bit 0 draw as sprite, bit 1 draw as light
    float lightRange = 1;        // scale of a particle's light quad

    // Runtime state.
    int32_t liveCount = 0;
    float remainingEmission = 0;
    float emissionTimer = 0;
    float effect = 0;
    float beamLength = 0;
};

struct ParticleEmitter : Component {
    ParticleEmitter() { type = CParticleEmitter; }

    std::vector<Emitter> emitters;  // one per behaviour, in content order
    Vec2 linkStart;                 // beam start / hand, written by gameplay
    Vec2 linkEnd;                   // beam end / clone
    Vec2 beamDirection{1, 0};       // cos, sin of the aiming angle
};
