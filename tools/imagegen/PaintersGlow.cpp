// Props that give off light: crystal clusters and the rune glyphs carved into ruin walls.
// They are painted at full glow; the room's darkness and their Light do the rest.
#include <cmath>

#include "Paint.h"
#include "Painters.h"

namespace
{
// One prism: a pointed hexagonal column from (bx, by) up to its tip, leaning by `lean`.
std::vector<Vec2> Prism(float bx, float by, float halfWidth, float length, float lean)
{
    // Lean is sideways travel per pixel of height, not an angle: with lean 0.22 and length 100 the
    // tip lies 22 pixels right of the base centre and 100 above it, as y grows downwards.
    float tx = bx + lean * length, ty = by - length;
    float shoulder = 0.78f;
    // The shoulder sits on the same slanted axis as the tip, so the two long sides stay parallel
    // and the column keeps its full width for 78% of its length before it narrows.
    float sx = bx + lean * length * shoulder, sy = by - length * shoulder;
    return {{bx - halfWidth, by}, {sx - halfWidth, sy}, {tx, ty}, {sx + halfWidth, sy}, {bx + halfWidth, by}};
}
} // namespace

void PaintCrystal(Canvas& c, PaintContext& ctx)
{
    float w = float(c.Width()), h = float(c.Height()), cx = w * 0.5f, base = h * 0.9f;
    uint32_t seed = ctx.spec.seed;
    Rgba deep = Hex(0x0f5a6e), mid = Hex(0x3fd0e0), pale = Hex(0xd8fffb);
    struct Shard
    {
        // The offset and half width are fractions of the canvas width and the length is a fraction
        // of its height, while lean stays a plain slope.
        float dx, halfWidth, length, lean;
    };
    // Table order is paint order: the tall third shard covers the first two where they overlap,
    // and the last two short ones stand in front of it.
    const Shard shards[] = {{-0.18f, 0.06f, 0.42f, -0.25f}, {0.17f, 0.055f, 0.48f, 0.22f}, {0.0f, 0.085f, 0.8f, 0.03f},
                            {-0.07f, 0.045f, 0.36f, -0.1f}, {0.09f, 0.04f, 0.3f, 0.14f}};
    // One union of all shards lets the glow be laid once, beneath the whole cluster; a glow per
    // shard would spill over those already painted.
    Mask all(c.Width(), c.Height());
    for (const Shard& s : shards)
        all.Unite(Mask::FromSdf(c.Width(), c.Height(), [&](float x, float y) {
            return SdPolygon(x, y, Prism(cx + s.dx * w, base, s.halfWidth * w, s.length * h, s.lean));
        }));
    OuterGlow(c, all, w * 0.12f, Hex(0x5ff0ff, 0.55f), 1.4f);
    for (const Shard& s : shards)
    {
        float bx = cx + s.dx * w, hw = s.halfWidth * w, len = s.length * h;
        std::vector<Vec2> shape = Prism(bx, base, hw, len, s.lean);
        Mask m = Mask::FromSdf(c.Width(), c.Height(), [&](float x, float y) { return SdPolygon(x, y, shape); });
        float spine = s.lean; // the central ridge runs base to tip
        c.Paint(m, [&](float x, float y) {
            float along = Clamp01((base - y) / len);
            // This repeats the slope used by Prism, so at y = base - len the ridge meets the tip
            // exactly.
            float ridge = bx + spine * (base - y);
            float side = (x - ridge) / hw; // -1 left facet, +1 right facet
            // The two mixes don't meet at side 0: the left facet starts 35% of the way from mid to
            // pale, the right one 75% from deep to mid. That jump draws the crease.
            Rgba col = side < 0 ? Mix(mid, pale, 0.35f + 0.3f * -side) : Mix(deep, mid, 0.75f - 0.45f * side);
            float core = std::exp(-side * side * 6.0f) * (0.4f + 0.6f * along);
            // Noise shows as sparkle only above 0.6; a value of 0.7 gives 0.2 of white.
            float sparkle = Clamp01(GradientNoise(x * 0.15f, y * 0.15f, seed) * 2.0f - 1.2f);
            return Mix(Mix(col, pale, core * 0.55f), Hex(0xffffff), sparkle);
        });
        Mask edge = Mask::FromSdf(c.Width(), c.Height(), [&](float x, float y) {
            return std::fabs(SdPolygon(x, y, shape)) - 0.8f;
        });
        c.Paint(edge, [&](float, float) { return WithAlpha(pale, 0.7f); });
    }
    // Rubble the cluster grows out of.
    Mask rock = Mask::FromSdf(c.Width(), c.Height(), [&](float x, float y) {
        // Painted after the shards to hide their flat feet: the box spans 0.88 to 0.98 of the
        // height, across the base line at 0.9.
        return std::min(SdRoundBox(x, y, cx, base + h * 0.03f, w * 0.26f, h * 0.05f, h * 0.04f),
                        SdCircle(x, y, cx - w * 0.15f, base + h * 0.01f, h * 0.05f));
    });
    DropShadow(c, rock, 0, 2, 3, Hex(0x000000, 0.6f));
    c.Paint(rock, [&](float x, float y) { return Material(CaveStone(), x, y, 18, seed + 1u); });
    Bevel(c, rock, 3, 0.35f, 0.5f);
}

void PaintRunes(Canvas& c, PaintContext& ctx)
{
    // Staves and branches in a unit box (y up), one glyph a frame, inside a thin seal ring.
    struct Stroke
    {
        float x0, y0, x1, y1;
    };
    static const std::vector<std::vector<Stroke>> glyphs = {
        {{0, -1, 0, 1}, {0, 0.15f, -0.6f, 0.85f}, {0, 0.15f, 0.6f, 0.85f}},                    // the elk
        {{0, 1, -0.6f, 0.3f}, {-0.6f, 0.3f, 0, -0.3f}, {0, -0.3f, 0.6f, 0.3f}, {0.6f, 0.3f, 0, 1},
         {-0.3f, 0, 0.5f, -1}, {0.3f, 0, -0.5f, -1}},                                          // the homeland
        {{-0.6f, 1, -0.6f, -1}, {0.6f, 1, 0.6f, -1}, {-0.6f, 1, 0.6f, -1}, {-0.6f, -1, 0.6f, 1}}, // the day
        {{0, -1, 0, 1}, {0, 1, 0.55f, 0.45f}, {0, 0.3f, 0.55f, -0.25f}, {0, -0.1f, -0.5f, -0.6f}}, // the oath
    };
    PaintFrames(c, ctx, [&](Canvas& cell, int frame) {
        float s = float(std::min(cell.Width(), cell.Height())), cx = cell.Width() * 0.5f, cy = cell.Height() * 0.5f;
        // The modulo makes sheets with more than four cells repeat the glyphs: frame 5 shows the
        // second one again.
        const std::vector<Stroke>& glyph = glyphs[size_t(frame) % glyphs.size()];
        // The farthest stroke ends, at (0.6, 1), lie about 0.33 s from the centre, which keeps
        // them inside the ring at 0.43 s.
        float r = s * 0.28f, stroke = s * 0.032f;
        Mask strokes = Mask::FromSdf(cell.Width(), cell.Height(), [&](float x, float y) {
            float d = 1e9f;
            for (const Stroke& k : glyph)
                d = std::min(d, SdSegment(x, y, cx + k.x0 * r, cy - k.y0 * r, cx + k.x1 * r, cy - k.y1 * r, stroke));
            return d;
        });
        Mask seal = Mask::FromSdf(cell.Width(), cell.Height(), [&](float x, float y) {
            return SdRing(x, y, cx, cy, s * 0.43f, stroke * 0.45f);
        });
        // Wide glows go down first and the strokes last, so the glyph stays crisp over its own
        // halo.
        OuterGlow(cell, strokes, s * 0.1f, Hex(0xa07bff, 0.85f), 1.5f);
        OuterGlow(cell, seal, s * 0.05f, Hex(0x8a6bff, 0.5f), 1.2f);
        cell.Paint(seal, [](float, float) { return Hex(0xc9b8ff, 0.6f); });
        OuterGlow(cell, strokes, s * 0.025f, Hex(0xd8c8ff, 0.9f), 1.2f);
        cell.Paint(strokes, [](float, float) { return Hex(0xf4eeff); });
    });
}
