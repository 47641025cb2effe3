/*
 * Draws in floating point on canvases, shapes coverage with masks, and turns the result into PNG
 * bytes. A canvas stores colour already multiplied by alpha: the constructor and Over take
 * straight colours and multiply them in, while Get and ToRgba8 divide the alpha out again. Masks
 * are blurred, shifted and combined value by value, then limit a canvas through MultiplyAlpha;
 * masks used together must match in size. For output, SavePng calls EncodePng, which passes the
 * bytes of ToRgba8 to stb, and stb calls back into zlib here.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <zlib.h>

// stb writes the PNG; zlib does the deflating, several times faster than stb's own.
static unsigned char* DeflateWithZlib(unsigned char* data, int length, int* outLength, int quality)
{
    // compressBound gives the worst case, so the output cannot run out of room. The buffer comes
    // from malloc because stb releases it with free.
    uLongf size = compressBound(uLong(length));
    auto* out = static_cast<unsigned char*>(std::malloc(size));
    if (!out || compress2(out, &size, data, uLong(length), std::min(quality, 9)) != Z_OK)
    {
        // Returning null makes stb give up on the image, so EncodePng returns no bytes and SavePng
        // returns false.
        std::free(out);
        return nullptr;
    }
    *outLength = int(size);
    return out;
}

// These must stand before the include, as stb reads them while its implementation is compiled.
#define STBIW_ZLIB_COMPRESS DeflateWithZlib
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

// Takes 0xRRGGBB and gives a straight colour: 0xFF8000 becomes about 1, 0.502, 0.
Rgba Hex(uint32_t rgb, float alpha)
{
    return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, alpha};
}


Mask::Mask(int width, int height, float fill) : w(width), h(height), v(size_t(width) * height, fill) {}

// Outside positions read the nearest edge pixel. The mask must have at least one pixel, or the
// clamp has no valid range.
float Mask::get(int x, int y) const
{
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(y, 0, h - 1);
    return v[size_t(y) * w + x];
}

float Mask::sample(float x, float y) const
{
    // Pixel centres lie at halves: x 2.5 reads column 2 exactly, and x 3 mixes columns 2 and 3
    // equally. Rounding down with floor keeps the fractions between 0 and 1 left of zero too.
    x -= 0.5f; y -= 0.5f;
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    float fx = x - x0, fy = y - y0;
    float a = get(x0, y0) + (get(x0 + 1, y0) - get(x0, y0)) * fx;
    float b = get(x0, y0 + 1) + (get(x0 + 1, y0 + 1) - get(x0, y0 + 1)) * fx;
    return a + (b - a) * fy;
}

// One running-sum box pass along rows (horizontal) or columns.
static void BoxPass(const std::vector<float>& src, std::vector<float>& dst, int w, int h, int r, bool horizontal)
{
    int n = horizontal ? w : h, lines = horizontal ? h : w;
    size_t step = horizontal ? 1 : size_t(w), lineStep = horizontal ? size_t(w) : 1;
    float inv = 1.0f / float(2 * r + 1);
    for (int l = 0; l < lines; ++l)
    {
        const float* s = src.data() + l * lineStep;
        float* d = dst.data() + l * lineStep;
        auto at = [&](int i) { return s[size_t(std::clamp(i, 0, n - 1)) * step]; };
        // The sum covers 2r + 1 values and slides along: with r 1, going from i 0 to 1 adds value
        // 2 and drops value -1, so the cost per pixel does not grow with r. src and dst must
        // differ, because values already passed are still read.
        float sum = 0.0f;
        for (int i = -r; i <= r; ++i) sum += at(i);
        for (int i = 0; i < n; ++i)
        {
            d[size_t(i) * step] = sum * inv;
            sum += at(i + r + 1) - at(i - r);
        }
    }
}

Mask Mask::Blurred(float radius) const
{
    if (radius <= 0.0f) return *this;
    // Three box passes come close to a Gaussian blur. A radius of 12 gives r 7; small radii still
    // get 1.
    int r = std::max(1, int(std::lround(radius / 1.7f)));
    // Only the covered part and a margin the three passes can reach need blurring.
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (v[size_t(y) * w + x] > 0.0f) { x0 = std::min(x0, x); x1 = std::max(x1, x); y0 = std::min(y0, y); y1 = std::max(y1, y); }
    if (x1 < 0) return *this;
    // Each pass spreads coverage by r, so three reach 3r pixels; with r 7 the margin is 23.
    int reach = 3 * r + 2;
    x0 = std::max(0, x0 - reach); y0 = std::max(0, y0 - reach);
    x1 = std::min(w - 1, x1 + reach); y1 = std::min(h - 1, y1 + reach);
    int sw = x1 - x0 + 1, sh = y1 - y0 + 1;
    std::vector<float> sub(size_t(sw) * sh), tmp(sub.size());
    for (int y = 0; y < sh; ++y)
        std::copy_n(v.begin() + ptrdiff_t(size_t(y + y0) * w + x0), sw, sub.begin() + ptrdiff_t(size_t(y) * sw));
    for (int pass = 0; pass < 3; ++pass)
    {
        // Rows go into tmp and columns back into sub, so the result of each pass is in sub.
        BoxPass(sub, tmp, sw, sh, r, true);
        BoxPass(tmp, sub, sw, sh, r, false);
    }
    Mask out(w, h);
    for (int y = 0; y < sh; ++y)
        std::copy_n(sub.begin() + ptrdiff_t(size_t(y) * sw), sw, out.v.begin() + ptrdiff_t(size_t(y + y0) * w + x0));
    return out;
}

// Positive values move the mask right and down; what passes the border is lost.
Mask Mask::Shifted(int dx, int dy) const
{
    Mask out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            int sx = x - dx, sy = y - dy;
            if (sx >= 0 && sy >= 0 && sx < w && sy < h) out.at(x, y) = v[size_t(sy) * w + sx];
        }
    return out;
}

Mask Mask::Dilated(float radius) const
{
    Mask out = Blurred(radius);
    // A blurred value of a third or more becomes full coverage, which pushes the shape outwards
    // and leaves a short soft edge: 0.2 becomes 0.6.
    for (float& f : out.v) f = Clamp01(f * 3.0f);
    return out;
}

Mask& Mask::Unite(const Mask& o)
{
    for (size_t i = 0; i < v.size(); ++i) v[i] = std::max(v[i], o.v[i]);
    return *this;
}

Mask& Mask::Subtract(const Mask& o)
{
    // Limits coverage to what o leaves free: 0.8 less 0.5 gives 0.5, not 0.3.
    for (size_t i = 0; i < v.size(); ++i) v[i] = std::min(v[i], 1.0f - o.v[i]);
    return *this;
}

Mask& Mask::Intersect(const Mask& o)
{
    for (size_t i = 0; i < v.size(); ++i) v[i] *= o.v[i];
    return *this;
}

Mask& Mask::Multiply(float k)
{
    for (float& f : v) f *= k;
    return *this;
}

Canvas::Canvas(int width, int height, Rgba fill) : m_w(width), m_h(height)
{
    Rgba p{fill.r * fill.a, fill.g * fill.a, fill.b * fill.a, fill.a};
    m_px.assign(size_t(width) * height, p);
}

// No bounds check here or in Over: the caller keeps x and y inside the canvas.
Rgba Canvas::Get(int x, int y) const
{
    const Rgba& p = m_px[size_t(y) * m_w + x];
    if (p.a <= 0.0f) return {};
    return {p.r / p.a, p.g / p.a, p.b / p.a, p.a};
}

// c is a straight colour. White at half alpha over opaque black gives a colour of 0.5, with alpha
// 0.5 + 1 * 0.5 = 1.
void Canvas::Over(int x, int y, Rgba c, float coverage)
{
    float a = Clamp01(c.a * coverage);
    if (a <= 0.0f) return;
    Rgba& p = m_px[size_t(y) * m_w + x];
    float k = 1.0f - a;
    p.r = Clamp01(c.r) * a + p.r * k;
    p.g = Clamp01(c.g) * a + p.g * k;
    p.b = Clamp01(c.b) * a + p.b * k;
    p.a = a + p.a * k;
}

// Replaces pixels, alpha included, so transparent source pixels erase what was there. Parts
// outside are clipped.
void Canvas::Blit(const Canvas& src, int dx, int dy)
{
    for (int y = 0; y < src.m_h; ++y)
        for (int x = 0; x < src.m_w; ++x)
        {
            int tx = x + dx, ty = y + dy;
            if (tx < 0 || ty < 0 || tx >= m_w || ty >= m_h) continue;
            m_px[size_t(ty) * m_w + tx] = src.m_px[size_t(y) * src.m_w + x];
        }
}

void Canvas::DrawOver(const Canvas& src, int dx, int dy, float opacity)
{
    for (int y = 0; y < src.m_h; ++y)
        for (int x = 0; x < src.m_w; ++x)
        {
            int tx = x + dx, ty = y + dy;
            if (tx < 0 || ty < 0 || tx >= m_w || ty >= m_h) continue;
            const Rgba& s = src.m_px[size_t(y) * src.m_w + x];
            float a = s.a * opacity;
            if (a <= 0.0f) continue;
            Rgba& p = m_px[size_t(ty) * m_w + tx];
            float k = 1.0f - a;
            // The source colour already contains its alpha, so it is scaled by opacity alone;
            // using a would apply the alpha twice.
            p.r = s.r * opacity + p.r * k;
            p.g = s.g * opacity + p.g * k;
            p.b = s.b * opacity + p.b * k;
            p.a = a + p.a * k;
        }
}

Mask Canvas::Alpha() const
{
    Mask m(m_w, m_h);
    for (size_t i = 0; i < m_px.size(); ++i) m.v[i] = m_px[i].a;
    return m;
}

void Canvas::MultiplyAlpha(const Mask& m)
{
    for (size_t i = 0; i < m_px.size(); ++i)
    {
        float k = Clamp01(m.v[i]);
        // Colour is scaled along with alpha to keep the pixel premultiplied.
        m_px[i] = {m_px[i].r * k, m_px[i].g * k, m_px[i].b * k, m_px[i].a * k};
    }
}

std::vector<uint8_t> Canvas::ToRgba8() const
{
    // Transparent pixels take the colour of their nearest visible neighbours, so that
    // bilinear filtering and mip levels of straight-alpha images never show dark fringes.
    std::vector<Rgba> bleed;
    size_t hidden = 0;
    // Counts pixels whose alpha rounds to 0 in eight bits. With none hidden, or all of them, there
    // is nothing to spread.
    for (const Rgba& p : m_px) hidden += p.a < 0.5f / 255.0f;
    if (hidden > 0 && hidden < m_px.size())
    {
        // Worked at a quarter of the size: only the hue matters, not the detail.
        const int f = 4;
        // Rounds up, so a width of 10 gets 3 cells and the last columns have one too.
        int sw = (m_w + f - 1) / f, sh = (m_h + f - 1) / f;
        Mask ch[4] = {Mask(sw, sh), Mask(sw, sh), Mask(sw, sh), Mask(sw, sh)};
        for (int y = 0; y < m_h; ++y)
            for (int x = 0; x < m_w; ++x)
            {
                const Rgba& p = m_px[size_t(y) * m_w + x];
                size_t i = size_t(y / f) * sw + x / f;
                // Premultiplied sums weigh each colour by its alpha, so faint pixels hardly affect
                // the hue.
                ch[0].v[i] += p.r; ch[1].v[i] += p.g; ch[2].v[i] += p.b; ch[3].v[i] += p.a;
            }
        std::vector<Rgba> small(size_t(sw) * sh);
        // The narrow blur goes first so that near colours win; the wide one fills only cells still
        // empty. Dividing by the blurred alpha undoes the fading, and the alpha of 1 merely marks
        // a cell as filled.
        for (float radius : {2.0f, 12.0f})
        {
            Mask b[4] = {ch[0].Blurred(radius), ch[1].Blurred(radius), ch[2].Blurred(radius), ch[3].Blurred(radius)};
            for (size_t i = 0; i < small.size(); ++i)
                if (small[i].a <= 0.0f && b[3].v[i] > 1e-6f)
                    small[i] = {b[0].v[i] / b[3].v[i], b[1].v[i] / b[3].v[i], b[2].v[i] / b[3].v[i], 1.0f};
        }
        bleed.resize(m_px.size());
        for (int y = 0; y < m_h; ++y)
            for (int x = 0; x < m_w; ++x) bleed[size_t(y) * m_w + x] = small[size_t(y / f) * sw + x / f];
    }
    std::vector<uint8_t> out(m_px.size() * 4);
    auto q = [](float f) { return uint8_t(std::lround(Clamp01(f) * 255.0f)); };
    for (size_t i = 0; i < m_px.size(); ++i)
    {
        const Rgba& p = m_px[i];
        Rgba c = p.a >= 0.5f / 255.0f ? Rgba{p.r / p.a, p.g / p.a, p.b / p.a, p.a} : (bleed.empty() ? Rgba{} : WithAlpha(bleed[i], 0.0f));
        out[i * 4 + 0] = q(c.r);
        out[i * 4 + 1] = q(c.g);
        out[i * 4 + 2] = q(c.b);
        // Alpha comes from the pixel itself, so a hidden pixel keeps 0 whatever colour it
        // borrowed.
        out[i * 4 + 3] = q(p.a);
    }
    return out;
}

// zlib level 6: its usual balance of size and speed. Set once, before main.
static const bool kPngLevelSet = (stbi_write_png_compression_level = 6, true);

static void AppendBytes(void* context, void* data, int size)
{
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    auto* bytes = static_cast<uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

std::vector<uint8_t> Canvas::EncodePng() const
{

    std::vector<uint8_t> rgba = ToRgba8(), png;
    // The data may arrive in several pieces, which AppendBytes joins. A failure shows as an empty
    // result.
    stbi_write_png_to_func(AppendBytes, &png, m_w, m_h, 4, rgba.data(), m_w * 4);
    return png;
}

bool Canvas::SavePng(const char* path) const
{
    std::vector<uint8_t> png = EncodePng();
    if (png.empty()) return false;
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // Buffered bytes may reach the disk only on closing, so a full disk can show up here. fclose
    // stands first so that it runs even after a failed write.
    ok = (std::fclose(f) == 0) && ok;
    return ok;
}
