#pragma once
// One catalogue image: its frame grid and its device texture.
#include "core/Math.h"
#include <cstdint>
#include <memory>
#include <string>

class TextureLoader;

enum class TextureFormat : uint32_t { None, RGBA8, RGBA8_sRGB, RGBA16F };

struct Texture {
    std::string name;     // path as listed; built-in or pair name; empty if loading failed
    int32_t rows = 1;
    int32_t columns = 1;
    int32_t frameCount = 1; // rows x columns; for a pair the larger of its layers
    float frameWidth = 1;   // 1 / columns, in texture coordinates
    float frameHeight = 1;  // 1 / rows
    uint32_t width = 0;     // pixels
    uint32_t height = 0;
    TextureFormat format = TextureFormat::None;
    Mat4 uvMatrix;          // scratch for the current frame's rectangle
    int32_t layerCount = 1; // 2 for a pair
    uint32_t view = 0;      // device texture handle; 0 draws untextured. An image of the
                            // list has none until its first draw: bind through TextureView()
    bool hasImage = false;  // an image of the list, decoded
    std::shared_ptr<Texture> second; // layer 1 of a pair
    // An image of the list is decoded on its first draw: its loader and job
    // there. Copies (the layers of a pair) carry them and find the same texture.
    TextureLoader* loader = nullptr;
    int32_t imageJob = -1;

    // Frame i sits at column i mod columns, row i div columns, row 0 at the top.
    void SetGrid(int32_t r, int32_t c) {
        rows = r > 0 ? r : 1;
        columns = c > 0 ? c : 1;
        frameCount = rows * columns;
        frameWidth = 1.0f / static_cast<float>(columns);
        frameHeight = 1.0f / static_cast<float>(rows);
    }
};
