/*
 * Decodes an image file through stb_image into RGBA8 pixels that the caller owns.
 */
#include "platform/ImageFile.h"
#include <stb_image.h>

bool DecodeImageFile(const std::string& path, DecodedImage& image) {
    int w = 0, h = 0, channels = 0;
    // The final 4 makes stb expand each file to four channels; `channels` only reports what the
    // file had.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!data)
        return false;
    // Guard against absurd headers before trusting the sizes.
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) {
        stbi_image_free(data);
        return false;
    }
    image.width = static_cast<uint32_t>(w);
    image.height = static_cast<uint32_t>(h);
    image.pixels.assign(data, data + static_cast<size_t>(w) * h * 4);
    stbi_image_free(data);
    return true;
}
