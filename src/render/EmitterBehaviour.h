#pragma once
// One emitter of a ParticleEmitter ("Behaviors" element): its configuration, its
// running state and the particles it owns from the shared pool.
#include "render/Sprite.h"
#include <cstdint>
#include <list>

struct Texture;

// Show mask bits: how the render and lighting systems draw the particles.
enum ParticleShow : int32_t {
    ShowAsSprite = 1,
    ShowAsLight = 2,
};

// Event types with their own spawning and moving rules (gameplay effects).
enum ParticleEventType : int32_t {
    EventGeneric = 0,
    EventShot = 6,          // the shot: angle centred on angle low
    EventBeamWave = 4,      // beam while the line to the clone is blocked
    EventRetrieve = 8,      // the clone flying back to the hand
    EventBeamSparks = 14,   // beam while the line is clear
    EventBeamEnd = 15,      // at the beam's end
    EventGauntlet = 16,     // the player's gauntlet
    EventPedestal = 17,     // the gauntlet pedestal
    EventShaft = 18,        // tall light shafts
    EventSwing = 19,        // velocities swinging between bounds and 0
    EventTypeCount = 20,
};

struct EmitterBehaviour {
    static constexpr int32_t MaxParticlesPerEmitter = 65536;

    EmitterBehaviour();

    // --- configuration ("Emitter Data", "Particle Data") ---
    int32_t maxParticles = 10;
    int32_t emitRate = 1;        // particles per second
    float emitDelay = 0;         // seconds before the first spawn after a reset
    float emitDuration = 5;      // seconds a non-looping emitter emits
    int32_t eventType = EventGeneric;
    int32_t sideValue = 0;       // 0-3, written by gameplay: mirrors the angle
    bool looping = false;
    bool emitting = false;
    Sprite sprite;               // drawn per particle; alpha comes from the particle
    Texture* lightTexture = nullptr; // quad texture when drawn as a light
    float alphaLow = 100, alphaHigh = 100;  // percent, 0-100
    float angleLow = 0, angleHigh = 0;      // degrees
    float durationLow = 1, durationHigh = 1;
    float sizeLow = 50, sizeHigh = 50;
    float speedLow = 10, speedHigh = 10;    // "Velocity Dir"
    float velocityXLow = 0, velocityXHigh = 0;
    float velocityYLow = 0, velocityYHigh = 0;
    float dirAccelLow = 0, dirAccelHigh = 0;
    float xAccelLow = 0, xAccelHigh = 0;
    float yAccelLow = 0, yAccelHigh = 0;
    float xOffset = 0, yOffset = 0;
    float xRangeLow = 0, xRangeHigh = 0;
    float yRangeLow = 0, yRangeHigh = 0;
    float amplitude = 1, wavelength = 2, frequency = 1;
    bool fades = false;
    int32_t distanceTrail = 0;   // a flag for the beam's end, the wave counter for the beam wave
    bool resetRequested = true;
    bool needsParticles = true;
    int32_t showMask = ShowAsSprite;
    float lightRange = 1;

    // --- running state ---
    int32_t liveCount = 0;
    float remainingEmitTime = 5;
    float timer = 0;             // emission timer; negative while the delay runs
    float effectValue = 0;       // 1 while gameplay has the effect started
    float beamLength = 0;        // remembered by the beam wave
    // Pool indices of this emitter's particles: dead ones first, then the live
    // ones oldest to newest. Spawning and dying splice nodes; nothing allocates.
    std::list<uint32_t> particles;

    // Call after the configuration is read: clamps what content may get wrong,
    // forces the texture shader and switches continuous event types on.
    void FinishReading();
    static bool IsContinuous(int32_t eventType);
};
