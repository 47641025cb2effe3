/*
 * Loads one image from a Windows icon file as RGBA pixels. It checks the header and directory,
 * picks an entry whose data lies inside the file, and has stb_image decode it. `out` is written
 * only after decoding succeeds.
 */
#include "platform/IconFile.h"
#include <cstring>
#include <fstream>
#include <iterator>
#include <stb_image.h>

namespace {
uint32_t Read16(const uint8_t* p) { return p[0] | (p[1] << 8); }
// The top byte is widened first, since shifting a promoted int by 24 could reach its sign bit.
uint32_t Read32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
} // namespace

bool LoadIconFile(const std::string& path, IconImage& out) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // An icon header has a zero reserved word, then type 1.
    if (data.size() < 6 || Read16(&data[0]) != 0 || Read16(&data[2]) != 1)
        return false;
    uint32_t count = Read16(&data[4]);
    // Checking the whole directory here lets the loop read each 16-byte entry without further
    // tests.
    if (data.size() < 6 + 16ull * count)
        return false;
    // The entry with the most pixels wins (0 in a size byte means 256).
    uint32_t bestArea = 0, bestOffset = 0, bestSize = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* entry = &data[6 + 16 * i];
        uint32_t w = entry[0] ? entry[0] : 256, h = entry[1] ? entry[1] : 256;
        uint32_t size = Read32(entry + 8), offset = Read32(entry + 12);
        // Subtracting avoids a 32-bit wrap that `offset + size` could hide.
        if (offset > data.size() || size > data.size() - offset)
            continue;
        // On equal areas the earlier entry stays.
        if (w * h > bestArea) {
            bestArea = w * h;
            bestOffset = offset;
            bestSize = size;
        }
    }
    // stb_image takes the length as an int.
    if (bestArea == 0 || bestSize > static_cast<uint32_t>(INT32_MAX))
        return false;
    int w = 0, h = 0, n = 0;
    // PNG entries decode directly; stb_image reads them from memory.
    uint8_t* pixels = stbi_load_from_memory(&data[bestOffset], static_cast<int>(bestSize), &w, &h, &n, 4);
    if (!pixels)
        return false;
    out.width = w;
    out.height = h;
    out.rgba.assign(pixels, pixels + size_t(w) * h * 4);
    stbi_image_free(pixels);
    return true;
}
