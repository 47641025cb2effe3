/*
 * Reads a baked font, a glyph table followed by one coverage byte per atlas pixel, and lays text
 * out with it. Load checks sizes and glyph rectangles before it uploads the atlas. MeasureString
 * and DrawString then walk the text with the same lookup and advances; a character missing from
 * the table takes the default glyph, or no room if that is missing too.
 */
#include "render/SpriteFont.h"
#include "platform/GraphicsDevice.h"
#include "render/SpriteBatch.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

namespace {
// Builds the value lowest byte first, whatever the machine's byte order; a short read leaves `v`
// untouched.
bool ReadU32(std::ifstream& in, uint32_t& v) {
    unsigned char b[4];
    if (!in.read(reinterpret_cast<char*>(b), 4))
        return false;
    v = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
    return true;
}
} // namespace

bool SpriteFont::Load(GraphicsDevice* device, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::printf("cannot load font! %s\n", path.c_str());
        return false;
    }
    char magic[8] = {};
    uint32_t spacing = 0, defaultChar = 0, count = 0, w = 0, h = 0;
    in.read(magic, 8);
    // Eight bytes are compared, so the literal's terminating zero must be in the file as well.
    if (!in || std::memcmp(magic, "VHFONT1", 8) != 0 || !ReadU32(in, spacing) || !ReadU32(in, defaultChar) ||
        !ReadU32(in, count) || !ReadU32(in, w) || !ReadU32(in, h)) {
        std::printf("font %s: not a baked font (header)\n", path.c_str());
        return false;
    }
    if (count > 65536 || w == 0 || h == 0 || w > 8192 || h > 8192 || spacing > 4096) {
        std::printf("font %s: absurd sizes in the header\n", path.c_str());
        return false;
    }
    // The glyph table and the atlas the header promises must be in the file
    // before anything is allocated for them.
    std::streamoff here = in.tellg();
    in.seekg(0, std::ios::end);
    uint64_t rest = static_cast<uint64_t>(in.tellg() - here);
    in.seekg(here);
    // A glyph takes 32 bytes (eight 32-bit values) and a pixel one: 100 glyphs and a 256 x 256
    // atlas need 3200 + 65536 = 68736 bytes.
    if (rest < uint64_t(count) * 32 + uint64_t(w) * h) {
        std::printf("font %s: truncated (the header promises more than the file holds)\n", path.c_str());
        return false;
    }
    m_glyphs.clear();
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t f[8];
        for (uint32_t& v : f)
            if (!ReadU32(in, v)) {
                std::printf("font %s: truncated glyph table\n", path.c_str());
                return false;
            }
        Glyph g{static_cast<int32_t>(f[1]), static_cast<int32_t>(f[2]), static_cast<int32_t>(f[3]),
                static_cast<int32_t>(f[4]), static_cast<int32_t>(f[5]), static_cast<int32_t>(f[6]),
                static_cast<int32_t>(f[7])};
        // Sums are widened to 64 bits because values straight from the file could overflow an
        // int32_t. Touching the edge is allowed: x 250 with width 6 fits an atlas 256 wide.
        if (g.x < 0 || g.y < 0 || g.width < 0 || g.height < 0 || int64_t(g.x) + g.width > int64_t(w) ||
            int64_t(g.y) + g.height > int64_t(h)) {
            std::printf("font %s: glyph %u outside the atlas\n", path.c_str(), f[0]);
            return false;
        }
        m_glyphs[f[0]] = g;
    }
    std::vector<uint8_t> coverage(static_cast<size_t>(w) * h);
    if (!in.read(reinterpret_cast<char*>(coverage.data()), static_cast<std::streamsize>(coverage.size()))) {
        std::printf("font %s: truncated atlas\n", path.c_str());
        return false;
    }
    m_lineSpacing = static_cast<int32_t>(spacing);
    m_defaultChar = defaultChar;
    m_atlasWidth = static_cast<float>(w);
    m_atlasHeight = static_cast<float>(h);
    // Without a device the glyphs and spacing are still loaded, so MeasureString works.
    if (device) {
        std::vector<uint8_t> rgba(coverage.size() * 4);
        for (size_t i = 0; i < coverage.size(); ++i) {
            rgba[i * 4 + 0] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = 255;
            rgba[i * 4 + 3] = coverage[i];
        }
        m_atlas = device->CreateTexture(w, h, TextureFormat::RGBA8, rgba.data());
    }
    return true;
}

const SpriteFont::Glyph* SpriteFont::FindGlyph(uint32_t codePoint) const {
    auto it = m_glyphs.find(codePoint);
    if (it == m_glyphs.end())
        it = m_glyphs.find(m_defaultChar);
    return it == m_glyphs.end() ? nullptr : &it->second;
}

Vec2 SpriteFont::MeasureString(const std::wstring& text) const {
    float width = 0, line = 0;
    // A trailing newline counts as a further line: one letter and a newline at spacing 20 measure
    // 40 high.
    int lines = text.empty() ? 0 : 1;
    for (wchar_t ch : text) {
        if (ch == L'\n') {
            ++lines;
            line = 0;
            continue;
        }
        if (const Glyph* g = FindGlyph(static_cast<uint32_t>(ch)))
            line += static_cast<float>(g->advance);
        width = std::max(width, line);
    }
    return {width, static_cast<float>(lines * m_lineSpacing)};
}

void SpriteFont::DrawString(SpriteBatch& batch, const std::wstring& text, Vec2 position, Vec4 colour,
                            float rotation, Vec2 origin, Vec2 scale) const {
    // The pen goes into each glyph's origin with its sign reversed, while `position` stays the
    // same, so the whole text turns and scales around one point. With origin 0, penX 30 and
    // offsetX 2, glyphOrigin.x is -32 and the glyph starts 32 unscaled pixels along the line.
    float penX = 0, penY = 0;
    for (wchar_t ch : text) {
        if (ch == L'\n') {
            penX = 0;
            penY += static_cast<float>(m_lineSpacing);
            continue;
        }
        const Glyph* g = FindGlyph(static_cast<uint32_t>(ch));
        if (!g)
            continue;
        // A glyph without area draws nothing but still advances the pen.
        if (g->width > 0 && g->height > 0) {
            PixelRect source{static_cast<float>(g->x), static_cast<float>(g->y), static_cast<float>(g->width),
                             static_cast<float>(g->height)};
            // The glyph's own origin is the text origin moved into the glyph's frame.
            Vec2 glyphOrigin{origin.x - penX - static_cast<float>(g->offsetX),
                             origin.y - penY - static_cast<float>(g->offsetY)};
            batch.Draw(m_atlas, m_atlasWidth, m_atlasHeight, source, position, colour, rotation, glyphOrigin, scale);
        }
        penX += static_cast<float>(g->advance);
    }
}
