#pragma once
// A light: a sprite drawn additively into the light target, scaled by its intensity.
#include "render/Sprite.h"

struct Light : Sprite {
    Light() {
        type = CLight;
        shader = ShaderLight;
    }

    float intensity = 1.0f; // "Instansity": uniform scale of the light quad
};
