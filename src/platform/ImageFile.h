#pragma once
// Image files as RGBA8 rows, top row first. Decoding is safe on any thread.
#include <cstdint>
#include <string>
#include <vector>

struct DecodedImage {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels; // width x height x 4
};

bool DecodeImageFile(const std::string& path, DecodedImage& image);

// Writes RGBA8 rows as a PNG file; false when it cannot be written.
bool WritePngFile(const std::string& path, int width, int height, const uint8_t* rgba);
