#pragma once
// Scrolls and stretches a sprite's UV rectangle continuously.
#include "ecs/Component.h"

// Rates in texture units per second, applied in the order of the sprite's UVData.
struct UVAnimation : Component {
    UVAnimation() { type = CUVAnimation; }

    float uDeltaSize = 0;
    float vDeltaSize = 0;
    float uDeltaOffset = 0;
    float vDeltaOffset = 0;
    float time = 0; // seconds accumulated since the component was made
};
