#include "render/EmitterBehaviour.h"
#include <algorithm>

EmitterBehaviour::EmitterBehaviour() { sprite.shader = ShaderGeneral; }

bool EmitterBehaviour::IsContinuous(int32_t type) {
    return type == EventGeneric || type == EventPedestal || type == EventShaft || type == EventSwing;
}

void EmitterBehaviour::FinishReading() {
    if (eventType < 0 || eventType >= EventTypeCount)
        eventType = EventGeneric;
    alphaLow = std::clamp(alphaLow, 0.0f, 100.0f);
    alphaHigh = std::clamp(alphaHigh, 0.0f, 100.0f);
    // Every emitter takes its particles from the shared pool up front; an absurd
    // count would grow the pool without bound.
    maxParticles = std::clamp(maxParticles, 0, MaxParticlesPerEmitter);
    sprite.shader = ShaderTexture;
    emitting = IsContinuous(eventType);
    remainingEmitTime = emitDuration;
    resetRequested = true;
    needsParticles = true;
}
