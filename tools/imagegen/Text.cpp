/*
 * Turns UTF-8 text into coverage values in a Mask by way of FreeType. Text is split into lines,
 * each line is decoded to code points, and one glyph walk serves both measuring and drawing, so
 * alignment uses the same widths that get painted. The walk works through the shared face objects,
 * whose pixel size and glyph slot are overwritten as it goes, so one renderer must not be used
 * from two threads at once. Ok() should be checked after construction, because a font that did not
 * open measures as zero and draws nothing.
 */
#include "Text.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace
{
// Indexed by the numeric value of Face, so the order here must follow the enum. A new enumerator
// without a path would leave a null entry.
const char* kFontFiles[int(Face::Count)] = {
    "/usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf",
    "/usr/share/fonts/truetype/open-sans/OpenSans-Semibold.ttf",
    "/usr/share/fonts/truetype/open-sans/OpenSans-Bold.ttf",
    "/usr/share/fonts/truetype/open-sans/OpenSans-ExtraBold.ttf",
    "/usr/share/fonts/truetype/open-sans/OpenSans-Light.ttf",
    "/usr/share/fonts/truetype/open-sans/OpenSans-CondBold.ttf",
    "/usr/share/fonts/opentype/dancingscript/DancingScript-Regular.otf",
    "/usr/share/fonts/opentype/dancingscript/DancingScript-Bold.otf",
};

// A stray continuation byte, or a sequence cut off by the end of the string, is skipped one byte
// at a time.
std::vector<uint32_t> DecodeUtf8(const std::string& s)
{
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();)
    {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + size_t(extra) >= s.size()) { ++i; continue; }
        // The mask keeps the payload bits of the lead byte. For E2 82 AC, extra is 2 and the mask
        // 0x0F, giving 2, then 130, then 0x20AC.
        uint32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
        for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

// Empty text still yields one empty line, and a trailing '\n' adds another, which counts towards
// the block height in DrawCentered.
std::vector<std::string> SplitLines(const std::string& s)
{
    std::vector<std::string> lines(1);
    for (char c : s)
        if (c == '\n') lines.emplace_back();
        else lines.back() += c;
    return lines;
}
}

struct TextRenderer::Impl
{
    FT_Library lib = nullptr;
    FT_Face faces[int(Face::Count)] = {};
    bool ok = false;

    // The size is set on every call because callers share the face at different sizes. It is
    // rounded to whole pixels, with a minimum of 1.
    FT_Face Get(Face f, float px)
    {
        FT_Face face = faces[int(f)];
        if (face) FT_Set_Pixel_Sizes(face, 0, FT_UInt(std::max(1.0f, std::round(px))));
        return face;
    }

    // Walks the glyphs of one line; visit(glyph slot, pen x) for each.
    template <class F> float Walk(const std::string& line, Face f, float px, float tracking, F visit)
    {
        FT_Face face = Get(f, px);
        if (!face) return 0.0f;
        float pen = 0.0f;
        FT_UInt prev = 0;
        for (uint32_t cp : DecodeUtf8(line))
        {
            FT_UInt index = FT_Get_Char_Index(face, cp);
            // Glyph index 0 means the font lacks the character, so no kerning is applied on either
            // side of it.
            if (prev && index && FT_HAS_KERNING(face))
            {
                FT_Vector k;
                FT_Get_Kerning(face, prev, index, FT_KERNING_DEFAULT, &k);
                // FreeType gives kerning and advances in 64ths of a pixel.
                pen += float(k.x) / 64.0f;
            }
            if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) != 0) continue;
            // The visitor must finish with the slot before returning, since the next load
            // overwrites it.
            visit(face->glyph, pen);
            pen += float(face->glyph->advance.x) / 64.0f + tracking;
            prev = index;
        }
        // Tracking belongs between letters, so the last one is taken off: three advances of 10
        // with tracking 2 reach 36 and return 34.
        return pen - (pen > 0.0f ? tracking : 0.0f);
    }
};

TextRenderer::TextRenderer() : m_impl(std::make_unique<Impl>())
{
    if (FT_Init_FreeType(&m_impl->lib) != 0) { std::printf("imagegen: cannot start FreeType\n"); return; }
    m_impl->ok = true;
    for (int i = 0; i < int(Face::Count); ++i)
        if (FT_New_Face(m_impl->lib, kFontFiles[i], 0, &m_impl->faces[i]) != 0)
        {
            std::printf("imagegen: cannot open font %s\n", kFontFiles[i]);
            m_impl->faces[i] = nullptr;
            // The loop carries on after a failure so that every font that cannot be opened is
            // reported in one run.
            m_impl->ok = false;
        }
}

TextRenderer::~TextRenderer()
{
    // Faces go before the library, which would otherwise destroy them itself and leave these
    // pointers dangling.
    for (FT_Face f : m_impl->faces)
        if (f) FT_Done_Face(f);
    if (m_impl->lib) FT_Done_FreeType(m_impl->lib);
}

bool TextRenderer::Ok() const { return m_impl->ok; }

float TextRenderer::Measure(const std::string& text, Face face, float px, float tracking)
{
    float widest = 0.0f;
    for (const std::string& line : SplitLines(text))
        widest = std::max(widest, m_impl->Walk(line, face, px, tracking, [](FT_GlyphSlot, float) {}));
    return widest;
}

float TextRenderer::Fit(const std::string& text, Face face, float maxPx, float maxWidth, float tracking)
{
    float w = Measure(text, face, maxPx, tracking * 1.0f);
    if (w <= maxWidth || w <= 0.0f) return maxPx;
    // Scales the size by the ratio of widths and rounds down: 40 px measuring 500 wide against a
    // limit of 300 gives 24.
    return std::floor(maxPx * maxWidth / w);
}

void TextRenderer::Draw(Mask& into, const std::string& text, Face face, float px, float x, float y, Align align,
                        float tracking, float lineGap)
{
    float baseline = y;
    for (const std::string& line : SplitLines(text))
    {
        // Each line is measured separately, so centred and right-aligned lines each line up on x.
        float width = Measure(line, face, px, tracking);
        float left = align == Align::Left ? x : align == Align::Center ? x - width * 0.5f : x - width;
        // Sub-pixel placement: round the origin, the glyph bitmaps are hinted lightly anyway.
        m_impl->Walk(line, face, px, tracking, [&](FT_GlyphSlot g, float pen) {
            if (FT_Render_Glyph(g, FT_RENDER_MODE_NORMAL) != 0) return;
            const FT_Bitmap& bm = g->bitmap;
            int ox = int(std::lround(left + pen)) + g->bitmap_left;
            // bitmap_top counts upwards from the baseline while mask rows grow downwards, hence
            // the subtraction.
            int oy = int(std::lround(baseline)) - g->bitmap_top;
            for (unsigned r = 0; r < bm.rows; ++r)
                for (unsigned c = 0; c < bm.width; ++c)
                {
                    int tx = ox + int(c), ty = oy + int(r);
                    if (tx < 0 || ty < 0 || tx >= into.w || ty >= into.h) continue;
                    float cov = bm.buffer[r * unsigned(bm.pitch) + c] / 255.0f;
                    float& d = into.at(tx, ty);
                    // Taking the maximum keeps overlapping glyph edges from adding up beyond full
                    // coverage.
                    d = std::max(d, cov);
                }
        });
        baseline += px * lineGap;
    }
}

void TextRenderer::DrawCentered(Mask& into, const std::string& text, Face face, float px, float x, float cy,
                                Align align, float tracking, float lineGap)
{
    int lines = int(SplitLines(text).size());
    // Cap height of these faces is about 0.71 of the pixel size.
    float capHeight = 0.71f * px;
    float block = capHeight + float(lines - 1) * px * lineGap;
    // Moves from the block's top edge down to the first baseline. Two lines at 100 px with gap
    // 1.25 make a block of 196, so the baselines fall at cy - 27 and cy + 98.
    Draw(into, text, face, px, x, cy - block * 0.5f + capHeight, align, tracking, lineGap);
}
