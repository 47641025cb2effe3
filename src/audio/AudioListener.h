#pragma once
// Marks the entity whose position is where the game is heard from. The four
// scales are read from content and kept; only the position is used.
#include "ecs/Component.h"

struct AudioListener : Component {
    AudioListener() { type = CAudioListener; }

    float Doppler = 1.0f;
    float RollOff = 1.0f;
    float Distance = 1.0f;
    float Scaler = 1000.0f;
};
