#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct IconImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba; // straight alpha, rows top to bottom
};

// Reads the largest image of an .ico file (PNG or 32-bit BMP entries).
bool LoadIconFile(const std::string& path, IconImage& out);
