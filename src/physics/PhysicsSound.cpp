/*
 * Hands a physics sound to the engine's audio system, or drops it silently while that pointer is
 * null.
 */
#include "audio/AudioSystem.h"
#include "core/Engine.h"
#include "physics/PhysicsSound.h"

void PlayPhysicsSound(const char* name, Entity owner, bool allowOverlap) {
    if (AudioSystem* audio = GetEngine().audio)
        audio->Play(name, owner, allowOverlap);
}
