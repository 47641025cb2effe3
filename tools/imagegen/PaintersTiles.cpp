// Tilesets: 64-pixel tiles on an 8 × 8 grid. Solid pieces share one masonry pattern that
// repeats every tile, so any two pieces meet without a seam.
//
// Layout (tile number = row × 8 + column, as the map editor counts from 0):
//   row 0: ground top-left, top, top-right, top single column, platform left, middle, right, single
//   row 1: left edge, fill, right edge, single column middle, inner corner top-left, inner corner
//          top-right, fill cracked, fill with rune
//   row 2: bottom-left, bottom, bottom-right, single column bottom, inner corner bottom-left,
//          inner corner bottom-right, single block, ceiling with drips
//   row 3: background wall A, wall B, wall cracked, wall mossy, pillar capital, pillar shaft,
//          pillar base, wall with rune
//   row 4: vine top, vine middle, vine end, grass tuft, hanging moss, fern, roots, rubble
//   row 5: window arch top, window opening, wall sconce, chain, wall broken top, dark wall,
//          wall broken left, wall broken right
//   row 6: mossy top-left, flowered top, mossy top-right, fill with roots, deep fill, top with
//          rubble, cracked platform middle, small stone
//   row 7: small stalactite, large stalactite, hanging roots, cobweb, mushrooms, glow crystal,
//          puddle, ivy patch
#include <cmath>

#include "Paint.h"
#include "Painters.h"

namespace
{
constexpr float T = 64.0f; // tile size in pixels

enum class Kind
{
    Solid, Wall, PillarCap, PillarShaft, PillarBase, WindowTop, WindowMid, Sconce, Chain,
    Vine, Grass, Moss, Fern, Roots, Rubble, Stalactite, Cobweb, Mushrooms, Crystal, Puddle, Ivy,
};

struct Tile
{
    Kind kind;
    uint8_t open = 0;    // exposed sides of a solid piece: 1 top, 2 left, 4 right, 8 bottom
    uint8_t inner = 0;   // inner corners: 1 top-left, 2 top-right, 4 bottom-left, 8 bottom-right
    float slab = T;      // bottom of a platform slab
    int style = 0;       // 0 plain, 1 cracked, 2 rune, 3 heavy moss, 4 flowers, 5 roots, 6 deep, 7 rubble
};

enum : uint8_t { Top = 1, Left = 2, Right = 4, Bottom = 8 };

const Tile kTiles[64] = {
    {Kind::Solid, Top | Left}, {Kind::Solid, Top}, {Kind::Solid, Top | Right}, {Kind::Solid, Top | Left | Right},
    {Kind::Solid, Top | Left | Bottom, 0, 30}, {Kind::Solid, Top | Bottom, 0, 30}, {Kind::Solid, Top | Right | Bottom, 0, 30},
    {Kind::Solid, Top | Left | Right | Bottom, 0, 30},

    {Kind::Solid, Left}, {Kind::Solid, 0}, {Kind::Solid, Right}, {Kind::Solid, Left | Right}, {Kind::Solid, 0, 1},
    {Kind::Solid, 0, 2}, {Kind::Solid, 0, 0, T, 1}, {Kind::Solid, 0, 0, T, 2},

    {Kind::Solid, Bottom | Left}, {Kind::Solid, Bottom}, {Kind::Solid, Bottom | Right}, {Kind::Solid, Left | Right | Bottom},
    {Kind::Solid, 0, 4}, {Kind::Solid, 0, 8}, {Kind::Solid, Top | Left | Right | Bottom}, {Kind::Solid, Bottom, 0, T, 5},

    {Kind::Wall}, {Kind::Wall, 0, 0, T, 7}, {Kind::Wall, 0, 0, T, 1}, {Kind::Wall, 0, 0, T, 3}, {Kind::PillarCap},
    {Kind::PillarShaft}, {Kind::PillarBase}, {Kind::Wall, 0, 0, T, 2},

    {Kind::Vine, 0, 0, T, 0}, {Kind::Vine, 0, 0, T, 1}, {Kind::Vine, 0, 0, T, 2}, {Kind::Grass}, {Kind::Moss}, {Kind::Fern},
    {Kind::Roots}, {Kind::Rubble},

    {Kind::WindowTop}, {Kind::WindowMid}, {Kind::Sconce}, {Kind::Chain}, {Kind::Wall, Top}, {Kind::Wall, 0, 0, T, 6},
    {Kind::Wall, Left}, {Kind::Wall, Right},

    {Kind::Solid, Top | Left, 0, T, 3}, {Kind::Solid, Top, 0, T, 4}, {Kind::Solid, Top | Right, 0, T, 3},
    {Kind::Solid, 0, 0, T, 5}, {Kind::Solid, 0, 0, T, 6}, {Kind::Solid, Top, 0, T, 7}, {Kind::Solid, Top | Bottom, 0, 30, 1},
    {Kind::Solid, Top | Left | Right | Bottom, 0, 0, 0},

    {Kind::Stalactite, 0, 0, T, 0}, {Kind::Stalactite, 0, 0, T, 1}, {Kind::Roots, 0, 0, T, 1}, {Kind::Cobweb},
    {Kind::Mushrooms}, {Kind::Crystal}, {Kind::Puddle}, {Kind::Ivy},
};

// A tileset variant: every frame keeps its meaning (the map tools lay rooms out by frame), only
// the stone, its joints, the growth and the glow change, so a room switches by naming another tileset.
enum class Joints { Bricks, Rubble, Flags, Ashlar };

struct Look
{
    Palette stone;
    Rgba moss, grassLight, wallTint;
    Joints joints = Joints::Bricks;
    float wallShade = 0.42f;             // how far the background wall sinks behind the solid rock
    float growth = 1.0f;                 // height of the moss caps and grass on open tops
    Rgba glow = Hex(0x4fd6c0), glowCore = Hex(0x7ff0e0), glowPale = Hex(0xe6fffb), glowDeep = Hex(0x1c9e8c);
    Rgba skyHigh = Hex(0x0b1026), skyLow = Hex(0x1d2a4f); // seen through the window openings
    Rgba wood = Hex(0x3d2a1a);           // roots
    Rgba inlay{};                        // a metal line along the joints (alpha 0: none)
    float wet = 0;                       // streaks and drips of water running down the stone
    Rgba water = Hex(0x6fa8c8), waterLight = Hex(0xcfefff);
};

Look LookFor(int variant)
{
    Look look{RuinStone(), Hex(0x4f6f22), Hex(0xa8c860), Hex(0x6a6a8a)};
    switch (variant)
    {
    case 1: // a cavern: rough blue-grey rock without courses, lush moss, cold teal glow
        look = {CaveStone(), Hex(0x2f6b3c), Hex(0x7fc07a), Hex(0x5a6a8a)};
        look.joints = Joints::Rubble;
        look.growth = 1.3f;
        look.skyHigh = Hex(0x02060a), look.skyLow = Hex(0x0c1a1e);
        break;
    case 2: // a flooded cistern: square green-grey flags, algae, running water, pale blue glow
        look = {{Hex(0x1d2b2b), Hex(0x3f5a56), Hex(0x7f9c93), Hex(0x2f7a6a)}, Hex(0x1f5f4f), Hex(0x6fbfa0), Hex(0x3a5a6a)};
        look.joints = Joints::Flags;
        look.wallShade = 0.38f;
        look.growth = 0.7f;
        look.glow = Hex(0x5fb8ff), look.glowCore = Hex(0xa8e0ff), look.glowPale = Hex(0xf0faff), look.glowDeep = Hex(0x2a6fb0);
        look.skyHigh = Hex(0x041418), look.skyLow = Hex(0x0d3a3a);
        look.wood = Hex(0x27352a);
        look.wet = 1.0f;
        look.water = Hex(0x4f9fa8), look.waterLight = Hex(0xbff7ef);
        break;
    case 3: // the sanctum: pale veined ashlar with gilded joints, little growth, warm gold light, dawn beyond
        look = {{Hex(0x5a4e5e), Hex(0xa89aa8), Hex(0xe8dcd0), Hex(0xd9a441)}, Hex(0x5f7a4a), Hex(0xc8d890), Hex(0x8a7a9a)};
        look.joints = Joints::Ashlar;
        look.wallShade = 0.5f;
        look.growth = 0.55f;
        look.glow = Hex(0xffc860), look.glowCore = Hex(0xffe8b0), look.glowPale = Hex(0xfff8e8), look.glowDeep = Hex(0xc07a20);
        look.skyHigh = Hex(0x4a3a78), look.skyLow = Hex(0xf0a070);
        look.wood = Hex(0x4a3a2a);
        look.inlay = Hex(0xe8c060, 0.85f);
        look.water = Hex(0x8fb0d0), look.waterLight = Hex(0xfff0d8);
        break;
    default: break;
    }
    return look;
}

// Rough stones that repeat every tile: nearest and second-nearest points of a jittered 3 × 3 grid
// whose cells wrap at the tile's edge.
Cells TileStones(float x, float y, uint32_t seed)
{
    const int n = 3;
    float gx = x / T * n, gy = y / T * n;
    int ix = int(std::floor(gx)), iy = int(std::floor(gy));
    Cells c{9.0f, 9.0f, 0};
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i)
        {
            uint32_t cx = uint32_t(((ix + i) % n + n) % n), cy = uint32_t(((iy + j) % n + n) % n);
            float px = float(ix + i) + 0.2f + 0.6f * Random01(cx, cy, seed);
            float py = float(iy + j) + 0.2f + 0.6f * Random01(cx, cy, seed + 7u);
            float d = Length(px - gx, py - gy);
            if (d < c.f1) { c.f2 = c.f1; c.f1 = d; c.id = Hash(cx, cy, seed); }
            else if (d < c.f2) c.f2 = d;
        }
    return c;
}

// Where a stone of the pattern sits: distance to its joint in pixels, a per-stone number and the
// distances to its top and left edges (for the lit lips).
struct Stone
{
    float edge, tone, fromTop, fromLeft, toBottom, toRight;
    int course;
};

Stone StoneAt(const Look& look, float x, float y, uint32_t seed)
{
    switch (look.joints)
    {
    case Joints::Rubble:
    {
        Cells cell = TileStones(x, y, seed + 31u);
        float edge = (cell.f2 - cell.f1) * T / 3.0f * 0.5f;
        float lip = edge * 1.4f;
        return {edge, Random01(cell.id), lip, lip, lip * 0.8f, lip * 0.8f, int(cell.id & 1)};
    }
    case Joints::Flags:
    {
        // Square flags of half a tile, aligned: a cistern's lining.
        float bx = std::fmod(x + 640.0f, 32.0f), by = std::fmod(y + 640.0f, 32.0f);
        int course = int(std::floor(y / 32.0f)), column = int(std::floor(x / 32.0f));
        float edge = std::min({bx, 32.0f - bx, by, 32.0f - by});
        return {edge, Random01(uint32_t(course & 1), uint32_t(column & 1), seed + 5u), by, bx, 32.0f - by, 32.0f - bx, course};
    }
    case Joints::Ashlar:
    case Joints::Bricks:
    default:
    {
        // Two courses a tile, offset by half a block; ashlar blocks are a full tile long and shallow-jointed.
        int course = int(std::floor(y / 32.0f));
        float offset = (course & 1) ? 32.0f : 0.0f;
        float bx = std::fmod(x + offset + 640.0f, 64.0f), by = std::fmod(y + 640.0f, 32.0f);
        float edge = std::min({bx, 64.0f - bx, by, 32.0f - by});
        return {edge, Random01(uint32_t(course & 1), seed, 77u), by, bx, 32.0f - by, 64.0f - bx, course};
    }
    }
}

// Masonry colour at tile position (x, y); the joints follow the look, every pattern repeating each tile.
Rgba Masonry(const Look& look, float x, float y, uint32_t seed, bool wall)
{
    Stone st = StoneAt(look, x, y, seed);
    float n = TileFbm(x / T, y / T, 2, 5, seed) * 0.5f + 0.5f;
    float fine = TileFbm(x / T, y / T, 8, 2, seed + 3u) * 0.5f + 0.5f;
    const Palette& p = look.stone;
    Rgba c = Mix(p.dark, p.mid, Smooth(0.2f, 0.6f, n));
    c = Mix(c, p.light, Smooth(0.55f, 0.95f, n * 0.7f + fine * 0.35f) * 0.7f);
    if (look.joints == Joints::Ashlar)
    {
        // Veined stone: thin dark veins wandering across the blocks.
        float vein = 1.0f - std::fabs(TileFbm(x / T, y / T, 3, 3, seed + 13u));
        c = Mix(c, Scale(p.mid, 0.7f), Smooth(0.9f, 0.98f, vein) * 0.35f);
    }
    c = Scale(c, look.joints == Joints::Flags ? 0.82f + 0.3f * st.tone : 0.92f + 0.16f * st.tone);
    // Each stone is lit from the upper left: bright top and left lips, dark bottom and right.
    float lip = Smooth(5.0f, 1.5f, st.fromLeft) * 0.18f + Smooth(5.0f, 1.5f, st.fromTop) * 0.22f;
    float dip = Smooth(5.0f, 1.5f, st.toRight) * 0.2f + Smooth(5.0f, 1.5f, st.toBottom) * 0.28f;
    c = Scale(c, 1.0f + lip - dip);
    float mortar = 1.0f - Smooth(0.6f, 2.2f, st.edge);
    if (look.joints == Joints::Ashlar) mortar *= 0.7f;
    c = Mix(c, Scale(p.dark, 0.55f), mortar);
    if (look.inlay.a > 0.0f) c = Mix(c, look.inlay, (1.0f - Smooth(0.3f, 1.2f, st.edge)) * look.inlay.a);
    if (look.wet > 0.0f)
    {
        // Water runs down the lining in streaks that darken and gloss the stone.
        float streak = TileFbm(x / T, 0.5f, 6, 2, seed + 21u) * 0.5f + 0.5f;
        float run = Smooth(0.55f, 0.8f, streak) * (0.6f + 0.4f * (TileFbm(x / T, y / T, 2, 2, seed + 22u) * 0.5f + 0.5f));
        c = Mix(c, Scale(c, 0.6f), run * 0.6f * look.wet);
        c = Mix(c, look.waterLight, run * Smooth(0.6f, 0.95f, fine) * 0.25f * look.wet);
    }
    if (wall) c = Mix(Scale(c, look.wallShade), Scale(look.wallTint, 0.3f), 0.35f);
    return c;
}

// Anti-aliased solid piece with exposed sides, moss on its top and shading along every open edge.
void SolidPiece(Canvas& c, const Tile& t, const Look& look, uint32_t seed, bool wall)
{
    float x0 = (t.open & Left) ? 3.0f : -40.0f, x1 = (t.open & Right) ? T - 3.0f : T + 40.0f;
    float y0 = (t.open & Top) ? 7.0f : -40.0f, y1 = (t.open & Bottom) ? t.slab - 3.0f : T + 40.0f;
    if (t.slab < 1.0f) { x0 = 12; x1 = T - 12; y0 = 30; y1 = T - 4; } // a lone small stone
    auto sd = [&](float x, float y) {
        float d = SdRoundBox(x, y, (x0 + x1) * 0.5f, (y0 + y1) * 0.5f, (x1 - x0) * 0.5f, (y1 - y0) * 0.5f, 7.0f);
        return d + TileFbm(x / T, y / T, 4, 2, seed + 9u) * 2.2f;
    };
    Mask shape = Mask::FromSdf(c.Width(), c.Height(), sd);
    c.Paint(shape, [&](float x, float y) {
        Rgba m = Masonry(look, x, y, seed, wall);
        if (t.style == 1 || t.style == 6)
        {
            float crack = 1.0f - std::fabs(TileFbm(x / T, y / T, 2, 3, seed + 41u));
            m = Mix(m, Scale(look.stone.dark, 0.4f), Smooth(0.93f, 0.985f, crack) * 0.9f);
        }
        if (t.style == 6) m = Scale(m, 0.7f);
        // Open edges: light on the top and left, shade on the right and bottom.
        float d = -sd(x, y);
        if (t.open & Top) m = Scale(m, 1.0f + 0.25f * Smooth(8.0f, 0.0f, y - y0));
        if (t.open & Left) m = Scale(m, 1.0f + 0.12f * Smooth(6.0f, 0.0f, x - x0));
        if (t.open & Right) m = Scale(m, 1.0f - 0.35f * Smooth(8.0f, 0.0f, x1 - x));
        if (t.open & Bottom) m = Scale(m, 1.0f - 0.45f * Smooth(10.0f, 0.0f, y1 - y));
        m = Scale(m, 1.0f - 0.25f * Smooth(1.5f, 0.0f, d));
        // Inner corners: a soft shadow where the open diagonal neighbour sits.
        const float cx[4] = {0, T, 0, T}, cy[4] = {0, 0, T, T};
        for (int k = 0; k < 4; ++k)
            if (t.inner & (1 << k))
            {
                float r = Length(x - cx[k], y - cy[k]);
                m = Scale(m, 1.0f - 0.5f * Smooth(14.0f, 2.0f, r));
            }
        return m;
    });
    if (t.style == 2)
    {
        // A carved spiral rune that glows faintly.
        Mask rune = Mask::FromSdf(c.Width(), c.Height(), [&](float x, float y) {
            return std::min(SdRing(x, y, 32, 32, 11, 2.2f), SdSegment(x, y, 32, 18, 32, 46, 1.3f));
        });
        OuterGlow(c, rune, 4, WithAlpha(look.glow, 0.5f));
        c.Paint(rune, [&](float, float) { return WithAlpha(look.glowCore, 0.9f); });
    }
    if (t.style == 5 && !wall)
        for (int i = 0; i < 3; ++i)
        {
            float rx = 10.0f + i * 21.0f;
            FillShape(c, rx - 14, 0, rx + 14, T, [&](float x, float y) {
                float wob = std::sin(y * 0.18f + i * 2.0f) * 5.0f;
                return SdSegment(x, y, rx + wob, 0, rx + std::sin(i * 3.0f) * 8, T * (0.6f + 0.12f * i), 2.2f - y * 0.02f);
            }, [&](float, float) { return Scale(look.wood, 0.9f); });
        }
    if (!(t.open & Top) || wall) return;
    // Moss cap with grass blades standing on it.
    float amount = (t.style == 3 ? 1.6f : 1.0f) * look.growth;
    Mask cap = shape;
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
        {
            float edge = y0 + (5.0f + 4.0f * (TileFbm(x / T, 0.3f, 4, 2, seed + 5u) * 0.5f + 0.5f)) * amount;
            cap.at(x, y) *= Clamp01(edge - float(y));
        }
    c.Paint(cap, [&](float x, float y) {
        float n = TileFbm(x / T, y / T, 8, 2, seed + 6u) * 0.5f + 0.5f;
        return Mix(Scale(look.moss, 0.8f), look.grassLight, Clamp01(n * 0.8f + (y0 + 6 - y) * 0.05f));
    });
    for (int i = 0; i < 14; ++i)
    {
        float bx = std::max(x0 + 3.0f, 3.0f) + Random01(uint32_t(i), seed, 51u) * (std::min(x1, T - 3.0f) - std::max(x0 + 3.0f, 3.0f));
        float len = 4.0f + 6.0f * Random01(uint32_t(i), seed, 52u) * amount, lean = (Random01(uint32_t(i), seed, 53u) - 0.5f) * 6.0f;
        FillShape(c, bx - 8, y0 - len - 2, bx + 8, y0 + 4, [&](float x, float y) {
            return SdSegment(x, y, bx, y0 + 2, bx + lean, y0 + 2 - len, 1.1f);
        }, [&](float, float y) { return Mix(look.grassLight, look.moss, Clamp01((y - y0 + len) / (len + 2))); });
    }
    if (t.style == 4)
        for (int i = 0; i < 4; ++i)
        {
            float fx = 8.0f + Random01(uint32_t(i), seed, 61u) * 48.0f, fy = y0 - 3.0f - 3.0f * Random01(uint32_t(i), seed, 62u);
            Dab(c, fx, fy, 2.2f, i % 2 ? Hex(0xf0d060) : Hex(0xe07aa0));
        }
    if (t.style == 7)
        for (int i = 0; i < 3; ++i)
        {
            float rx = 12.0f + i * 18.0f, ry = y0 - 2.0f, rr = 4.0f + 2.0f * Random01(uint32_t(i), seed, 71u);
            FillShape(c, rx - rr - 2, ry - rr - 2, rx + rr + 2, ry + rr + 2, [&](float x, float y) { return SdCircle(x, y, rx, ry, rr); },
                      [&](float x, float y) { return Scale(Masonry(look, x * 2, y * 2, seed, false), 1.1f); });
        }
}

void Vine(Canvas& c, const Look& look, uint32_t seed, int part)
{
    float yEnd = part == 2 ? 44.0f : T + 2.0f;
    auto px = [&](float y) { return 32.0f + std::sin(y / T * 6.2831853f) * 5.0f; }; // repeats every tile
    for (float y = part == 0 ? 0.0f : -2.0f; y < yEnd; y += 1.0f)
        FillShape(c, px(y) - 4, y - 2, px(y) + 4, y + 3, [&](float x, float yy) { return SdSegment(x, yy, px(y), y, px(y + 1), y + 1, 2.0f); },
                  [&](float, float) { return Scale(look.moss, 0.7f); });
    for (int i = 0; i < 5; ++i)
    {
        float ly = 6.0f + i * 12.0f;
        if (ly > yEnd - 2) break;
        int side = (i % 2) ? 1 : -1;
        float lx = px(ly) + side * 6.0f, a = side * 0.9f;
        FillShape(c, lx - 9, ly - 9, lx + 9, ly + 9, [&](float x, float y) {
            float dx = x - lx, dy = y - ly;
            float u = dx * std::cos(a) - dy * std::sin(a), v = dx * std::sin(a) + dy * std::cos(a);
            return Length(u / 3.0f, v / 6.0f) * 3.0f - 3.0f;
        }, [&](float x, float y) { return Mix(look.grassLight, look.moss, Clamp01((y - ly + 6) / 12 + (x - lx) * 0.02f)); });
    }
    if (part == 2)
        FillShape(c, 20, 36, 46, 56, [&](float x, float y) { return SdRing(x, y, px(44) + 4, 48, 4, 2.2f); },
                  [&](float, float) { return Scale(look.moss, 0.8f); });
    (void)seed;
}

void Decor(Canvas& c, const Tile& t, const Look& look, uint32_t seed)
{
    switch (t.kind)
    {
    case Kind::Vine: Vine(c, look, seed, t.style); break;
    case Kind::Grass:
    case Kind::Fern:
        for (int i = 0; i < (t.kind == Kind::Fern ? 7 : 18); ++i)
        {
            float bx = 6.0f + Random01(uint32_t(i), seed, 81u) * 52.0f;
            float len = t.kind == Kind::Fern ? 20.0f + 14.0f * Random01(uint32_t(i), seed, 82u) : 8.0f + 16.0f * Random01(uint32_t(i), seed, 82u);
            float lean = (bx - 32.0f) * (t.kind == Kind::Fern ? 0.7f : 0.25f);
            float w = t.kind == Kind::Fern ? 3.0f : 1.3f;
            FillShape(c, bx - 30, T - len - 8, bx + 30, T, [&](float x, float y) {
                return SdSegment(x, y, bx, T - 1, bx + lean, T - len, w * (0.4f + 0.6f * (y - (T - len)) / len));
            }, [&](float, float y) { return Mix(look.grassLight, Scale(look.moss, 0.6f), Clamp01((y - (T - len)) / len)); });
        }
        break;
    case Kind::Moss:
        for (int i = 0; i < 9; ++i)
        {
            float mx = 4.0f + i * 7.0f, len = 10.0f + 30.0f * Random01(uint32_t(i), seed, 91u);
            FillShape(c, mx - 4, 0, mx + 4, len + 4, [&](float x, float y) { return SdSegment(x, y, mx, 0, mx + std::sin(i * 1.7f) * 2, len, 2.6f - y * 0.04f); },
                      [&](float, float y) { return Mix(look.moss, Scale(look.moss, 0.5f), y / 40.0f); });
        }
        break;
    case Kind::Roots:
        for (int i = 0; i < 4; ++i)
        {
            float rx = 8.0f + i * 16.0f, len = (t.style ? 50.0f : 30.0f) + 12.0f * Random01(uint32_t(i), seed, 95u);
            FillShape(c, rx - 14, 0, rx + 14, len + 4, [&](float x, float y) {
                return SdSegment(x, y, rx, 0, rx + std::sin(y * 0.15f + i) * 6.0f, len, 2.8f * (1.0f - y / (len + 8)));
            }, [&](float, float) { return look.wood; });
        }
        break;
    case Kind::Rubble:
        for (int i = 0; i < 6; ++i)
        {
            float rx = 6.0f + Random01(uint32_t(i), seed, 101u) * 52.0f, rr = 4.0f + 7.0f * Random01(uint32_t(i), seed, 102u), ry = T - rr;
            Mask m = Mask::FromSdf(c.Width(), c.Height(), [&](float x, float y) { return SdRoundBox(x, y, rx, ry, rr, rr * 0.75f, rr * 0.5f); });
            DropShadow(c, m, 1, 2, 1.5f, Hex(0x000000, 0.5f));
            c.Paint(m, [&](float x, float y) { return Masonry(look, x * 1.7f, y * 1.7f, seed + uint32_t(i), false); });
            Bevel(c, m, 2, 0.4f, 0.5f);
        }
        break;
    case Kind::Stalactite:
    {
        float len = t.style ? 56.0f : 30.0f, half = t.style ? 14.0f : 9.0f;
        std::vector<Vec2> p = {{32 - half, 0}, {32 + half, 0}, {34, len}, {31, len}};
        Mask m = Mask::FromSdf(c.Width(), c.Height(), [&](float x, float y) { return SdPolygon(x, y, p) - 1.0f; });
        c.Paint(m, [&](float x, float y) { return Scale(Masonry(look, x * 0.5f, y * 2.0f, seed, false), 1.0f - y / 140.0f); });
        Bevel(c, m, 3, 0.3f, 0.6f);
        Dab(c, 32.5f, len + 2.0f, 1.8f, WithAlpha(look.waterLight, 0.8f));
        break;
    }
    case Kind::Cobweb:
        for (int k = 0; k < 6; ++k)
        {
            float a = 0.1f + k * 0.27f;
            FillShape(c, 0, 0, T, T, [&](float x, float y) { return SdSegment(x, y, 0, 0, std::cos(a) * 60, std::sin(a) * 60, 0.5f); },
                      [](float, float) { return Hex(0xe8e8e0, 0.45f); });
        }
        for (int r = 1; r <= 4; ++r)
            FillShape(c, 0, 0, T, T, [&](float x, float y) {
                float d = SdRing(x, y, 0, 0, r * 13.0f, 0.9f);
                return std::max(d, -std::min(x, y));
            }, [](float, float) { return Hex(0xe8e8e0, 0.35f); });
        break;
    case Kind::Mushrooms:
        for (int i = 0; i < 3; ++i)
        {
            float mx = 14.0f + i * 17.0f, h = 10.0f + 8.0f * Random01(uint32_t(i), seed, 111u), r = 6.0f + 3.0f * (i % 2);
            FillShape(c, mx - 3, T - h, mx + 3, T, [&](float x, float y) { return SdSegment(x, y, mx, T - 1, mx, T - h, 1.6f); },
                      [](float, float) { return Hex(0xe0d6c0); });
            Dab(c, mx, T - h, r * 1.3f, WithAlpha(look.glow, 0.35f));
            FillShape(c, mx - r - 2, T - h - r, mx + r + 2, T - h + 2, [&](float x, float y) {
                return std::max(SdCircle(x, y, mx, T - h + 1, r), y - (T - h + 1));
            }, [&](float, float y) { return Mix(look.glowCore, look.glowDeep, Clamp01((y - (T - h - r)) / r)); });
        }
        break;
    case Kind::Crystal:
    {
        Dab(c, 32, 44, 22, WithAlpha(look.glow, 0.35f));
        for (int i = 0; i < 3; ++i)
        {
            float a = -0.5f + i * 0.5f, len = i == 1 ? 38.0f : 24.0f;
            float bx = 32.0f + (i - 1) * 8.0f, by = T - 4;
            float tx = bx + std::sin(a) * len, ty = by - std::cos(a) * len;
            std::vector<Vec2> p = {{bx - 5, by}, {bx + 5, by}, {tx + 3, ty + 6}, {tx, ty}, {tx - 3, ty + 6}};
            Mask m = Mask::FromSdf(c.Width(), c.Height(), [&](float x, float y) { return SdPolygon(x, y, p); });
            c.Paint(m, [&](float x, float y) { return Mix(look.glowPale, look.glowDeep, Clamp01((x - tx) / 10.0f + 0.5f + (y - ty) / 80.0f)); });
        }
        break;
    }
    case Kind::Puddle:
        FillShape(c, 4, T - 10, T - 4, T, [&](float x, float y) { return SdRoundBox(x, y, 32, T - 4, 26, 3.5f, 3.5f); },
                  [&](float x, float) { return Mix(WithAlpha(look.water, 0.8f), WithAlpha(look.waterLight, 0.9f), Smooth(20, 40, x)); });
        break;
    case Kind::Ivy:
        for (int i = 0; i < 16; ++i)
        {
            float lx = 6.0f + Random01(uint32_t(i), seed, 121u) * 52.0f, ly = 6.0f + Random01(uint32_t(i), seed, 122u) * 52.0f;
            FillShape(c, lx - 7, ly - 7, lx + 7, ly + 7, [&](float x, float y) {
                return Length((x - lx) / 5.0f, (y - ly) / 4.0f) * 4.0f - 4.0f + std::fabs(x - lx) * 0.2f;
            }, [&](float, float y) { return Mix(look.grassLight, look.moss, Clamp01((y - ly + 4) / 8)); });
        }
        break;
    default: break;
    }
}

void Architecture(Canvas& c, const Tile& t, const Look& look, uint32_t seed)
{
    bool pillar = t.kind == Kind::PillarCap || t.kind == Kind::PillarShaft || t.kind == Kind::PillarBase;
    if (!pillar)
    {
        Tile wall{Kind::Solid, 0};
        SolidPiece(c, wall, look, seed, true);
    }
    auto paintStone = [&](const Mask& m, float tone) {
        c.Paint(m, [&](float x, float y) { return Scale(Masonry(look, x, y * 0.25f, seed + 2u, false), tone); });
        Bevel(c, m, 3, 0.35f, 0.5f);
    };
    switch (t.kind)
    {
    case Kind::PillarCap:
    case Kind::PillarShaft:
    case Kind::PillarBase:
    {
        Mask shaft = Mask::FromSdf(c.Width(), c.Height(), [&](float x, float y) { return SdRoundBox(x, y, 32, 32, 15, 40, 0); });
        c.Paint(shaft, [&](float x, float y) {
            Rgba m = Scale(Masonry(look, x * 0.3f, y, seed + 4u, false), 0.7f);
            float flute = 0.85f + 0.15f * std::cos((x - 17.0f) / 30.0f * 6.2831853f * 3.0f);
            return Scale(m, flute * (1.1f - 0.4f * Smooth(17, 47, x)));
        });
        if (t.kind != Kind::PillarShaft)
        {
            float y = t.kind == Kind::PillarCap ? 10.0f : T - 10.0f;
            Mask slab = Mask::FromSdf(c.Width(), c.Height(), [&](float x, float yy) { return SdRoundBox(x, yy, 32, y, 26, 9, 3); });
            DropShadow(c, slab, 0, 3, 3, Hex(0x000000, 0.5f));
            paintStone(slab, 0.8f);
        }
        break;
    }
    case Kind::WindowTop:
    case Kind::WindowMid:
    {
        Mask hole = Mask::FromSdf(c.Width(), c.Height(), [&](float x, float y) {
            if (t.kind == Kind::WindowMid) return SdRoundBox(x, y, 32, 32, 18, 40, 0);
            return std::min(SdCircle(x, y, 32, 40, 18), SdRoundBox(x, y, 32, 56, 18, 16, 0));
        });
        c.Paint(hole, [&](float, float y) { return Mix(look.skyHigh, look.skyLow, y / T); });
        Bevel(c, hole, 4, 0.0f, 0.7f);
        break;
    }
    case Kind::Sconce:
    {
        Mask bracket = Mask::FromSdf(c.Width(), c.Height(), [&](float x, float y) {
            return std::min({SdRoundBox(x, y, 32, 42, 6, 12, 2), SdSegment(x, y, 32, 36, 32, 22, 3), SdRoundBox(x, y, 32, 22, 9, 3, 1)});
        });
        DropShadow(c, bracket, 2, 3, 2, Hex(0x000000, 0.6f));
        c.Paint(bracket, [&](float x, float y) { return Material(Bronze(), x, y, 8, seed); });
        Bevel(c, bracket, 2, 0.5f, 0.5f);
        break;
    }
    case Kind::Chain:
        for (int i = 0; i < 4; ++i)
        {
            float cy = 8.0f + i * 16.0f;
            bool side = i % 2;
            Mask link = Mask::FromSdf(c.Width(), c.Height(), [&](float x, float y) {
                return side ? SdRoundBox(x, y, 32, cy, 1.8f, 9, 1.8f) : std::fabs(SdRoundBox(x, y, 32, cy, 5, 9, 5)) - 1.8f;
            });
            c.Paint(link, [&](float x, float y) { return Scale(Material(Bronze(), x, y, 6, seed), 0.7f); });
        }
        break;
    default: break;
    }
}
}

void PaintTileset(Canvas& c, PaintContext& ctx)
{
    Look look = LookFor(ctx.spec.variant);
    PaintFrames(c, ctx, [&](Canvas& cell, int frame) {
        if (frame >= 64) return;
        const Tile& t = kTiles[frame];
        uint32_t seed = ctx.spec.seed;
        switch (t.kind)
        {
        case Kind::Solid: SolidPiece(cell, t, look, seed, false); break;
        case Kind::Wall:
            SolidPiece(cell, t, look, seed, true);
            if (t.style == 3)
            {
                Mask all(cell.Width(), cell.Height(), 1.0f);
                Moss(cell, all, Scale(look.moss, 0.6f), 0.5f, 14, seed + uint32_t(frame));
            }
            if (t.style == 2)
            {
                Mask rune = Mask::FromSdf(cell.Width(), cell.Height(), [&](float x, float y) {
                    return std::min(SdRing(x, y, 32, 32, 12, 2.0f), std::min(SdSegment(x, y, 20, 32, 44, 32, 1.2f), SdSegment(x, y, 32, 20, 32, 44, 1.2f)));
                });
                OuterGlow(cell, rune, 5, WithAlpha(look.glow, 0.4f));
                cell.Paint(rune, [&](float, float) { return WithAlpha(Mix(look.glow, look.glowCore, 0.5f), 0.7f); });
            }
            break;
        case Kind::PillarCap: case Kind::PillarShaft: case Kind::PillarBase: case Kind::WindowTop: case Kind::WindowMid:
        case Kind::Sconce: case Kind::Chain:
            Architecture(cell, t, look, seed);
            break;
        default: Decor(cell, t, look, seed + uint32_t(frame)); break;
        }
    });
}
