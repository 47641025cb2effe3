// The one translation unit that compiles stb_image_write; its functions stay
// private to this file, so tools that carry their own copy link beside it.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include "platform/ImageFile.h"
#include <stb_image_write.h>

bool WritePngFile(const std::string& path, int width, int height, const uint8_t* rgba) {
    return width > 0 && height > 0 && stbi_write_png(path.c_str(), width, height, 4, rgba, width * 4) != 0;
}
