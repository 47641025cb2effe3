/*
 * Rasterises distance functions into a float RGBA buffer, one sample per pixel centre. Painting a
 * shape turns the distance into edge coverage and its gradient into a surface normal, shades the
 * colour from that, and composites the result over what is already there. Glows take the same
 * compositing step, so the order of calls is the stacking order. The buffer holds straight alpha,
 * and bleeding belongs last because it reads the finished alpha to decide which pixels to fill.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace skeleton {

Rgb Mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb Scale(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }
Rgb Hex(unsigned v) { return {float((v >> 16) & 255) / 255, float((v >> 8) & 255) / 255, float(v & 255) / 255}; }

namespace {

// Cheap value noise for grain; deterministic so every build paints the same page.
float hashNoise(int x, int y) {
    // Unsigned arithmetic wraps by definition, so negative coordinates and overflow still give
    // repeatable values.
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float(h & 0xFFFF) / 65535.0f - 0.5f;
}

float smoothNoise(float x, float y) {
    // Floor, not truncation, keeps fx and fy in 0..1 for negative coordinates too.
    const int ix = int(std::floor(x)), iy = int(std::floor(y));
    const float fx = x - ix, fy = y - iy;
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float a = hashNoise(ix, iy), b = hashNoise(ix + 1, iy), c = hashNoise(ix, iy + 1), d = hashNoise(ix + 1, iy + 1);
    return a + (b - a) * sx + (c - a) * sy + (a - b - c + d) * sx * sy;
}

} // namespace

// The buffer size reads m_w and m_h, so they must stay declared before m_px. Rounding up keeps a
// partly covered last pixel: 10.2 units at 2 pixels per unit gives 21.
Canvas::Canvas(float x0, float y0, float x1, float y1, float ppu)
    : m_x0(x0), m_y1(y1), m_ppu(ppu), m_w(int(std::ceil((x1 - x0) * ppu))), m_h(int(std::ceil((y1 - y0) * ppu))),
      m_px(size_t(m_w) * size_t(m_h) * 4, 0.0f) {}

// Source-over for straight alpha; i counts pixels, not floats. Painting 0.5 over 0.5 gives alpha
// 0.75, with the new colour weighing 0.5 / 0.75, or two thirds.
void Canvas::blend(int i, Rgb c, float a) {
    float* p = &m_px[size_t(i) * 4];
    const float da = p[3], oa = a + da * (1 - a);
    if (oa <= 0) return;
    p[0] = (c.r * a + p[0] * da * (1 - a)) / oa;
    p[1] = (c.g * a + p[1] * da * (1 - a)) / oa;
    p[2] = (c.b * a + p[2] * da * (1 - a)) / oa;
    p[3] = oa;
}

void Canvas::paint(const Sdf& shape, const Material& m) {
    const float lx = 0.45f, ly = 0.55f, lz = 0.70f; // light from the upper front
    const float e = 0.25f;                          // finite-difference step, units
    for (int py = 0; py < m_h; ++py) {
        for (int px = 0; px < m_w; ++px) {
            const float x = m_x0 + (px + 0.5f) / m_ppu, y = m_y1 - (py + 0.5f) / m_ppu;
            const float d = shape(x, y);
            // An edge through the pixel centre gives 0.5; half a pixel further out gives 0.
            const float cover = std::clamp(0.5f - d * m_ppu, 0.0f, 1.0f);
            if (cover <= 0) continue;
            // Rounded-edge normal: the distance gradient near the rim, facing out of the page inside.
            const float gx = (shape(x + e, y) - shape(x - e, y)) / (2 * e);
            const float gy = (shape(x, y + e) - shape(x, y - e)) / (2 * e);
            // Depth runs from 0 at the edge to 1 at bevel units inside, so bevel must be above
            // zero. At half depth rim is 0.75 and nz 0.4; nz stays at least 0.2, so the length
            // below cannot be zero.
            const float h = std::clamp(-d / m.bevel, 0.0f, 1.0f);
            const float rim = 1 - h * h;
            float nx = gx * rim, ny = gy * rim, nz = 1 - rim * 0.8f;
            const float nl = std::sqrt(nx * nx + ny * ny + nz * nz);
            nx /= nl;
            ny /= nl;
            nz /= nl;
            float light = std::clamp(nx * lx + ny * ly + nz * lz, 0.0f, 1.0f);
            light = std::clamp(light + m.topLight * std::clamp(ny, -1.0f, 1.0f), 0.0f, 1.0f);
            // The first noise is fixed to character units, the second to pixels, so only the
            // latter changes scale with resolution.
            const float grain = smoothNoise(x * 1.3f, y * 1.3f) * 0.6f + hashNoise(px, py) * 0.4f;
            Rgb c = Mix(m.shade, m.base, light);
            c = Scale(c, 1 + grain * m.grain * 2);
            if (m.shine > 0) {
                // Half-vector highlight.
                const float hx = lx, hy = ly, hz = lz + 1, hl = std::sqrt(hx * hx + hy * hy + hz * hz);
                const float spec = std::pow(std::clamp((nx * hx + ny * hy + nz * hz) / hl, 0.0f, 1.0f), 24.0f);
                c = Mix(c, Rgb{1, 0.97f, 0.9f}, std::clamp(spec * m.shine, 0.0f, 1.0f));
            }
            // Ink line just inside the edge.
            const float ink = std::clamp((m.outlineWidth + d) * m_ppu + 0.5f, 0.0f, 1.0f);
            // With zero width the ramp would still tint the antialiased rim, hence the switch.
            c = Mix(c, m.outline, ink * (m.outlineWidth > 0 ? 1.0f : 0.0f));
            blend(py * m_w + px, {std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f), std::clamp(c.b, 0.0f, 1.0f)},
                  cover * m.alpha);
        }
    }
}

void Canvas::glow(float cx, float cy, float radius, Rgb colour, float strength) {
    for (int py = 0; py < m_h; ++py) {
        for (int px = 0; px < m_w; ++px) {
            const float x = m_x0 + (px + 0.5f) / m_ppu, y = m_y1 - (py + 0.5f) / m_ppu;
            const float t = std::hypot(x - cx, y - cy) / radius;
            if (t >= 1) continue;
            // Squared falloff: halfway out, a quarter of the strength remains.
            const float a = (1 - t) * (1 - t) * strength;
            blend(py * m_w + px, colour, std::clamp(a, 0.0f, 1.0f));
        }
    }
}

void Canvas::bleed(int passes) {
    for (int pass = 0; pass < passes; ++pass) {
        // Reading the old buffer while writing a copy limits each pass to one pixel of spread in
        // every direction.
        std::vector<float> next = m_px;
        for (int y = 0; y < m_h; ++y) {
            for (int x = 0; x < m_w; ++x) {
                float* p = &next[size_t(y * m_w + x) * 4];
                if (m_px[size_t(y * m_w + x) * 4 + 3] > 0) continue;
                float r = 0, g = 0, b = 0, n = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int sx = x + dx, sy = y + dy;
                        if (sx < 0 || sy < 0 || sx >= m_w || sy >= m_h) continue;
                        const float* q = &m_px[size_t(sy * m_w + sx) * 4];
                        // A transparent neighbour counts once an earlier pass has given it colour;
                        // black with zero alpha still reads as empty. Alpha itself is left at
                        // zero.
                        if (q[3] <= 0 && !(q[0] + q[1] + q[2] > 0)) continue;
                        r += q[0];
                        g += q[1];
                        b += q[2];
                        n += 1;
                    }
                }
                if (n > 0) {
                    p[0] = r / n;
                    p[1] = g / n;
                    p[2] = b / n;
                }
            }
        }
        m_px.swap(next);
    }
}

} // namespace skeleton
