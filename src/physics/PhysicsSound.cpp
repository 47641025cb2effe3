#include "physics/PhysicsSound.h"

void PlayPhysicsSound(const char* name, Entity owner, bool allowOverlap) {}
