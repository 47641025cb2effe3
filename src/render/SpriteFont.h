#pragma once
// A baked bitmap font (tools/fontbake): glyph metrics and one alpha atlas.
//
// File layout, little-endian:
//   "VHFONT1\0"                      8 bytes
//   u32 line spacing, u32 default char, u32 glyph count, u32 atlas width, u32 atlas height
//   glyph records: u32 code point, i32 x, y, width, height, i32 offset x, offset y, i32 advance
//   atlas: width x height coverage bytes, top row first
#include "core/Math.h"
#include <cstdint>
#include <string>
#include <unordered_map>

class GraphicsDevice;
class SpriteBatch;

class SpriteFont {
public:
    struct Glyph {
        int32_t x = 0, y = 0, width = 0, height = 0; // atlas pixels
        int32_t offsetX = 0, offsetY = 0;            // from the pen, y down from the line top
        int32_t advance = 0;
    };

    // Reads the file and uploads its atlas (device may be null: metrics only).
    // False with one line naming the file on a missing, truncated or absurd file.
    bool Load(GraphicsDevice* device, const std::string& path);

    // Size in pixels at scale 1; lines split at '\n'.
    Vec2 MeasureString(const std::wstring& text) const;
    void DrawString(SpriteBatch& batch, const std::wstring& text, Vec2 position, Vec4 colour, float rotation,
                    Vec2 origin, Vec2 scale) const;

    const Glyph* FindGlyph(uint32_t codePoint) const;
    float LineSpacing() const { return static_cast<float>(m_lineSpacing); }
    uint32_t Atlas() const { return m_atlas; }

private:
    std::unordered_map<uint32_t, Glyph> m_glyphs;
    uint32_t m_defaultChar = '?';
    int32_t m_lineSpacing = 0;
    uint32_t m_atlas = 0;
    float m_atlasWidth = 0, m_atlasHeight = 0;
};
