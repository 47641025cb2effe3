#pragma once
#include <cstdint>

// The twelve shader programs; a sprite's `shader` field is one of these.
// The value is the program's index in Graphics and names its files under Shaders/.
enum ShaderType : int32_t {
    ShaderLight = 0,        // light quads into the light targets (has a geometry stage)
    ShaderDebug = 1,        // flat colour, no texture
    ShaderTexture = 2,      // default for sprites; final blur composite
    ShaderGeneral = 3,      // VertexPCT meshes (tile maps, skeletons)
    ShaderMultiTexture = 4, // two-layer textures, uv0 and uv1
    ShaderLightMerge = 5,   // composition: scene x lights x environment colour
    ShaderWater = 6,
    ShaderInstancing = 7,
    ShaderAberration = 8,   // composition with chromatic aberration
    ShaderLerpTexture = 9,
    ShaderGaussianBlur = 10, // separable blur, direction in parameter 2
    ShaderDissolve = 11,
    ShaderTypeCount = 12,
};
