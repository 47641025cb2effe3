#pragma once
// Raster surfaces for the image generator: a colour canvas and a coverage mask.
#include <cstddef>
#include <cstdint>
#include <vector>

// A colour with straight (non-premultiplied) alpha, components in 0..1, sRGB-encoded.
struct Rgba
{
    float r = 0, g = 0, b = 0, a = 0;
};

Rgba Hex(uint32_t rgb, float alpha = 1.0f);
inline Rgba Mix(Rgba a, Rgba b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
inline Rgba Scale(Rgba c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; } // keeps alpha
inline Rgba WithAlpha(Rgba c, float a) { return {c.r, c.g, c.b, a}; }
inline float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
inline float Smooth(float e0, float e1, float x)
{
    float t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}

// Single-channel coverage (0..1) of the same size as the canvas it is painted into.
struct Mask
{
    int w = 0, h = 0;
    std::vector<float> v;

    Mask() = default;
    Mask(int width, int height, float fill = 0.0f);
    float& at(int x, int y) { return v[size_t(y) * w + x]; }
    float get(int x, int y) const; // clamped to the edge
    float sample(float x, float y) const; // bilinear, clamped

    // Coverage of a signed distance field (negative inside) with one pixel of anti-aliasing.
    template <class Sdf> static Mask FromSdf(int width, int height, Sdf sdf, float soft = 1.0f)
    {
        Mask m(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                m.v[size_t(y) * width + x] = Clamp01(0.5f - sdf(x + 0.5f, y + 0.5f) / soft);
        return m;
    }
    Mask Blurred(float radius) const; // three box passes, close to a Gaussian
    Mask Shifted(int dx, int dy) const;
    Mask Dilated(float radius) const; // soft grow: blur then sharpen
    Mask& Unite(const Mask& o);
    Mask& Subtract(const Mask& o);
    Mask& Intersect(const Mask& o);
    Mask& Multiply(float k);
};

// Colour surface; pixels are stored premultiplied so that "over" stays exact.
class Canvas
{
public:
    Canvas() = default;
    Canvas(int width, int height, Rgba fill = {});
    int Width() const { return m_w; }
    int Height() const { return m_h; }

    Rgba Get(int x, int y) const; // straight alpha
    void Over(int x, int y, Rgba c, float coverage = 1.0f);
    void Blit(const Canvas& src, int dx, int dy); // copies pixels as they are
    void DrawOver(const Canvas& src, int dx, int dy, float opacity = 1.0f); // composites src over this

    // Paints colorAt(x, y) (straight alpha) over the canvas wherever the mask covers.
    template <class F> void Paint(const Mask& m, F colorAt)
    {
        for (int y = 0; y < m_h; ++y)
            for (int x = 0; x < m_w; ++x)
            {
                float k = m.v[size_t(y) * m_w + x];
                if (k > 0.0f) Over(x, y, colorAt(float(x) + 0.5f, float(y) + 0.5f), k);
            }
    }
    template <class F> void PaintAll(F colorAt)
    {
        for (int y = 0; y < m_h; ++y)
            for (int x = 0; x < m_w; ++x) Over(x, y, colorAt(float(x) + 0.5f, float(y) + 0.5f), 1.0f);
    }
    // Multiplies the colour (not alpha) by f(x, y) where the mask covers: used for shading.
    template <class F> void Modulate(const Mask* m, F factor)
    {
        for (int y = 0; y < m_h; ++y)
            for (int x = 0; x < m_w; ++x)
            {
                float k = m ? m->v[size_t(y) * m_w + x] : 1.0f;
                if (k <= 0.0f) continue;
                float f = 1.0f + (factor(float(x) + 0.5f, float(y) + 0.5f) - 1.0f) * k;
                Rgba& p = m_px[size_t(y) * m_w + x];
                p.r = Clamp01(p.r * f); p.g = Clamp01(p.g * f); p.b = Clamp01(p.b * f);
                if (p.r > p.a) p.r = p.a;
                if (p.g > p.a) p.g = p.a;
                if (p.b > p.a) p.b = p.a;
            }
    }
    Mask Alpha() const;
    void MultiplyAlpha(const Mask& m);

    std::vector<uint8_t> ToRgba8() const; // straight alpha, for PNG
    std::vector<uint8_t> EncodePng() const;
    bool SavePng(const char* path) const;

private:
    int m_w = 0, m_h = 0;
    std::vector<Rgba> m_px; // premultiplied
};
