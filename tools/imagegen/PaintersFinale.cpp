// Pictures of the menu room, the finale and the ending: the shafts of moonlight and daylight
// that fall through their broken windows.
#include <cmath>

#include "Paint.h"
#include "Painters.h"

// A shaft of light falling from the top edge: bright and narrow where it enters, widening and
// fading as it goes down, with a few brighter streaks and motes of dust. White: the prefab tints it.
void PaintLightShaft(Canvas& c, PaintContext& ctx)
{
    float w = float(c.Width()), h = float(c.Height()), cx = w * 0.5f;
    uint32_t seed = ctx.spec.seed;
    c.PaintAll([&](float x, float y) {
        float t = y / h;
        float half = w * (0.22f + 0.26f * t);
        float across = (x - cx) / half;
        float body = std::exp(-across * across * 2.2f) * Clamp01(1.2f - std::fabs(across));
        // Rays: brighter streaks that run along the shaft, spreading with it.
        float ray = 0.75f + 0.25f * std::sin(across * 9.0f + 1.3f) + 0.15f * GradientNoise(across * 3.0f, t * 1.5f, seed);
        float fall = Smooth(0.0f, 0.08f, t) * std::pow(1.0f - t, 1.4f);
        return Hex(0xffffff, Clamp01(body * ray * fall));
    });
    for (int i = 0; i < 40; ++i)
    {
        float t = Random01(uint32_t(i), seed, 3u), across = (Random01(uint32_t(i), seed, 4u) - 0.5f) * 1.2f;
        float half = w * (0.22f + 0.26f * t);
        Dab(c, cx + across * half, t * h, 1.2f + 1.6f * Random01(uint32_t(i), seed, 5u),
            Hex(0xffffff, 0.5f * (1.0f - t)));
    }
}
