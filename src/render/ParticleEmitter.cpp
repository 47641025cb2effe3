/*
 * The search is linear, so with duplicate event types the earliest emitter wins.
 */
#include "render/ParticleEmitter.h"

EmitterBehaviour* ParticleEmitter::Find(int32_t eventType) {
    for (EmitterBehaviour& emitter : emitters)
        if (emitter.eventType == eventType)
            return &emitter;
    return nullptr;
}
