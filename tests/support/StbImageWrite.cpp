// The test programs' one copy of the PNG writer (screenshots for a person to look at).
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
