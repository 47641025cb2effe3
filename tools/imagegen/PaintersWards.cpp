// The ward that marks a wall only shots see: a faint veil between two carved rune stones.
// Bodies walk through it, so it must read as light, not as stone.
#include <cmath>

#include "Paint.h"
#include "Painters.h"

namespace
{
// A rune stone at (cx, cy): a small slab with a glowing stave cut into it.
void RuneStone(Canvas& c, float cx, float cy, float halfWidth, float halfHeight, uint32_t seed)
{
    Mask slab = Mask::FromSdf(c.Width(), c.Height(), [&](float x, float y) {
        return SdRoundBox(x, y, cx, cy, halfWidth, halfHeight, halfHeight * 0.35f);
    });
    DropShadow(c, slab, 0, 3, 4, Hex(0x000000, 0.55f));
    c.Paint(slab, [&](float x, float y) { return Material(CaveStone(), x, y, 14, seed); });
    Bevel(c, slab, 3, 0.4f, 0.5f);
    float r = halfHeight * 0.62f, stroke = halfWidth * 0.09f;
    Mask stave = Mask::FromSdf(c.Width(), c.Height(), [&](float x, float y) {
        return std::min({SdSegment(x, y, cx, cy - r, cx, cy + r, stroke),
                         SdSegment(x, y, cx, cy - r * 0.2f, cx - r * 0.7f, cy - r, stroke),
                         SdSegment(x, y, cx, cy - r * 0.2f, cx + r * 0.7f, cy - r, stroke)});
    });
    OuterGlow(c, stave, halfWidth * 0.5f, Hex(0x6fe8ff, 0.9f), 1.5f);
    c.Paint(stave, [](float, float) { return Hex(0xe8fdff); });
}
} // namespace

void PaintWardVeil(Canvas& c, PaintContext& ctx)
{
    float w = float(c.Width()), h = float(c.Height()), cx = w * 0.5f;
    uint32_t seed = ctx.spec.seed;
    float stone = h * 0.06f, top = stone * 2.0f, bottom = h - stone * 2.0f;
    // The veil: thin rippling threads of light, brightest at the middle, fading at the sides.
    c.PaintAll([&](float x, float y) {
        float across = (x - cx) / (w * 0.42f);
        float body = Clamp01(1.0f - across * across) * Smooth(top - stone, top + stone, y) *
                     (1.0f - Smooth(bottom - stone, bottom + stone, y));
        float wave = std::sin(x * 0.55f + 3.0f * GradientNoise(x * 0.02f, y * 0.012f, seed));
        float threads = std::pow(0.5f + 0.5f * wave, 6.0f);
        float shimmer = 0.55f + 0.45f * Fbm(x * 0.03f, y * 0.01f, 3, seed + 1u);
        return WithAlpha(Mix(Hex(0x58c8ff), Hex(0xf0fcff), threads), Clamp01(body * (0.16f + 0.5f * threads) * shimmer));
    });
    Mask edges = Mask::FromSdf(c.Width(), c.Height(), [&](float x, float y) {
        float inY = std::max(top - y, y - bottom);
        return std::max(std::fabs(std::fabs(x - cx) - w * 0.36f) - w * 0.02f, inY);
    });
    OuterGlow(c, edges, w * 0.08f, Hex(0x7fdcff, 0.6f), 1.2f);
    c.Paint(edges, [](float, float) { return Hex(0xcdf6ff, 0.7f); });
    RuneStone(c, cx, stone * 1.1f, w * 0.46f, stone, seed + 2u);
    RuneStone(c, cx, h - stone * 1.1f, w * 0.46f, stone, seed + 3u);
}
