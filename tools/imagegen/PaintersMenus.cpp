// Pictures of the menus' own scenes: the backdrop the ending's credits scroll over.
#include <cmath>

#include "Paint.h"
#include "Painters.h"

// The deep shaft under the ruins, seamless in both directions so that the
// sprite's texture coordinates can scroll it for as long as the credits run.
void PaintCreditsBackground(Canvas& c, PaintContext& ctx)
{
    float w = float(c.Width()), h = float(c.Height());
    uint32_t seed = ctx.spec.seed;
    c.PaintAll([&](float x, float y) {
        float u = x / w, v = y / h;
        float rock = TileFbm(u, v, 4, 5, seed) * 0.5f + 0.5f;
        float vein = 1.0f - std::fabs(TileFbm(u, v, 3, 4, seed + 7u));
        Rgba base = Mix(Hex(0x06090c), Hex(0x1a2630), Smooth(0.35f, 0.8f, rock));
        base = Mix(base, Hex(0x2c3c46), Smooth(0.9f, 0.99f, vein) * 0.5f);
        // The shaft's walls close in at the sides; the middle stays open and dark.
        float side = std::fabs(u - 0.5f) * 2.0f;
        return Scale(base, 0.55f + 0.6f * Smooth(0.35f, 1.0f, side));
    });
    // Glowing crystals and motes, wrapped around the edges so the tile stays seamless.
    for (int i = 0; i < 90; ++i)
    {
        float x = Random01(uint32_t(i), seed, 1u) * w, y = Random01(uint32_t(i), seed, 2u) * h;
        bool crystal = i % 6 == 0;
        float r = crystal ? h * (0.006f + 0.01f * Random01(uint32_t(i), seed, 3u)) : h * 0.0025f;
        Rgba glow = crystal ? Hex(0x4fd6c0, 0.55f) : Hex(0xc8e6ff, 0.5f);
        for (float dx : {-w, 0.0f, w})
            for (float dy : {-h, 0.0f, h})
            {
                if (crystal) Dab(c, x + dx, y + dy, r * 5.0f, WithAlpha(glow, 0.18f));
                Dab(c, x + dx, y + dy, r, glow);
            }
    }
}
