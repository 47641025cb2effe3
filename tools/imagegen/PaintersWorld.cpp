// Level pictures: backgrounds, props, effects, light shapes and water.
#include <cmath>

#include "Paint.h"
#include "Painters.h"

// Each variant paints from back to front, so a later call covers or tints what is already there
// and reordering them changes the picture. The ruins use seed + 1, + 2 or + 4 depending on the
// variant, so one seed does not hand the same random input to each skyline. A variant number other
// than 0, 1 or 2 ends up in the dawn picture.
void PaintBackground(Canvas& c, PaintContext& ctx)
{
    float w = float(c.Width()), h = float(c.Height());
    uint32_t seed = ctx.spec.seed;
    switch (ctx.spec.variant)
    {
    case 0: // night sky over distant ruins
        NightSky(c, seed, 0.85f);
        RuinsSilhouette(c, seed + 1u, h * 0.95f, h * 0.35f, Hex(0x27304f), 0.6f);
        // The mask is 1 everywhere, so the colour's own alpha alone shapes the fog. It has to
        // follow the ruins to veil their feet.
        c.Paint(Mask(c.Width(), c.Height(), 1.0f), [&](float x, float y) {
            // Nothing shows above 0.6h, and below that the fog thickens towards the bottom. Where
            // the noise is 0 the second factor is 0.8, so at y = h the alpha is 0.8 * 0.35 = 0.28.
            float fog = Smooth(h * 0.6f, h, y) * (0.6f + 0.4f * (Fbm(x / 270.0f, y / 80.0f, 3, seed) * 0.5f + 0.5f));
            return Hex(0x6a7aa0, fog * 0.35f);
        });
        Vignette(c, 0.35f, 0.5f);
        break;
    case 1: // parallax layer: jungle and ruins in silhouette over transparency
        // This layer must not get a full-canvas fill like the other variants: the untouched pixels
        // are what lets the layers behind it show through.
        RuinsSilhouette(c, seed + 2u, h * 1.01f, h * 0.4f, Hex(0x0d1620), 0.9f);
        JungleFronds(c, seed + 3u, Hex(0x0b1a14), 2.0f);
        break;
    case 2: // cave interior with glowing crystals and a shaft of moonlight
    {
        c.PaintAll([&](float x, float y) {
            // The ridged noise lifts only its upper range, from 0.55, towards the lighter rock
            // colour and by at most 60 percent. The second noise then varies the brightness around
            // 1, from 0.8 at n = 0 to 1.2 at n = 1.
            float rock = Ridged(x / 200.0f, y / 200.0f, 4, seed);
            float n = Fbm(x / 110.0f, y / 110.0f, 3, seed + 1u) * 0.5f + 0.5f;
            Rgba base = Gradient3(Hex(0x0c1216), Hex(0x1c2830), Hex(0x0e1418), y / h);
            Rgba col = Mix(base, Hex(0x3a4a55), Smooth(0.55f, 0.95f, rock) * 0.6f);
            return Scale(col, 0.8f + 0.4f * n);
        });
        // The shaft is written pixel by pixel because it is a soft falloff with no outline that a
        // distance function could describe.
        Mask shaft(c.Width(), c.Height());
        for (int y = 0; y < c.Height(); ++y)
            for (int x = 0; x < c.Width(); ++x)
            {
                // The centre line leans: it crosses 0.6w at half height and moves 0.35 pixels left
                // for each pixel down. With h = 1000 it starts at 0.6w + 175 and ends near 0.6w -
                // 175.
                float cx = w * 0.6f + (y - h * 0.5f) * -0.35f;
                // A bell curve across the shaft, down to about 0.37 at 0.06w from the centre line,
                // times a fade from 1 at the top to about 0.3 at the bottom.
                shaft.at(x, y) = std::exp(-std::pow((x - cx) / (w * 0.06f), 2.0f)) * (1.0f - y / h * 0.7f);
            }
        c.Paint(shaft, [](float, float) { return Hex(0xa8c8e8, 0.35f); });
        for (int i = 0; i < 26; ++i)
        {
            // The last argument separates the draws for x, y and size. Changing the index, seed or
            // draw number moves the crystals. The y range of 0.55h to h keeps them in the lower
            // part of the cave.
            float x = Random01(uint32_t(i), seed, 1u) * w, y = h * (0.55f + 0.45f * Random01(uint32_t(i), seed, 2u));
            float s = h * (0.01f + 0.02f * Random01(uint32_t(i), seed, 3u));
            // The wide faint halo goes down first so that the small bright core, a quarter of its
            // size, stays crisp on top.
            Dab(c, x, y, s * 4.0f, Hex(0x4fd6c0, 0.25f));
            Dab(c, x, y, s, Hex(0xb8fff2, 0.8f));
        }
        Vignette(c, 0.6f, 0.3f);
        break;
    }
    default: // warm dawn for the ending and credits
        c.PaintAll([&](float x, float y) {
            Rgba g = Gradient3(Hex(0x2a3a6a), Hex(0xd88a6a), Hex(0xffd9a0), y / (h * 0.85f));
            // Noise is stretched along x so the clouds lie flat. The threshold of 0.5 matches
            // noise 0, so only positive noise makes cloud and the rest of the sky keeps the plain
            // gradient.
            float cloud = Smooth(0.5f, 0.85f, Fbm(x / (w * 0.3f), y / (h * 0.1f), 5, seed) * 0.5f + 0.5f);
            return Mix(g, Hex(0xffe8d0), cloud * 0.4f);
        });
        // The sun's glow comes before the ruins so that they stand dark in front of it.
        Dab(c, w * 0.3f, h * 0.78f, h * 0.25f, Hex(0xffe6a0, 0.5f));
        RuinsSilhouette(c, seed + 4u, h * 1.01f, h * 0.38f, Hex(0x3a2a3a), 0.7f);
        Vignette(c, 0.3f, 0.5f);
        break;
    }
}

// The layers go on from the stone outwards: body, inset panel, rune, brackets, moss, and last the
// bevel of the whole block. Shapes scale with the canvas, apart from a few bracket details given
// in pixels.
void PaintBox(Canvas& c, PaintContext& ctx)
{
    float w = float(c.Width()), h = float(c.Height()), cx = w * 0.5f, cy = h * 0.5f;
    uint32_t seed = ctx.spec.seed;
    Mask body = Mask::FromSdf(c.Width(), c.Height(), [&](float x, float y) { return SdRoundBox(x, y, cx, cy, w * 0.48f, h * 0.48f, w * 0.06f); });
    c.Paint(body, [&](float x, float y) { return Material(RuinStone(), x, y, w * 0.4f, seed, 0.08f); });
    // Carved inset panel with a swap rune: this block travels between worlds.
    Mask panel = Mask::FromSdf(c.Width(), c.Height(), [&](float x, float y) { return SdRoundBox(x, y, cx, cy, w * 0.3f, h * 0.3f, w * 0.04f); });
    // The panel uses another seed and 75 percent brightness, so it reads as a separate, recessed
    // surface although the stone is the same material.
    c.Paint(panel, [&](float x, float y) { return Scale(Material(RuinStone(), x, y, w * 0.3f, seed + 1u), 0.75f); });
    Bevel(c, panel, w * 0.04f, 0.3f, 0.6f);
    Mask rune = Mask::FromSdf(c.Width(), c.Height(), [&](float x, float y) {
        // The minimum of several distances is their union, so the two diagonals and the ring
        // become one mask. Painting them together keeps the translucent colour from doubling where
        // they cross.
        return std::min({SdSegment(x, y, cx - w * 0.15f, cy - h * 0.15f, cx + w * 0.15f, cy + h * 0.15f, w * 0.025f),
                         SdSegment(x, y, cx + w * 0.15f, cy - h * 0.15f, cx - w * 0.15f, cy + h * 0.15f, w * 0.025f),
                         SdRing(x, y, cx, cy, w * 0.09f, w * 0.03f)});
    });
    c.Paint(rune, [](float, float) { return Hex(0x2a1a10, 0.8f); });
    // Bronze corner brackets.
    for (int k = 0; k < 4; ++k)
    {
        // The two low bits of k choose the corner: 0 is top left, 1 top right, 2 bottom left and 3
        // bottom right.
        float sx = (k & 1) ? 1.0f : -1.0f, sy = (k & 2) ? 1.0f : -1.0f;
        float bx = cx + sx * w * 0.4f, by = cy + sy * h * 0.4f;
        Mask b = Mask::FromSdf(c.Width(), c.Height(), [&](float x, float y) {
            // Two overlapping bars form an L, each shifted towards the middle of the block so the
            // arms point inwards. On the right side bx is 0.9w, and the horizontal bar runs from
            // 0.74w to 0.98w.
            return std::min(SdRoundBox(x, y, bx - sx * w * 0.04f, by, w * 0.12f, h * 0.05f, 2), SdRoundBox(x, y, bx, by - sy * h * 0.04f, w * 0.05f, h * 0.12f, 2));
        });
        // The bars reach as far out as the body does but have much smaller corner radii, so
        // without this clip metal could stick out past the block's rounded corners.
        b.Intersect(body);
        c.Paint(b, [&](float x, float y) { return Material(Bronze(), x, y, 10, seed + 2u); });
        Bevel(c, b, 2.5f, 0.6f, 0.5f);
        Dab(c, bx, by, w * 0.015f, Hex(0x2a1708, 0.9f));
    }
    // Moss takes the whole body as its mask and follows the rune and brackets, so it can grow
    // across them. The body bevel comes after it and shades the moss along with the stone.
    Moss(c, body, RuinStone().accent, 0.25f, w * 0.12f, seed + 3u);
    Bevel(c, body, w * 0.05f, 0.45f, 0.6f);
}

void PaintDoor(Canvas& c, PaintContext& ctx)
{
    float w = float(c.Width()), h = float(c.Height()), cx = w * 0.5f;
    uint32_t seed = ctx.spec.seed;
    Mask slab = Mask::FromSdf(c.Width(), c.Height(), [&](float x, float y) { return SdRoundBox(x, y, cx, h * 0.5f, w * 0.47f, h * 0.495f, w * 0.08f); });
    c.Paint(slab, [&](float x, float y) {
        Rgba m = Material(CaveStone(), x, y, w * 0.6f, seed, 0.07f);
        // The spacing of the joints follows the width, so a taller door gets more stones, not
        // stretched ones. With w = 64 a joint starts every 70.4 pixels.
        float course = std::fmod(y, w * 1.1f);
        // The first two pixels of each course are darkened to 0.6 as the joint. Elsewhere the
        // stone dims slightly towards the sides, to 1 - 0.15 * 0.5 = 0.925 at the canvas edge.
        return Scale(m, course < 2.0f ? 0.6f : 1.0f - 0.15f * Clamp01(std::fabs(x - cx) / w));
    });
    for (float by : {h * 0.12f, h * 0.88f})
    {
        // The band's half height is taken from the width, so the straps keep their proportions
        // however tall the door is.
        Mask band = Mask::FromSdf(c.Width(), c.Height(), [&](float x, float y) { return SdRoundBox(x, y, cx, by, w * 0.47f, w * 0.09f, 2); });
        band.Intersect(slab);
        c.Paint(band, [&](float x, float y) { return Material(Bronze(), x, y, 12, seed + 1u); });
        Bevel(c, band, 3, 0.6f, 0.5f);
    }
    // Glowing rune channel: lit while the door's group is powered (the tint is the game's).
    Mask channel = Mask::FromSdf(c.Width(), c.Height(), [&](float x, float y) {
        float line = SdSegment(x, y, cx, h * 0.22f, cx, h * 0.78f, w * 0.05f);
        float dia = SdPolygon(x, y, {{cx, h * 0.42f}, {cx + w * 0.18f, h * 0.5f}, {cx, h * 0.58f}, {cx - w * 0.18f, h * 0.5f}});
        // Taking the absolute value turns the filled diamond into an outline: the distance is 0 on
        // its border and grows both inwards and outwards, and subtracting 0.03w gives that border
        // its thickness. The vertical line still runs through the hollow middle.
        return std::min(line, std::fabs(dia) - w * 0.03f);
    });
    OuterGlow(c, channel, w * 0.15f, Hex(0x4fd6c0, 0.6f));
    c.Paint(channel, [](float, float) { return Hex(0x9ff8ea); });
    Bevel(c, slab, w * 0.08f, 0.4f, 0.6f);
}

// Each frame is one step of the press, and t drives the plate height, glow and gem together. The
// material seeds are fixed numbers, so the texture input does not change between frames and the
// spec's seed has no effect here.
void PaintFloorButton(Canvas& c, PaintContext& ctx)
{
    int frames = ctx.rows * ctx.cols;
    PaintFrames(c, ctx, [&](Canvas& cell, int frame) {
        float w = float(cell.Width()), h = float(cell.Height()), cx = w * 0.5f;
        // Dividing by frames - 1 lets the last frame reach exactly 1. With five frames t is 0,
        // 0.25, 0.5, 0.75 and 1. A single frame would divide by zero, so it stays at 0.
        float t = frames > 1 ? float(frame) / float(frames - 1) : 0.0f; // 0 up, 1 fully pressed
        Mask base = Mask::FromSdf(cell.Width(), cell.Height(), [&](float x, float y) { return SdRoundBox(x, y, cx, h * 0.82f, w * 0.47f, h * 0.16f, 4); });
        DropShadow(cell, base, 0, 2, 3, Hex(0x000000, 0.5f));
        cell.Paint(base, [&](float x, float y) { return Material(RuinStone(), x, y, 20, 3u); });
        Bevel(cell, base, 3, 0.4f, 0.5f);
        float top = h * (0.42f + 0.3f * t);
        Mask plate = Mask::FromSdf(cell.Width(), cell.Height(), [&](float x, float y) {
            // Only the upper edge moves. Centre and half height both follow from top, which keeps
            // the lower edge at 0.78h + 1: top goes from 0.42h to 0.72h while the plate shrinks
            // into the base.
            return SdRoundBox(x, y, cx, (top + h * 0.78f) * 0.5f, w * 0.36f, (h * 0.78f - top) * 0.5f + 1, 3);
        });
        if (t > 0.0f) OuterGlow(cell, plate, h * 0.25f, Hex(0x4fd6c0, 0.7f * t));
        cell.Paint(plate, [&](float x, float y) { return Mix(Material(Bronze(), x, y, 14, 5u), Hex(0x9ff8ea), 0.35f * t); });
        Bevel(cell, plate, 3, 0.6f, 0.5f);
        Mask gem = Mask::FromSdf(cell.Width(), cell.Height(), [&](float x, float y) { return SdRoundBox(x, y, cx, top + 6, w * 0.12f, 2.5f, 2.5f); });
        cell.Paint(gem, [&](float, float) { return Mix(Hex(0x1c4a44), Hex(0xe6fffb), t); });
    });
}

void PaintPedestal(Canvas& c, PaintContext& ctx)
{
    float w = float(c.Width()), h = float(c.Height()), cx = w * 0.5f;
    uint32_t seed = ctx.spec.seed;
    auto shape = [&](float x, float y) {
        float top = SdRoundBox(x, y, cx, h * 0.12f, w * 0.44f, h * 0.07f, 6);
        // The half width grows with the distance from mid height, which gives the neck its waist.
        // With w = 100 and h = 200 it is 22 at the middle and about 30 at the ends, 68 pixels
        // away.
        float neck = SdRoundBox(x, y, cx, h * 0.5f, w * 0.22f + std::fabs(y - h * 0.5f) * 0.12f, h * 0.34f, 4);
        float foot = SdRoundBox(x, y, cx, h * 0.9f, w * 0.46f, h * 0.09f, 6);
        return std::min({top, neck, foot});
    };
    Mask m = Mask::FromSdf(c.Width(), c.Height(), shape);
    c.Paint(m, [&](float x, float y) {
        Rgba s = Material(RuinStone(), x, y, w * 0.35f, seed, 0.08f);
        // Brightness falls from 1.1 on the left to 0.65 on the right, so the flat stone looks
        // round and lit from the left.
        return Scale(s, 1.1f - 0.45f * Smooth(cx - w * 0.2f, cx + w * 0.45f, x));
    });
    Mask rune = Mask::FromSdf(c.Width(), c.Height(), [&](float x, float y) {
        return std::min(SdRing(x, y, cx, h * 0.5f, w * 0.1f, w * 0.025f), SdSegment(x, y, cx, h * 0.36f, cx, h * 0.64f, w * 0.015f));
    });
    OuterGlow(c, rune, w * 0.08f, Hex(0x4fd6c0, 0.6f));
    c.Paint(rune, [](float, float) { return Hex(0x9ff8ea); });
    Moss(c, m, RuinStone().accent, 0.35f, w * 0.1f, seed + 2u);
    Bevel(c, m, w * 0.04f, 0.45f, 0.6f);
}

// The hand is one union of cuff, palm, fingers and thumb, so glow, metal and bevel treat it as a
// single piece without inner seams. The cuff grooves and the gem go on top afterwards.
void PaintGauntlet(Canvas& c, PaintContext& ctx)
{
    float w = float(c.Width()), h = float(c.Height());
    uint32_t seed = ctx.spec.seed;
    auto shape = [&](float x, float y) {
        float cuff = SdRoundBox(x, y, w * 0.5f, h * 0.8f, w * 0.2f, h * 0.13f, 8);
        float palm = SdRoundBox(x, y, w * 0.5f, h * 0.5f, w * 0.22f, h * 0.17f, 10);
        float d = std::min(cuff, palm);
        for (int f = 0; f < 4; ++f)
        {
            // The fingers stand at 0.34w, 0.446w, 0.552w and 0.658w. The outer two are 0.2h long
            // and the middle two 0.26h, which gives the hand its uneven tips.
            float fx = w * (0.34f + f * 0.106f), len = h * (f == 0 || f == 3 ? 0.2f : 0.26f);
            d = std::min(d, SdSegment(x, y, fx, h * 0.4f, fx, h * 0.4f - len, w * 0.045f));
        }
        return std::min(d, SdSegment(x, y, w * 0.3f, h * 0.55f, w * 0.14f, h * 0.38f, w * 0.05f));
    };
    Mask m = Mask::FromSdf(c.Width(), c.Height(), shape);
    OuterGlow(c, m, w * 0.1f, Hex(0x4fd6c0, 0.35f));
    c.Paint(m, [&](float x, float y) { return Scale(Material(Bronze(), x, y, w * 0.2f, seed), 1.1f - 0.4f * Smooth(w * 0.3f, w * 0.75f, x)); });
    Bevel(c, m, w * 0.035f, 0.6f, 0.6f);
    // The cuff spans 0.67h to 0.93h, so both grooves fall on it. Moving the cuff means moving
    // these two heights as well.
    for (float ly : {h * 0.7f, h * 0.9f})
        FillShape(c, w * 0.28f, ly - 3, w * 0.72f, ly + 3, [&](float x, float y) { return SdSegment(x, y, w * 0.31f, ly, w * 0.69f, ly, 1.2f); },
                  [](float, float) { return Hex(0x2a1708, 0.8f); });
    // The corners are built once outside the distance function, which would otherwise create the
    // list again for each sample.
    std::vector<Vec2> gem = {{w * 0.5f, h * 0.4f}, {w * 0.59f, h * 0.5f}, {w * 0.5f, h * 0.6f}, {w * 0.41f, h * 0.5f}};
    Mask g = Mask::FromSdf(c.Width(), c.Height(), [&](float x, float y) { return SdPolygon(x, y, gem); });
    OuterGlow(c, g, w * 0.1f, Hex(0x5ff5dd, 0.9f), 1.6f);
    // The shade runs diagonally, pale at the upper left and dark at the lower right. On a 100
    // pixel square the centre gives (5 + 5) / 20 = 0.5.
    c.Paint(g, [&](float x, float y) { return Mix(Hex(0xe6fffb), Hex(0x1c9e8c), Clamp01((x - w * 0.45f + y - h * 0.45f) / (w * 0.2f))); });
}

void PaintTorchFlame(Canvas& c, PaintContext& ctx)
{
    int frames = ctx.rows * ctx.cols;
    PaintFrames(c, ctx, [&](Canvas& cell, int frame) {
        float w = float(cell.Width()), h = float(cell.Height()), cx = w * 0.5f;
        float phase = float(frame) / float(frames); // loops: frame n wraps to frame 0
        // The noise below is sampled at the cosine and sine of this angle, on a circle, so the
        // path closes and the last frame leads back into the first without a jump.
        float ang = phase * 6.2831853f;
        // Wooden handle and a bronze cup.
        Mask handle = Mask::FromSdf(cell.Width(), cell.Height(), [&](float x, float y) { return SdSegment(x, y, cx, h * 0.66f, cx + 1, h * 0.98f, w * 0.07f); });
        cell.Paint(handle, [&](float x, float y) { return Material(Leather(), x, y, 8, 2u); });
        Mask cup = Mask::FromSdf(cell.Width(), cell.Height(), [&](float x, float y) {
            return SdPolygon(x, y, {{cx - w * 0.2f, h * 0.58f}, {cx + w * 0.2f, h * 0.58f}, {cx + w * 0.1f, h * 0.7f}, {cx - w * 0.1f, h * 0.7f}});
        });
        cell.Paint(cup, [&](float x, float y) { return Material(Bronze(), x, y, 8, 3u); });
        Bevel(cell, cup, 2, 0.6f, 0.5f);
        // Flame: a teardrop pushed around by looping noise.
        auto flame = [&](float x, float y, float scale) {
            // The tip height swings twice per loop. A whole number of swings is needed for the
            // loop to close. With h = 100 the tip moves between 6 and 14.
            float base = h * 0.58f, tip = h * (0.1f + 0.04f * std::sin(ang * 2.0f));
            // Height along the flame: 0 at the cup's rim and below, 1 at the tip and above.
            float t = Clamp01((base - y) / (base - tip));
            // Multiplying by t pins the root to the cup and lets the tip swing furthest.
            float sway = (GradientNoise(std::cos(ang) * 1.5f + t * 2.0f, std::sin(ang) * 1.5f, 5u)) * w * 0.14f * t;
            // The square root closes the flame at the tip, and the sine makes it bulge about a
            // third of the way up. At the root the half width is about 0.19w, just inside the
            // cup's rim of 0.2w.
            float width = w * 0.24f * scale * std::sqrt(std::max(0.0f, 1.0f - t)) * (0.55f + 0.45f * std::sin(t * 3.14159f + 0.6f));
            float wob = GradientNoise(x / 7.0f + std::cos(ang) * 2.0f, y / 7.0f + std::sin(ang) * 2.0f, 9u) * 2.5f;
            // The flame ends four pixels below the rim. It is painted after the cup, so this
            // overlap hides any gap between them.
            if (y > base + 4) return y - base - 4;
            return std::fabs(x - cx - sway) - width + wob;
        };
        Mask outer = Mask::FromSdf(cell.Width(), cell.Height(), [&](float x, float y) { return flame(x, y, 1.0f); }, 1.5f);
        // Sampling at y + 0.05h lifts the core by that much, and the scale of 0.5 halves its
        // width. It shares the sway and wobble of the outer flame, so the two move together.
        Mask core = Mask::FromSdf(cell.Width(), cell.Height(), [&](float x, float y) { return flame(x, y + h * 0.05f, 0.5f); }, 2.0f);
        Dab(cell, cx, h * 0.42f, w * 0.45f, Hex(0xff8a2a, 0.35f));
        cell.Paint(outer, [&](float, float y) { return Mix(Hex(0xff5a1a, 0.7f), Hex(0xffa030), Clamp01((y - h * 0.1f) / (h * 0.45f))); });
        cell.Paint(core, [&](float, float y) { return Mix(Hex(0xffe070), Hex(0xfffbe8), Clamp01((y - h * 0.25f) / (h * 0.3f))); });
        for (int e = 0; e < 3; ++e)
        {
            // The three sparks are a third of a loop apart: at phase 0.5 their lives are 0.5, 0.83
            // and 0.17. A spark fades out as its life nears 1, which hides its jump back to the
            // start.
            float life = std::fmod(phase + e / 3.0f, 1.0f);
            float ex = cx + std::sin((e + 1) * 2.3f + life * 4.0f) * w * 0.2f, ey = h * (0.35f - 0.3f * life);
            Dab(cell, ex, ey, 1.4f, Hex(0xffc060, 1.0f - life));
        }
    });
}

// The width serves for both axes, so the picture is centred only on a square canvas.
void PaintProjectile(Canvas& c, PaintContext&)
{
    float w = float(c.Width()), cx = w * 0.5f;
    Dab(c, cx, cx, w * 0.28f, Hex(0x4fd6c0, 0.7f));
    Dab(c, cx, cx, w * 0.14f, Hex(0xb8fff2, 0.95f));
    Dab(c, cx, cx, w * 0.06f, Hex(0xffffff, 1.0f));
    for (int k = 0; k < 4; ++k)
    {
        // Quarter turns give four rays, and the extra 0.4 radians tilts the cross off the axes.
        float a = k * 1.5707963f + 0.4f;
        FillShape(c, 0, 0, w, w, [&](float x, float y) {
            return SdSegment(x, y, cx, cx, cx + std::cos(a) * w * 0.42f, cx + std::sin(a) * w * 0.42f, 0.8f);
        }, [&](float x, float y) { return Hex(0xe6fffb, 0.8f * (1.0f - Length(x - cx, y - cx) / (w * 0.45f))); });
    }
}

void PaintBeam(Canvas& c, PaintContext&)
{
    float w = float(c.Width()), h = float(c.Height());
    // The shape of the canvas picks the picture, not the variant: a square one gets the flare, so
    // a beam strip must not be square.
    if (w == h)
    {
        // Flare: a bright star where the aim lands.
        float cx = w * 0.5f;
        Dab(c, cx, cx, w * 0.22f, Hex(0x4fd6c0, 0.6f));
        auto star = StarPoints(cx, cx, 4, w * 0.48f, w * 0.06f, 0.0f);
        Mask s = Mask::FromSdf(c.Width(), c.Height(), [&](float x, float y) { return SdPolygon(x, y, star); }, 2.0f);
        // Opacity falls with distance from the centre. The star's points reach 0.48w, where only
        // 0.04 is left, so they fade out instead of ending bluntly.
        c.Paint(s, [&](float x, float y) { return Hex(0xe6fffb, 1.0f - Length(x - cx, y - cx) / (w * 0.5f)); });
        Dab(c, cx, cx, w * 0.06f, Hex(0xffffff));
        return;
    }
    // Beam strip: stretched along x by the game, bright core, soft edges.
    c.PaintAll([&](float x, float y) {
        float d = std::fabs(y - h * 0.5f) / (h * 0.5f);
        // The noise depends on x alone, so a whole column brightens or dims together and the beam
        // keeps its profile.
        float flicker = 0.85f + 0.15f * GradientNoise(x / 12.0f, 0.5f, 3u);
        // A narrow core plus a wide halo. At d = 0.3 the core is down to about 0.03 while the halo
        // still gives 0.35. On the centre line they add up to 1.55, so the clamp hides small
        // flicker there and it shows in the soft edges.
        float core = std::exp(-d * d * 40.0f), halo = std::exp(-d * d * 5.0f) * 0.55f;
        Rgba col = Mix(Hex(0x4fd6c0), Hex(0xffffff), core);
        return WithAlpha(col, Clamp01((core + halo) * flicker));
    });
}

// Only the dust puff reads the seed; the other shapes are the same for each seed. Centres use the
// width for both axes, so a square canvas is expected. Variants outside 0 to 3 give the ember.
void PaintParticle(Canvas& c, PaintContext& ctx)
{
    float w = float(c.Width()), cx = w * 0.5f;
    uint32_t seed = ctx.spec.seed;
    switch (ctx.spec.variant)
    {
    case 0: Dab(c, cx, cx, w * 0.2f, Hex(0xffffff)); break; // soft dot, tinted by the emitter
    case 1: // spark: four-point star
    {
        auto star = StarPoints(cx, cx, 4, w * 0.46f, w * 0.08f, 0.785f);
        Dab(c, cx, cx, w * 0.16f, Hex(0xffffff, 0.8f));
        Mask s = Mask::FromSdf(c.Width(), c.Height(), [&](float x, float y) { return SdPolygon(x, y, star); }, 1.5f);
        c.Paint(s, [&](float x, float y) { return Hex(0xffffff, 1.0f - Length(x - cx, y - cx) / (w * 0.5f)); });
        break;
    }
    case 2: // dust puff
        c.PaintAll([&](float x, float y) {
            float d = Length(x - cx, y - cx) / (w * 0.5f);
            float n = Fbm(x / (w * 0.25f), y / (w * 0.25f), 4, seed) * 0.5f + 0.5f;
            // The ramp is full up to d = 0.14 and reaches zero at about 0.86, so the puff ends
            // before the canvas does and shows no square border. The noise then cuts holes into
            // it.
            return Hex(0xe8dcc8, Clamp01((1.0f - d) * 1.4f - 0.2f) * Smooth(0.25f, 0.7f, n));
        });
        break;
    case 3: // leaf
    {
        float a = 0.6f;
        Mask leaf = Mask::FromSdf(c.Width(), c.Height(), [&](float x, float y) {
            float dx = x - cx, dy = y - cx;
            float u = dx * std::cos(a) - dy * std::sin(a), v = dx * std::sin(a) + dy * std::cos(a);
            // Scaling the axes separately makes an ellipse with half axes 0.18w and 0.4w. The
            // value is 0 on its edge and negative inside, but along the long axis it is only an
            // approximate distance.
            return Length(u / (w * 0.18f), v / (w * 0.4f)) * w * 0.18f - w * 0.18f;
        });
        c.Paint(leaf, [&](float x, float y) { return Mix(Hex(0x9fd060), Hex(0x3f7a2a), Clamp01((x - y) / w + 0.5f)); });
        FillShape(c, 0, 0, w, w, [&](float x, float y) {
            return SdSegment(x, y, cx - std::sin(a) * w * 0.38f, cx + std::cos(a) * w * 0.38f, cx + std::sin(a) * w * 0.38f, cx - std::cos(a) * w * 0.38f, 0.7f);
        }, [](float, float) { return Hex(0x2a4a1a, 0.7f); });
        break;
    }
    default: // ember
        Dab(c, cx, cx, w * 0.22f, Hex(0xff7a20, 0.6f));
        Dab(c, cx, cx, w * 0.08f, Hex(0xfff0b0));
        break;
    }
}

void PaintFog(Canvas& c, PaintContext& ctx)
{
    float w = float(c.Width()), h = float(c.Height());
    uint32_t seed = ctx.spec.seed;
    c.PaintAll([&](float x, float y) {
        // Both values are 0 at the nearest border and reach 1 at 0.3w or 0.35h inside. Their
        // product below is therefore 0 on all four sides, and the fog sprite shows no hard edge.
        float ex = std::min(x, w - x) / (w * 0.3f), ey = std::min(y, h - y) / (h * 0.35f);
        float edge = Smooth(0.0f, 1.0f, std::min(ex, 1.0f)) * Smooth(0.0f, 1.0f, std::min(ey, 1.0f));
        float n = Fbm(x / (w * 0.22f), y / (h * 0.35f), 5, seed) * 0.5f + 0.5f;
        return Hex(0xc8d4e0, Clamp01(edge * Smooth(0.3f, 0.8f, n) * 0.85f));
    });
}

void PaintLight(Canvas& c, PaintContext& ctx)
{
    float w = float(c.Width()), h = float(c.Height()), cx = w * 0.5f, cy = h * 0.5f;
    uint32_t seed = ctx.spec.seed;
    switch (ctx.spec.variant)
    {
    case 0: // radial: smooth falloff to exactly nothing at the rim
        c.PaintAll([&](float x, float y) {
            float d = Clamp01(Length(x - cx, y - cy) / (w * 0.5f));
            // The squared form also flattens out at the rim, so no ring is visible where the light
            // ends. Halfway out, at d = 0.5, it is 0.75 * 0.75 = 0.56.
            float k = (1.0f - d * d) * (1.0f - d * d);
            return Hex(0xffffff, k);
        });
        break;
    case 1: // torch: warm, with soft flicker lobes
        c.PaintAll([&](float x, float y) {
            float dx = x - cx, dy = y - cy, d = Clamp01(Length(dx, dy) / (w * 0.5f));
            float a = std::atan2(dy, dx);
            // Sampling by cosine and sine, not by the angle itself, avoids a seam where the angle
            // jumps from pi to -pi.
            float lobes = 0.85f + 0.15f * GradientNoise(std::cos(a) * 2.0f, std::sin(a) * 2.0f, seed);
            // A smaller lobe shortens the reach: at 0.85 the light ends at d = 0.85. The clamp
            // must come before the power, since a negative base with a fractional exponent gives
            // NaN.
            float k = std::pow(Clamp01(1.0f - d / lobes), 2.2f);
            return WithAlpha(Mix(Hex(0xff8a3a), Hex(0xfff0c8), k * k), k);
        });
        break;
    case 2: // cone: a spot shining downwards from the top centre
        c.PaintAll([&](float x, float y) {
            // The half width grows from 0.08w at the top to 0.48w at the bottom, so it stays
            // inside the canvas and is never zero in the division below.
            float t = y / h, half = 0.08f + 0.4f * t;
            float across = std::fabs(x - cx) / (w * half);
            float k = Clamp01(1.0f - across) * Smooth(0.0f, 0.15f, t) * (1.0f - Smooth(0.6f, 1.0f, t));
            return Hex(0xfff4e0, k * k);
        });
        break;
    case 3: // beam light along x
        c.PaintAll([&](float x, float y) {
            float d = std::fabs(y - cy) / (h * 0.5f);
            float ends = Smooth(0.0f, 0.1f, x / w) * Smooth(0.0f, 0.1f, 1.0f - x / w);
            // The bell curve alone would leave about 0.02 at d = 1, a faint line along the border.
            // The factor 1 - d brings it to exactly 0, and ends does the same for the first and
            // last tenth of the length.
            return Hex(0xbffff4, std::exp(-d * d * 4.0f) * ends * (1.0f - d));
        });
        break;
    default: // the fallback light: a pale glow with a question mark, easy to spot in a level
    {
        c.PaintAll([&](float x, float y) {
            float d = Clamp01(Length(x - cx, y - cy) / (w * 0.5f));
            return Hex(0xd8c8ff, (1.0f - d) * (1.0f - d) * 0.8f);
        });
        TextStyle st;
        st.face = Face::SansExtraBold;
        st.top = Hex(0xffffff);
        st.bottom = Hex(0xe0d0ff);
        st.glow = Hex(0xffffff, 0.6f);
        st.glowRadius = w * 0.04f;
        Label(c, ctx.text, "?", st, h * 0.5f, cx, cy, w);
        break;
    }
    }
}

void PaintWater(Canvas& c, PaintContext& ctx)
{
    float w = float(c.Width()), h = float(c.Height());
    uint32_t seed = ctx.spec.seed;
    c.PaintAll([&](float x, float y) {
        float t = y / h;
        Rgba base = Mix(Hex(0x3fa8b8), Hex(0x0a2a3a), Smooth(0.0f, 1.0f, t));
        // Caustics: bright seams between cells, fading with depth; repeats across the width.
        Cells cell = Cellular(x / w * 6.0f, y / h * 6.0f, seed);
        // f2 - f1 is 0 where two cells meet, so gaps below 0.12 become the bright seams. The edges
        // are given high to low, which makes the result rise as the gap shrinks.
        float seam = Smooth(0.12f, 0.0f, cell.f2 - cell.f1) * (1.0f - t) * 0.45f;
        // The surface line covers the top six pixels whatever the height of the canvas.
        float surface = Smooth(6.0f, 0.0f, y) * 0.6f;
        Rgba col = Mix(base, Hex(0xd8fff8), Clamp01(seam + surface));
        // Deeper water is more opaque, from 0.55 up to 0.9 at the bottom. The surface line adds up
        // to 0.18, so the very top has 0.73.
        return WithAlpha(col, 0.55f + 0.35f * t + surface * 0.3f);
    });
}
