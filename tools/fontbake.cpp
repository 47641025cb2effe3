// Bakes a TrueType/OpenType face into the game's .spritefont format (see
// src/render/SpriteFont.h): printable ASCII and Latin-1, one coverage atlas.
//   fontbake <font file> <pixel size> <output>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
// x and y are the place in the atlas; ox and oy are the bitmap's offset from the pen position at
// the top of the line. The bitmap has one coverage byte per pixel, w to a row without padding.
struct Glyph {
    uint32_t code;
    int32_t x, y, w, h, ox, oy, advance;
    std::vector<unsigned char> bitmap;
};

// Writes the lowest byte first on any machine: 0x01020304 becomes 04 03 02 01.
void PutU32(std::FILE* f, uint32_t v) {
    unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                          static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    std::fwrite(b, 1, 4, f);
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: fontbake <font> <pixel size> <output>\n");
        return 1;
    }
    int size = std::atoi(argv[2]);
    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) || FT_New_Face(library, argv[1], 0, &face)) {
        std::fprintf(stderr, "fontbake: cannot open %s\n", argv[1]);
        return 1;
    }
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
    // FreeType gives these in 64ths of a pixel; the shift drops the fraction, so 1250 becomes 19.
    int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
    int lineSpacing = static_cast<int>(face->size->metrics.height >> 6);

    std::vector<Glyph> glyphs;
    for (uint32_t code = 32; code <= 255; ++code) {
        // 127 to 159 are control codes with nothing to draw, which leaves at most 191 glyphs.
        if (code >= 127 && code < 160)
            continue;
        if (FT_Load_Char(face, code, FT_LOAD_RENDER))
            continue;
        FT_GlyphSlot slot = face->glyph;
        // bitmap_top counts up from the baseline, oy down from the line's top: with an ascender of
        // 19 and a top of 14, oy is 5.
        Glyph g{code, 0, 0, static_cast<int32_t>(slot->bitmap.width), static_cast<int32_t>(slot->bitmap.rows),
                slot->bitmap_left, ascender - slot->bitmap_top, static_cast<int32_t>(slot->advance.x >> 6), {}};
        // FreeType's rows are pitch bytes apart, which can exceed the width, so the copy goes
        // pixel by pixel and drops the padding.
        for (int r = 0; r < g.h; ++r)
            for (int c = 0; c < g.w; ++c)
                g.bitmap.push_back(slot->bitmap.buffer[r * slot->bitmap.pitch + c]);
        glyphs.push_back(std::move(g));
    }

    // Shelf packing into a fixed-width atlas with a one-pixel gutter.
    const int width = size > 48 ? 1024 : 512;
    int x = 1, y = 1, shelf = 0;
    for (Glyph& g : glyphs) {
        // The extra 1 keeps the gutter at the right edge: in a 512 atlas a glyph 20 wide still
        // fits at x 491, but at 492 it starts a new shelf.
        if (x + g.w + 1 > width) {
            x = 1;
            y += shelf + 1;
            shelf = 0;
        }
        g.x = x;
        g.y = y;
        x += g.w + 1;
        shelf = g.h > shelf ? g.h : shelf;
    }
    // Doubles up to a power of two that holds the last shelf and its gutter: 131 rows needed give
    // 256.
    int height = 1;
    while (height < y + shelf + 1)
        height *= 2;
    std::vector<unsigned char> atlas(static_cast<size_t>(width) * height, 0);
    for (const Glyph& g : glyphs)
        for (int r = 0; r < g.h; ++r)
            std::memcpy(&atlas[static_cast<size_t>(g.y + r) * width + g.x], &g.bitmap[static_cast<size_t>(r) * g.w],
                        static_cast<size_t>(g.w));

    std::FILE* out = std::fopen(argv[3], "wb");
    if (!out) {
        std::fprintf(stderr, "fontbake: cannot write %s\n", argv[3]);
        return 1;
    }
    // Seven characters and a zero byte make up the eight.
    std::fwrite("VHFONT1\0", 1, 8, out);
    PutU32(out, static_cast<uint32_t>(lineSpacing));
    PutU32(out, '?');
    PutU32(out, static_cast<uint32_t>(glyphs.size()));
    PutU32(out, static_cast<uint32_t>(width));
    PutU32(out, static_cast<uint32_t>(height));
    // The reader depends on this order of eight values per glyph. Negative offsets are written as
    // their two's complement bits.
    for (const Glyph& g : glyphs) {
        const int32_t fields[8] = {static_cast<int32_t>(g.code), g.x, g.y, g.w, g.h, g.ox, g.oy, g.advance};
        for (int32_t v : fields)
            PutU32(out, static_cast<uint32_t>(v));
    }
    std::fwrite(atlas.data(), 1, atlas.size(), out);
    std::fclose(out);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return 0;
}
