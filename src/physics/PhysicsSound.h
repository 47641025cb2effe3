#pragma once
#include "ecs/Component.h"

// Plays a sound for the physics systems. The audio system is not part of the
// engine yet; until it is, this does nothing. Then it forwards to
// GetEngine().audio->Play(name, owner, allowOverlap) when the audio system exists.
void PlayPhysicsSound(const char* name, Entity owner, bool allowOverlap);
