/*
 * Paints the shared building blocks of the pictures: materials, light and shadow effects,
 * lettering, and whole pieces such as skies, ruins, an emblem, tablets and parchment. Shapes begin
 * as signed distances, become coverage masks, and are then coloured through Canvas::Paint, mostly
 * with Material or a flat colour. Work goes from back to front, so glows and shadows are laid
 * before the shape that covers them, and Bevel comes after it. A mask must have the size of the
 * canvas it is used on, because both are indexed with the same row width. Randomness comes from
 * the seeds passed in, so equal arguments repeat the same picture.
 */
#include "Paint.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Material blends only dark, mid and light. The accent is left to the callers: StoneTablet uses it
// for moss, ParchmentSheet for the scorched edge.
Palette RuinStone() { return {Hex(0x4a3b30), Hex(0x8c7560), Hex(0xc9b08c), Hex(0x5f7a2e)}; }
Palette CaveStone() { return {Hex(0x232a33), Hex(0x4b5866), Hex(0x8395a3), Hex(0x3f7f4a)}; }
Palette Bronze() { return {Hex(0x4a2c14), Hex(0x9a6a2e), Hex(0xf0c879), Hex(0x3f9f8a)}; }
Palette Parchment() { return {Hex(0x9c7c52), Hex(0xd9c49a), Hex(0xf3e6c4), Hex(0x6b4a2a)}; }
Palette Leather() { return {Hex(0x24130c), Hex(0x4e2a18), Hex(0x7d4a2c), Hex(0xc9a04a)}; }

Rgba Gradient3(Rgba top, Rgba middle, Rgba bottom, float t)
{
    t = Clamp01(t);
    // Each half of the range is stretched to 0..1 and both meet at the middle colour: t = 0.25 is
    // halfway from top to middle, t = 0.75 halfway from middle to bottom.
    return t < 0.5f ? Mix(top, middle, t * 2.0f) : Mix(middle, bottom, t * 2.0f - 1.0f);
}

Rgba Material(const Palette& p, float x, float y, float scale, uint32_t seed, float grain)
{
    // Broad patches choose between dark and mid; the finer layer below, at 0.18 of the scale,
    // helps to break up the highlights. scale is a divisor and must not be zero.
    float n = Fbm(x / scale, y / scale, 4, seed) * 0.5f + 0.5f;
    float fine = Fbm(x / (scale * 0.18f), y / (scale * 0.18f), 2, seed + 17u) * 0.5f + 0.5f;
    Rgba c = Mix(p.dark, p.mid, Smooth(0.15f, 0.55f, n));
    c = Mix(c, p.light, Smooth(0.5f, 0.95f, n * 0.8f + fine * 0.25f) * 0.8f);
    // Seven hash steps per pixel give neighbouring pixels unrelated grain of up to half of the
    // grain value either way. x and y must not be negative, since a negative float has no defined
    // conversion to an unsigned integer.
    float g = (Random01(uint32_t(x * 7.0f), uint32_t(y * 7.0f), seed) - 0.5f) * grain;
    return {c.r + g, c.g + g, c.b + g, 1.0f};
}

void Dab(Canvas& c, float cx, float cy, float r, Rgba color)
{
    // The falloff is exp(-1.6 d²): about 0.2 at the radius and under 0.0001 at 2.5 radii, so
    // stopping there leaves no visible edge.
    float reach = r * 2.5f;
    int x0 = std::max(0, int(cx - reach)), x1 = std::min(c.Width(), int(cx + reach) + 1);
    int y0 = std::max(0, int(cy - reach)), y1 = std::min(c.Height(), int(cy + reach) + 1);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
        {
            // The lower limit keeps a zero radius from dividing by zero.
            float d = Length(x + 0.5f - cx, y + 0.5f - cy) / std::max(r, 0.01f);
            c.Over(x, y, color, std::exp(-d * d * 1.6f));
        }
}

void DropShadow(Canvas& c, const Mask& shape, float dx, float dy, float blur, Rgba color)
{
    // The offset is rounded to whole pixels. The shadow also fills the area under the shape, so it
    // has to be drawn before the shape itself.
    Mask m = shape.Blurred(blur).Shifted(int(std::lround(dx)), int(std::lround(dy)));
    c.Paint(m, [&](float, float) { return color; });
}

void OuterGlow(Canvas& c, const Mask& shape, float radius, Rgba color, float strength)
{
    Mask m = shape.Blurred(radius);
    // A strength above 1 widens the solid core: at 1.6, blurred coverage of 0.3 becomes 0.48, and
    // anything from 0.625 up is full.
    for (float& f : m.v) f = Clamp01(f * strength);
    c.Paint(m, [&](float, float) { return color; });
}

void Bevel(Canvas& c, const Mask& shape, float width, float highlight, float shadow)
{
    // The blurred mask serves as a height map: it climbs from the edge inwards, and its slope
    // tells which way an edge faces.
    Mask h = shape.Blurred(width);
    float k = width * 0.9f;
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
        {
            float inside = shape.v[size_t(y) * shape.w + x];
            if (inside <= 0.0f) continue;
            float gx = h.get(x + 1, y) - h.get(x - 1, y), gy = h.get(x, y + 1) - h.get(x, y - 1);
            // Measures the slope along the diagonal, as if lit from the upper left. At a top or
            // left edge the height rises to the right or downwards, so s is positive and
            // brightens; opposite edges darken. k grows with the width because a wider blur makes
            // gentler slopes. In a flat middle s is 0 and nothing is added.
            float s = std::clamp((gx + gy) * 0.7071f * k, -1.0f, 1.0f);
            if (s > 0.0f) c.Over(x, y, Hex(0xFFF4DC), inside * s * highlight);
            else c.Over(x, y, Hex(0x000000), inside * -s * shadow);
        }
}

void Vignette(Canvas& c, float strength, float inner)
{
    float hx = c.Width() * 0.5f, hy = c.Height() * 0.5f, diag = Length(hx, hy);
    c.Modulate(nullptr, [&](float x, float y) {
        float d = Length(x - hx, y - hy) / diag;
        // d is 0 in the centre and 1 at the corners. With inner = 0.5 the corners lose about 98%
        // of strength, as the ramp ends slightly beyond them at 1.05. A strength of 0 gives a
        // factor of 1.
        return 1.0f - strength * Smooth(inner, 1.05f, d);
    });
}

void Moss(Canvas& c, const Mask& where, Rgba moss, float amount, float scale, uint32_t seed)
{
    c.Paint(where, [&](float x, float y) {
        float n = Fbm(x / scale, y / scale, 4, seed) * 0.5f + 0.5f;
        float speck = Random01(uint32_t(x), uint32_t(y), seed + 3u);
        // A larger amount lowers both limits and spreads the growth: at 0.45, noise below 0.55
        // stays bare and full cover starts at 0.825. The result is used as alpha, so it combines
        // with the coverage of the mask.
        float cover = Smooth(1.0f - amount, 1.05f - amount * 0.5f, n) * (0.75f + 0.25f * speck);
        Rgba m = Mix(Scale(moss, 0.7f), Scale(moss, 1.25f), speck);
        return WithAlpha(m, cover);
    });
}

// Draws text with its effects on a small canvas of its own and then lays that over the target. A
// positive maxWidth can only shrink the letters, never enlarge them. The layers go down as glow,
// shadow, outline, letters and engraving, since each must cover the ones before it; an effect
// whose colour has zero alpha is skipped.
void Label(Canvas& target, TextRenderer& text, const std::string& s, const TextStyle& st, float px, float cx, float cy,
           float maxWidth, Align align)
{
    if (maxWidth > 0.0f) px = std::min(px, text.Fit(s, st.face, px, maxWidth, st.tracking));
    // Painted on a canvas just big enough for the letters and their effects, then composited:
    // blurs then cost what the text covers, not what the target covers.
    int lines = 1 + int(std::count(s.begin(), s.end(), '\n'));
    // Blurs and offsets reach beyond the letters; a new effect that reaches further must be added
    // here or it will be cut off at the border of the small canvas.
    float margin = std::ceil(st.glowRadius * 2.5f + st.shadowBlur * 2.5f + st.outlineWidth * 2.0f +
                             std::max(std::fabs(st.shadowDx), std::fabs(st.shadowDy)) + 4.0f);
    float textW = text.Measure(s, st.face, px, st.tracking) + px * 0.4f;
    float textH = px * (1.3f + 1.25f * float(lines - 1));
    int lw = int(textW + 2.0f * margin), lh = int(textH + 2.0f * margin);
    float ax = align == Align::Center ? lw * 0.5f : align == Align::Left ? margin + px * 0.2f : lw - margin - px * 0.2f;
    float ay = lh * 0.5f;
    // The small canvas can only land on whole pixels, so the rounded remainder moves into the text
    // position: cx = 100.3 with ax = 40 gives ox = 60 and then ax = 40.3.
    int ox = int(std::lround(cx - ax)), oy = int(std::lround(cy - ay));
    ax = cx - float(ox); // keep the sub-pixel position the caller asked for
    ay = cy - float(oy);
    Canvas c(lw, lh);
    Mask m(lw, lh);
    text.DrawCentered(m, s, st.face, px, ax, ay, align, st.tracking);
    if (st.glow.a > 0.0f) OuterGlow(c, m, st.glowRadius, st.glow, 1.6f);
    // With an outline the shadow is cast by the widened letters; otherwise the outline would hide
    // part of it.
    if (st.shadow.a > 0.0f) DropShadow(c, st.outline.a > 0.0f ? m.Dilated(st.outlineWidth) : m, st.shadowDx,
                                       st.shadowDy, st.shadowBlur, st.shadow);
    if (st.outline.a > 0.0f)
    {
        Mask o = m.Dilated(st.outlineWidth);
        c.Paint(o, [&](float, float) { return st.outline; });
    }
    // The colour ramp covers 0.42 px sizes on either side of the centre; rows further out, as in
    // text of several lines, take the plain top or bottom colour.
    float top = ay - px * 0.42f, span = px * 0.84f;
    c.Paint(m, [&](float, float y) { return Mix(st.top, st.bottom, Clamp01((y - top) / span)); });
    if (st.engrave)
    {
        int k = std::max(1, int(px / 28.0f));
        // Comparing the letters with copies moved down and up by k leaves thin strips: inner along
        // the upper edges, darkened, and lip along the lower edges, lightened. Together they look
        // cut in. k is 1 for small text and 2 from a size of 56.
        Mask above = m.Shifted(0, k), below = m.Shifted(0, -k);
        Mask inner(m.w, m.h), lip(m.w, m.h);
        for (size_t i = 0; i < m.v.size(); ++i)
        {
            inner.v[i] = m.v[i] * (1.0f - above.v[i]);
            lip.v[i] = m.v[i] * (1.0f - below.v[i]);
        }
        c.Paint(inner.Blurred(1.0f), [](float, float) { return Hex(0x000000, 0.55f); });
        c.Paint(lip, [](float, float) { return Hex(0xFFFFFF, 0.22f); });
    }
    target.DrawOver(c, ox, oy);
}

void NightSky(Canvas& c, uint32_t seed, float horizon)
{
    float w = float(c.Width()), h = float(c.Height());
    c.PaintAll([&](float x, float y) {
        float t = y / (h * horizon);
        Rgba g = Gradient3(Hex(0x070b1c), Hex(0x17244a), Hex(0x4a5a7e), t);
        // Starts from the colour the gradient ends with, so no seam shows at the horizon, and
        // reaches the warmer tone at t = 1.5.
        if (t > 1.0f) g = Mix(Hex(0x4a5a7e), Hex(0x6d5a63), Clamp01((t - 1.0f) * 2.0f));
        // Faint cloud banks, brighter near the moon's side.
        float cloud = Fbm(x / (w * 0.35f), y / (h * 0.12f), 4, seed) * 0.5f + 0.5f;
        cloud = Smooth(0.55f, 0.85f, cloud) * (0.25f + 0.5f * Clamp01(t));
        return Mix(g, Hex(0x8a93b5), cloud * 0.35f);
    });
    // Milky band of tiny stars across the top third.
    int stars = int(w * h / 900.0f);
    // One star for every 900 pixels, so 1280 x 720 gets 1024. The last hash argument differs per
    // property; sharing it would tie brightness to position.
    for (int i = 0; i < stars; ++i)
    {
        float x = Random01(uint32_t(i), seed, 1u) * w, y = Random01(uint32_t(i), seed, 2u) * h * horizon;
        float b = Random01(uint32_t(i), seed, 3u);
        float fade = 1.0f - Smooth(0.4f, 1.0f, y / (h * horizon));
        // Cubing b keeps most stars small: b = 0.5 gives a radius of 0.725, b = 1 gives 2.3.
        float r = 0.5f + b * b * b * 1.8f;
        Rgba tint = Mix(Hex(0xbfd4ff), Hex(0xffe9c4), Random01(uint32_t(i), seed, 4u));
        Dab(c, x, y, r * std::max(1.0f, w / 1920.0f), WithAlpha(tint, (0.25f + 0.75f * b) * fade));
    }
    // Moon with a wide halo.
    float mx = w * 0.78f, my = h * horizon * 0.28f, mr = std::max(12.0f, h * 0.055f);
    // The two halo dabs come first so that the moon's disc stays crisp on top of them.
    Dab(c, mx, my, mr * 4.0f, Hex(0x9fb3e0, 0.18f));
    Dab(c, mx, my, mr * 1.8f, Hex(0xdde6ff, 0.25f));
    FillShape(c, mx - mr - 2, my - mr - 2, mx + mr + 2, my + mr + 2,
              [&](float x, float y) { return SdCircle(x, y, mx, my, mr); },
              [&](float x, float y) {
                  float n = Fbm((x - mx) / mr * 1.5f, (y - my) / mr * 1.5f, 4, seed + 9u) * 0.5f + 0.5f;
                  float shade = Clamp01(0.75f + 0.35f * ((mx - x) + (my - y)) / mr);
                  return Scale(Mix(Hex(0xc9d2e8), Hex(0xfffbf0), n), 0.8f + 0.2f * shade);
              });
}

// Builds the skyline in three passes: random runs fill top with one wall height per column, the
// area below is filled with arches cut out, and tufts are set on the finished heights. baseY is
// the ground line that heights are measured up from; the fill itself continues to the bottom of
// the canvas.
void RuinsSilhouette(Canvas& c, uint32_t seed, float baseY, float height, Rgba color, float detail)
{
    int w = c.Width();
    std::vector<float> top(size_t(w), baseY);
    // Walls, pillars and broken arches as runs of columns of random width and height.
    struct Arch { float cx, halfWidth, springY; };
    std::vector<Arch> arches;
    int x = 0, k = 0;
    while (x < w)
    {
        float r = Random01(uint32_t(k), seed, 11u);
        // The added 6 keeps a run from being empty, which would leave the loop standing still.
        int run = int((0.02f + 0.09f * Random01(uint32_t(k), seed, 12u)) * w * detail) + 6;
        float hgt = height * (0.25f + 0.75f * (Fbm(float(x) / w * 3.0f, 0.5f, 3, seed) * 0.5f + 0.5f));
        // r picks the kind of run: below 0.22 a narrow, tall pillar, up to 0.45 a wall with an
        // arch, up to 0.6 low rubble, and the remaining 40% plain wall.
        if (r < 0.22f) { run = std::max(6, run / 4); hgt *= 1.35f; } // pillar
        else if (r < 0.45f) { hgt *= 1.1f; arches.push_back({float(x) + run * 0.5f, run * 0.32f, baseY - hgt * 0.45f}); }
        else if (r < 0.6f) hgt *= 0.35f; // rubble
        for (int i = x; i < std::min(w, x + run); ++i)
        {
            float rough = Fbm(float(i) / 9.0f, float(k), 2, seed + 5u) * height * 0.04f;
            top[size_t(i)] = baseY - hgt + rough;
        }
        x += run;
        ++k;
    }
    // Where the reach of two arches overlaps, the later one takes the column.
    std::vector<int> archAt(size_t(w), -1); // the one arch a column can cut through
    for (size_t i = 0; i < arches.size(); ++i)
        for (int xi = std::max(0, int(arches[i].cx - arches[i].halfWidth - 2)); xi < std::min(w, int(arches[i].cx + arches[i].halfWidth + 3)); ++xi)
            archAt[size_t(xi)] = int(i);
    // The tallest pillar is about 1.35 times height plus a little roughness, so starting 1.6
    // heights up misses nothing.
    for (int y = std::max(0, int(baseY - height * 1.6f)); y < c.Height(); ++y)
        for (int xi = 0; xi < w; ++xi)
        {
            float py = y + 0.5f, px = xi + 0.5f;
            float cover = Clamp01(py - top[size_t(xi)]);
            if (cover > 0.0f && archAt[size_t(xi)] >= 0)
            {
                const Arch& a = arches[size_t(archAt[size_t(xi)])];
                float d = std::min(SdCircle(px, py, a.cx, a.springY, a.halfWidth),
                                   SdRoundBox(px, py, a.cx, (a.springY + baseY) * 0.5f, a.halfWidth,
                                              (baseY - a.springY) * 0.5f, 0));
                // d is negative inside the opening, a circle on top of a rectangle, which brings
                // the cover down to 0 there with a soft edge.
                cover = std::min(cover, Clamp01(0.5f + d));
            }
            if (cover > 0.0f) c.Over(xi, y, color, cover);
        }
    // Jungle tufts crowning the walls.
    for (int i = 0; i < int(w / 14 * detail); ++i)
    {
        float tx = Random01(uint32_t(i), seed, 21u) * w;
        // tx can equal w when the random value is exactly 1, so the index is clamped to the last
        // column.
        float ty = top[size_t(std::clamp(int(tx), 0, w - 1))];
        float r = height * (0.03f + 0.05f * Random01(uint32_t(i), seed, 22u));
        FillShape(c, tx - r, ty - r, tx + r, ty + r,
                  [&](float px, float py) {
                      return SdCircle(px, py, tx, ty, r) + Fbm(px / 6.0f, py / 6.0f, 2, seed) * r * 0.5f;
                  },
                  [&](float, float) { return color; });
    }
}

void JungleFronds(Canvas& c, uint32_t seed, Rgba color, float density)
{
    float w = float(c.Width()), h = float(c.Height());
    int vines = int(w / 60.0f * density);
    for (int i = 0; i < vines; ++i)
    {
        float x0 = Random01(uint32_t(i), seed, 31u) * w;
        // Squaring favours short vines: a random 0.5 gives about 0.21 of the canvas height, where
        // the longest reach 0.55.
        float len = h * (0.1f + 0.45f * std::pow(Random01(uint32_t(i), seed, 32u), 2.0f));
        float sway = (Random01(uint32_t(i), seed, 33u) - 0.5f) * 60.0f;
        float thick = 1.5f + 2.0f * Random01(uint32_t(i), seed, 34u);
        Rgba col = Scale(color, 0.8f + 0.4f * Random01(uint32_t(i), seed, 35u));
        int segments = 12;
        // Vines start above the canvas so that their cut ends do not show.
        float px = x0, py = -4.0f;
        for (int s = 1; s <= segments; ++s)
        {
            float t = float(s) / segments;
            // The t² term leaves the top in place and lets the sway grow towards the tip.
            float nx = x0 + sway * t * t + std::sin(t * 5.0f + i) * 6.0f, ny = len * t;
            FillShape(c, std::min(px, nx) - thick - 1, py - thick - 1, std::max(px, nx) + thick + 1, ny + thick + 1,
                      [&](float x, float y) { return SdSegment(x, y, px, py, nx, ny, thick * (1.0f - 0.5f * t)); },
                      [&](float, float) { return col; });
            // A pair of leaves at each joint.
            for (int side = -1; side <= 1; side += 2)
            {
                float a = 0.9f * side + (Random01(uint32_t(i), uint32_t(s), seed) - 0.5f) * 0.6f;
                float ll = 7.0f + 10.0f * Random01(uint32_t(i), uint32_t(s + side), seed);
                float lx = nx + std::sin(a) * ll * 0.6f, ly = ny + std::cos(a) * ll * 0.6f;
                FillShape(c, lx - ll, ly - ll, lx + ll, ly + ll,
                          [&](float x, float y) {
                              float dx = x - lx, dy = y - ly;
                              // Turns the point into the leaf's own axes, with v along its length.
                              // The leaf's centre lies 0.6 ll from the joint, equal to its half
                              // length, so its tip touches the vine.
                              float u = dx * std::cos(a) - dy * std::sin(a), v = dx * std::sin(a) + dy * std::cos(a);
                              return Length(u / (ll * 0.32f), v / (ll * 0.6f)) * ll * 0.32f - ll * 0.32f;
                          },
                          [&](float, float) { return Scale(col, 1.1f); });
            }
            // The next segment starts where this one ended, which keeps the vine unbroken.
            px = nx; py = ny;
        }
    }
}

// Composes the medallion on its own square canvas, from the ring inwards to the gate, figures and
// gem, and lays the result over out with its centre at cx, cy. Measures are fractions of r, so the
// design scales as a whole.
void Emblem(Canvas& out, float cx, float cy, float r, uint32_t seed)
{
    // Leaves 0.3 r around the disc for shadow and glow.
    int size = int(r * 2.6f);
    Canvas c(size, size);
    float o = size * 0.5f;
    Mask disc = Mask::FromSdf(size, size, [&](float x, float y) { return SdCircle(x, y, o, o, r); });
    DropShadow(c, disc, r * 0.03f, r * 0.06f, r * 0.08f, Hex(0x000000, 0.7f));
    OuterGlow(c, disc, r * 0.18f, Hex(0x4fd6c0, 0.35f));
    // Bronze ring with runes.
    Palette bronze = Bronze();
    c.Paint(disc, [&](float x, float y) {
        Rgba m = Material(bronze, x, y, r * 0.35f, seed, 0.05f);
        float rim = Clamp01(0.6f + 0.5f * ((o - x) + (o - y)) / (r * 1.4f));
        return Scale(m, 0.65f + 0.55f * rim);
    });
    Mask inner = Mask::FromSdf(size, size, [&](float x, float y) { return SdCircle(x, y, o, o, r * 0.78f); });
    Mask ring = disc;
    // Subtract changes the mask in place, which is why ring is a copy of disc.
    ring.Subtract(inner);
    Bevel(c, ring, r * 0.05f, 0.55f, 0.6f);
    // Rune notches around the ring.
    Mask runes = Mask::FromSdf(size, size, [&](float x, float y) {
        float a = std::atan2(y - o, x - o), d = Length(x - o, y - o);
        float sector = 6.2831853f / 24.0f;
        float k = std::round(a / sector);
        // Unrolls the ring: local is the distance along the arc from the nearest of 24 notch
        // centres and d the distance from the middle, so a notch is a plain box at 0.89 r, halfway
        // between the ring's edges at 0.78 r and r.
        float local = (a - k * sector) * d;
        // k runs from -12 to 12; adding 100 keeps the hashed number positive.
        uint32_t kind = Hash(uint32_t(int(k) + 100), seed) % 3u;
        float tall = kind == 0 ? r * 0.07f : r * 0.045f;
        float wide = kind == 2 ? r * 0.04f : r * 0.014f;
        return SdRoundBox(local, d, 0.0f, r * 0.89f, wide, tall, r * 0.01f);
    });
    c.Paint(runes, [](float, float) { return Hex(0x2a1708, 0.85f); });
    // Carved stone face.
    Palette stone = CaveStone();
    c.Paint(inner, [&](float x, float y) {
        Rgba m = Material(stone, x, y, r * 0.3f, seed + 1u, 0.06f);
        float d = Length(x - o, y - o) / (r * 0.78f);
        return Scale(m, 1.05f - 0.45f * d * d);
    });
    Bevel(c, inner, r * 0.04f, 0.2f, 0.7f);
    // The gate: an arched doorway with a glowing threshold, flanked by two mirrored figures.
    auto gate = [&](float x, float y, float grow) {
        // grow widens the sides and the arch but leaves the base line alone, so the frame
        // surrounds the opening without a sill.
        float hw = r * 0.2f + grow, baseY = o + r * 0.45f, spring = o - r * 0.05f;
        float body = SdRoundBox(x, y, o, (spring + baseY) * 0.5f, hw, (baseY - spring) * 0.5f, 0.0f);
        return std::min(body, SdCircle(x, y, o, spring, hw));
    };
    Mask frame = Mask::FromSdf(size, size, [&](float x, float y) { return gate(x, y, r * 0.07f); });
    Mask opening = Mask::FromSdf(size, size, [&](float x, float y) { return gate(x, y, 0.0f); });
    DropShadow(c, frame, 0, r * 0.02f, r * 0.03f, Hex(0x000000, 0.6f));
    c.Paint(frame, [&](float x, float y) { return Scale(Material(RuinStone(), x, y, r * 0.2f, seed + 2u), 1.1f); });
    Bevel(c, frame, r * 0.025f, 0.5f, 0.5f);
    c.Paint(opening, [&](float, float y) {
        float t = Clamp01((y - (o - r * 0.25f)) / (r * 0.7f));
        // Squaring t keeps the glow close to the threshold.
        return Mix(Hex(0x06121a), Hex(0x2bb8a8), t * t);
    });
    // Mirrored figures: the walker and its projected clone.
    for (int side = -1; side <= 1; side += 2)
    {
        float fx = o + side * r * 0.45f, fy = o + r * 0.22f, s = r * 0.1f;
        Rgba col = side < 0 ? Hex(0xf2d9a6) : Hex(0x7ff0e0, 0.9f);
        auto figure = [&](float x, float y) {
            float head = SdCircle(x, y, fx, fy - s * 1.9f, s * 0.55f);
            float body = SdSegment(x, y, fx, fy - s * 1.2f, fx, fy + s * 0.6f, s * 0.42f);
            float legA = SdSegment(x, y, fx, fy + s * 0.5f, fx - s * 0.55f, fy + s * 2.1f, s * 0.22f);
            float legB = SdSegment(x, y, fx, fy + s * 0.5f, fx + s * 0.55f, fy + s * 2.1f, s * 0.22f);
            // Subtracting side times the reach points both arms towards the gate.
            float arm = SdSegment(x, y, fx, fy - s * 0.9f, fx - side * s * 1.3f, fy - s * 0.2f, s * 0.2f);
            return std::min({head, body, legA, legB, arm});
        };
        Mask fig = Mask::FromSdf(size, size, figure);
        if (side > 0) OuterGlow(c, fig, r * 0.05f, Hex(0x4fd6c0, 0.8f));
        c.Paint(fig, [&](float, float) { return col; });
    }
    // Keystone gem.
    std::vector<Vec2> gem = {{o, o - r * 0.52f}, {o + r * 0.09f, o - r * 0.4f}, {o, o - r * 0.28f}, {o - r * 0.09f, o - r * 0.4f}};
    Mask gemMask = Mask::FromSdf(size, size, [&](float x, float y) { return SdPolygon(x, y, gem); });
    OuterGlow(c, gemMask, r * 0.12f, Hex(0x5ff5dd, 0.9f), 2.0f);
    c.Paint(gemMask, [&](float x, float y) {
        float t = Clamp01(((x - o) + (y - (o - r * 0.4f))) / (r * 0.18f) + 0.5f);
        return Mix(Hex(0xe6fffb), Hex(0x1c9e8c), t);
    });
    Vignette(c, 0.0f);
    out.DrawOver(c, int(std::lround(cx - o)), int(std::lround(cy - o)));
}

// Draws a stone slab with half sizes hx and hy; hy is a divisor and must be above zero. A
// highlight above 0 adds a golden glow behind, a warmer stone and a bright rim.
void StoneTablet(Canvas& c, float cx, float cy, float hx, float hy, float radius, const Palette& p, uint32_t seed,
                 float highlight)
{
    int w = c.Width(), h = c.Height();
    auto sd = [&](float x, float y) {
        return SdRoundBox(x, y, cx, cy, hx, hy, radius) + Fbm(x / 14.0f, y / 14.0f, 2, seed) * 1.6f;
    };
    Mask shape = Mask::FromSdf(w, h, sd);
    if (highlight > 0.0f) OuterGlow(c, shape, std::min(hx, hy) * 0.35f, Hex(0xffc35a, 0.9f * highlight), 1.4f);
    DropShadow(c, shape, 0, std::max(1.0f, hy * 0.08f), std::max(1.5f, hy * 0.1f), Hex(0x000000, 0.55f));
    c.Paint(shape, [&](float x, float y) {
        Rgba m = Material(p, x, y, std::max(hy, 8.0f) * 1.3f, seed, 0.07f);
        float crack = Ridged(x / (hy * 0.9f), y / (hy * 0.9f), 3, seed + 4u);
        m = Mix(m, p.dark, Smooth(0.82f, 0.97f, crack) * 0.6f);
        float light = 1.05f - 0.3f * Clamp01((y - (cy - hy)) / (2 * hy));
        m = Scale(m, light);
        return highlight > 0.0f ? Mix(m, Hex(0xffd9a0), 0.18f * highlight) : m;
    });
    Mask topBand = shape;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) topBand.at(x, y) *= 1.0f - Smooth(cy - hy * 0.6f, cy - hy * 0.1f, y + 0.5f);
    Moss(c, topBand, p.accent, 0.45f, std::max(6.0f, hy * 0.35f), seed + 8u);
    // Comes after the moss so that the edge shading falls on it as well.
    Bevel(c, shape, std::max(2.0f, std::min(hx, hy) * 0.14f), 0.45f, 0.55f);
    if (highlight > 0.0f)
    {
        Mask rim = Mask::FromSdf(w, h, [&](float x, float y) { return std::fabs(sd(x, y) + 2.5f) - 1.2f; });
        rim.Intersect(shape);
        c.Paint(rim, [&](float, float) { return Hex(0xffd27a, highlight); });
    }
}

void ParchmentSheet(Canvas& c, float cx, float cy, float hx, float hy, uint32_t seed)
{
    int w = c.Width(), h = c.Height();
    float edge = std::min(hx, hy) * 0.05f;
    auto sd = [&](float x, float y) {
        // The torn edge only matters near the border; the interior skips the noise.
        float d = SdRoundBox(x, y, cx, cy, hx, hy, edge);
        // The noise shifts the edge by about 0.9 edge at most, so beyond these limits it could not
        // change the coverage.
        if (d < -edge * 3.5f || d > edge * 1.5f) return d;
        return d + Fbm(x / 40.0f, y / 40.0f, 4, seed) * edge * 0.9f;
    };
    Mask shape = Mask::FromSdf(w, h, sd);
    DropShadow(c, shape, edge * 0.2f, edge * 0.45f, edge * 0.8f, Hex(0x000000, 0.6f));
    Palette p = Parchment();
    c.Paint(shape, [&](float x, float y) {
        Rgba m = Material(p, x, y, hx * 0.5f, seed, 0.04f);
        float d = -sd(x, y);
        // The scorching has already faded out at 2.5 edge, so the interior can return early with
        // the stain alone and no line shows where the two paths meet.
        if (d > edge * 3.0f) return Mix(m, p.dark, Smooth(0.6f, 0.9f, Fbm(x / 90.0f, y / 90.0f, 3, seed + 2u) * 0.5f + 0.5f) * 0.15f);
        float burn = 1.0f - Smooth(0.0f, edge * 2.5f, d);
        m = Mix(m, p.accent, burn * 0.75f);
        float stain = Smooth(0.6f, 0.9f, Fbm(x / 90.0f, y / 90.0f, 3, seed + 2u) * 0.5f + 0.5f);
        return Mix(m, p.dark, stain * 0.15f);
    });
}
