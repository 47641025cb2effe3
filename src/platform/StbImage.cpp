// The one translation unit that compiles stb_image; everything else includes
// the header alone. Decoding is thread-safe, so loader threads may call it.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_FAILURE_USERMSG
#include <stb_image.h>
