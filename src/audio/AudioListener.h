#pragma once
#include "ecs/Component.h"

// Marks the entity whose position is the listener's. The four values are read
// from the prefab and kept; panning uses only the entity's position.
struct AudioListener : Component {
    AudioListener() { type = CAudioListener; }
    float doppler = 1.0f;
    float rollOff = 1.0f;
    float distance = 1.0f;
    float scaler = 1000.0f;
};
