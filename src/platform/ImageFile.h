#pragma once
// Decodes an image file to RGBA8 rows, top row first. Safe on any thread.
#include <cstdint>
#include <string>
#include <vector>

struct DecodedImage {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels; // width x height x 4
};

bool DecodeImageFile(const std::string& path, DecodedImage& image);
