/*
 * Builds repeatable noise from integer hashes. Hash feeds Random01, which places the points of
 * Cellular, while Grad mixes its own hash to pick a slope for a lattice corner. GradientNoise and
 * PeriodicNoise blend four such corners, and Fbm, Ridged and TileFbm add up octaves of them,
 * divided by the total weight. Nothing is remembered between calls, so their order does not
 * matter.
 */
#include "Noise.h"

#include <cmath>

uint32_t Hash(uint32_t a, uint32_t b, uint32_t c)
{
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
    h ^= h >> 15; h *= 0x2C1B3C6Du;
    h ^= h >> 12; h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

// Keeps 24 bits because a float holds integers of that size exactly. Both 0 and 1 can come out, so
// scaling by n can give n itself.
float Random01(uint32_t a, uint32_t b, uint32_t c) { return float(Hash(a, b, c) & 0xFFFFFF) / float(0xFFFFFF); }

static float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

// Sixteen unit gradients around the circle; a hash picks one per lattice point (no trig per sample).
static const float kGrad[16][2] = {
    {1.0f, 0.0f}, {0.9239f, 0.3827f}, {0.7071f, 0.7071f}, {0.3827f, 0.9239f}, {0.0f, 1.0f}, {-0.3827f, 0.9239f},
    {-0.7071f, 0.7071f}, {-0.9239f, 0.3827f}, {-1.0f, 0.0f}, {-0.9239f, -0.3827f}, {-0.7071f, -0.7071f},
    {-0.3827f, -0.9239f}, {0.0f, -1.0f}, {0.3827f, -0.9239f}, {0.7071f, -0.7071f}, {0.9239f, -0.3827f}};

static float Grad(int ix, int iy, uint32_t seed, float dx, float dy)
{
    uint32_t h = uint32_t(ix) * 0x8DA6B343u ^ uint32_t(iy) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    const float* g = kGrad[h & 15u];
    return g[0] * dx + g[1] * dy;
}

float GradientNoise(float x, float y, uint32_t seed)
{
    int ix = int(std::floor(x)), iy = int(std::floor(y));
    float fx = x - ix, fy = y - iy;
    float u = Fade(fx), v = Fade(fy);
    float a = Grad(ix, iy, seed, fx, fy), b = Grad(ix + 1, iy, seed, fx - 1, fy);
    float c = Grad(ix, iy + 1, seed, fx, fy - 1), d = Grad(ix + 1, iy + 1, seed, fx - 1, fy - 1);
    float top = a + (b - a) * u, bottom = c + (d - c) * u;
    // With unit gradients the blend peaks near 0.707 at a cell centre; 1.41 stretches that to
    // about 1.
    return (top + (bottom - top) * v) * 1.41f;
}

float Fbm(float x, float y, int octaves, uint32_t seed)
{
    float sum = 0.0f, amp = 0.5f, norm = 0.0f;
    for (int i = 0; i < octaves; ++i)
    {
        sum += GradientNoise(x, y, seed + uint32_t(i) * 101u) * amp;
        norm += amp;
        amp *= 0.5f;
        // Rotate each octave a little so the grid never lines up.
        float nx = x * 1.6f - y * 1.2f, ny = x * 1.2f + y * 1.6f;
        // The step also doubles the frequency, as 1.6² + 1.2² = 4. Both new values are computed
        // before x changes.
        x = nx; y = ny;
    }
    // Needs at least one octave, otherwise this is 0 / 0.
    return sum / norm;
}

float Ridged(float x, float y, int octaves, uint32_t seed)
{
    float sum = 0.0f, amp = 0.5f, norm = 0.0f;
    for (int i = 0; i < octaves; ++i)
    {
        // Folding at zero makes a crest of 1 wherever the noise changes sign.
        float n = 1.0f - std::fabs(GradientNoise(x, y, seed + uint32_t(i) * 131u));
        sum += n * n * amp;
        norm += amp;
        amp *= 0.5f;
        float nx = x * 1.6f - y * 1.2f, ny = x * 1.2f + y * 1.6f;
        x = nx; y = ny;
    }
    return sum / norm;
}

Cells Cellular(float x, float y, uint32_t seed)
{
    int ix = int(std::floor(x)), iy = int(std::floor(y));
    Cells c{9.0f, 9.0f, 0};
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i)
        {
            uint32_t cx = uint32_t(ix + i), cy = uint32_t(iy + j);
            // Points stay within 0.15 to 0.85 of their cell, so neighbours never touch.
            float px = float(ix + i) + 0.15f + 0.7f * Random01(cx, cy, seed);
            float py = float(iy + j) + 0.15f + 0.7f * Random01(cx, cy, seed + 7u);
            float d = std::sqrt((px - x) * (px - x) + (py - y) * (py - y));
            // The former nearest point becomes the second nearest.
            if (d < c.f1) { c.f2 = c.f1; c.f1 = d; c.id = Hash(cx, cy, seed); }
            else if (d < c.f2) c.f2 = d;
        }
    return c;
}

float PeriodicNoise(float x, float y, int period, uint32_t seed)
{
    int ix = int(std::floor(x)), iy = int(std::floor(y));
    float fx = x - ix, fy = y - iy;
    // % keeps the sign in C++: with period 4, -1 gives -1, then 3.
    auto wrap = [&](int i) { return ((i % period) + period) % period; };
    float u = Fade(fx), v = Fade(fy);
    float a = Grad(wrap(ix), wrap(iy), seed, fx, fy), b = Grad(wrap(ix + 1), wrap(iy), seed, fx - 1, fy);
    float c = Grad(wrap(ix), wrap(iy + 1), seed, fx, fy - 1), d = Grad(wrap(ix + 1), wrap(iy + 1), seed, fx - 1, fy - 1);
    float top = a + (b - a) * u, bottom = c + (d - c) * u;
    return (top + (bottom - top) * v) * 1.41f;
}

float TileFbm(float u, float v, int cells, int octaves, uint32_t seed)
{
    float sum = 0.0f, amp = 0.5f, norm = 0.0f;
    int period = cells;
    for (int i = 0; i < octaves; ++i)
    {
        sum += PeriodicNoise(u * period, v * period, period, seed + uint32_t(i) * 97u) * amp;
        norm += amp;
        amp *= 0.5f;
        // Doubling the period along with the frequency keeps each octave closing at u = 1; a
        // rotation as in Fbm would break that.
        period *= 2;
    }
    return sum / norm;
}
