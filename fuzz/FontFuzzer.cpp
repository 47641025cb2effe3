// Baked fonts (.spritefont): header, glyph table and atlas, read without a device.
#include "FuzzSupport.h"
#include "render/SpriteFont.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SpriteFont font;
    if (font.Load(nullptr, WriteFuzzFile("font.spritefont", data, size)))
        font.MeasureString(L"Varnhold\nAa 09?");
    return 0;
}
