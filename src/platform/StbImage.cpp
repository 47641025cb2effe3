// The one translation unit that compiles stb_image; everything else includes
// the header alone. Decoding is thread-safe, so loader threads may call it.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_FAILURE_USERMSG
// The formats content is made in; stb's other decoders (PSD, HDR, PIC, PNM) are
// left out, and with them what a hostile file could reach.
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_GIF
#define STBI_ONLY_TGA
// Refused before any pixel is allocated (the decoders check the header first).
#define STBI_MAX_DIMENSIONS 16384
#include <stb_image.h>
