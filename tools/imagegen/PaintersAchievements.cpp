// The achievement pictures and the plate of the in-game toast that shows them.
// Each picture is a bronze medal: a tinted stone face with the deed's sign on
// it and a ribbon lettered with its word. "? I ma ohW" is the mirror of
// "Who am I ?", picture and all.
#include <cmath>

#include "Paint.h"
#include "Painters.h"

namespace
{
enum class Sign
{
    Gauntlet, Returned, Star, Hourglass, Figures, Number, Swap, Question, Crown
};

struct Medal
{
    Sign sign;
    const char* number; // lettered on the face for the limits; "" for none
    Rgba face;          // the stone face's tint
    Rgba glow;          // the sign's light
    bool mirrored;
};

// By achievement index; the sheet's twelfth cell stays empty.
const Medal kMedals[] = {
    {Sign::Gauntlet, "", Hex(0x1d4f4a), Hex(0x5ff5dd), false},
    {Sign::Returned, "", Hex(0x2b3f52), Hex(0x9fd8ff), false},
    {Sign::Star, "", Hex(0x5a4214), Hex(0xffd36a), false},
    {Sign::Hourglass, "12", Hex(0x4a3a1c), Hex(0xffc25a), false},
    {Sign::Hourglass, "6", Hex(0x5a2a14), Hex(0xff8a3d), false},
    {Sign::Figures, "", Hex(0x243a2c), Hex(0xb8f5a0), false},
    {Sign::Number, "24", Hex(0x1f3a48), Hex(0x7fe0ff), false},
    {Sign::Swap, "10", Hex(0x2e2a4a), Hex(0xc0b0ff), false},
    {Sign::Question, "", Hex(0x2a1f4a), Hex(0xb48cff), false},
    {Sign::Question, "", Hex(0x3a0f2e), Hex(0xff5fb0), true},
    {Sign::Crown, "", Hex(0x4a3410), Hex(0xfff0a0), false},
};

TextStyle SignLettering(Rgba glow)
{
    return {.face = Face::SansExtraBold, .top = Hex(0xffffff), .bottom = Mix(glow, Hex(0xffffff), 0.35f),
            .outline = Hex(0x1a0e04, 0.9f), .outlineWidth = 2.0f, .glow = WithAlpha(glow, 0.85f), .glowRadius = 7.0f};
}

// The deed's sign inside a face of radius r around (cx, cy), as a distance field.
float SignSdf(Sign sign, float x, float y, float cx, float cy, float r)
{
    float u = (x - cx) / r, v = (y - cy) / r; // face units, y down
    switch (sign)
    {
    case Sign::Gauntlet:
    case Sign::Returned:
    {
        float lift = sign == Sign::Returned ? -0.22f : 0.0f, k = sign == Sign::Returned ? 0.72f : 1.0f;
        float px = u / k, py = (v - lift) / k;
        float d = SdRoundBox(px, py, 0, 0.1f, 0.3f, 0.24f, 0.12f);
        d = std::min(d, SdRoundBox(px, py, 0, 0.5f, 0.26f, 0.14f, 0.05f));
        for (int f = 0; f < 4; ++f)
        {
            float fx = -0.22f + f * 0.147f, len = f == 0 || f == 3 ? 0.3f : 0.38f;
            d = std::min(d, SdSegment(px, py, fx, -0.06f, fx, -0.06f - len, 0.065f));
        }
        d = std::min(d, SdSegment(px, py, -0.3f, 0.16f, -0.52f, -0.08f, 0.07f));
        d *= k * r;
        if (sign == Sign::Returned) // the pedestal it goes back to
            d = std::min(d, std::min(SdRoundBox(u, v, 0, 0.58f, 0.42f, 0.09f, 0.03f) * r,
                                     SdRoundBox(u, v, 0, 0.4f, 0.26f, 0.1f, 0.02f) * r));
        return d;
    }
    case Sign::Star:
        return SdPolygon(u, v, StarPoints(0, 0.02f, 5, 0.62f, 0.27f, -1.5707963f)) * r;
    case Sign::Hourglass:
    {
        float glass = SdPolygon(u, v, {{-0.36f, -0.5f}, {0.36f, -0.5f}, {0.05f, 0}, {0.36f, 0.5f}, {-0.36f, 0.5f}, {-0.05f, 0}});
        float caps = std::min(SdRoundBox(u, v, 0, -0.56f, 0.46f, 0.06f, 0.03f), SdRoundBox(u, v, 0, 0.56f, 0.46f, 0.06f, 0.03f));
        return std::min(std::fabs(glass) - 0.035f, caps) * r;
    }
    case Sign::Figures:
    {
        // Two figures kept apart by a crack.
        auto figure = [&](float fx) {
            return std::min(SdCircle(u, v, fx, -0.34f, 0.13f), SdRoundBox(u, v, fx, 0.16f, 0.15f, 0.3f, 0.12f));
        };
        float crack = std::fabs(u - 0.05f * std::sin(v * 14.0f)) - 0.025f;
        return std::min(std::min(figure(-0.38f), figure(0.38f)), std::max(crack, std::fabs(v) - 0.55f)) * r;
    }
    case Sign::Number:
        // A small figure above the number, the clone it counts.
        return std::min(SdCircle(u, v, 0, -0.5f, 0.1f), SdRoundBox(u, v, 0, -0.24f, 0.12f, 0.13f, 0.08f)) * r;
    case Sign::Swap:
    {
        // Two arrows chasing each other round a circle.
        float a = std::atan2(v, u), d = std::fabs(Length(u, v) - 0.55f) - 0.05f;
        float gap = std::fmod(a + 6.2831853f, 3.1415926f);
        d = std::max(d, 0.18f - std::fabs(gap - 1.5707963f) * 0.55f > 0 ? 1.0f : -1.0f);
        auto head = [&](float s) {
            float hx = 0.55f * s, hy = -0.25f * s;
            return SdPolygon(u, v, {{hx - 0.16f * s, hy}, {hx + 0.16f * s, hy}, {hx, hy + 0.22f * s}});
        };
        return std::min(d, std::min(head(1), head(-1))) * r;
    }
    case Sign::Crown:
    {
        std::vector<Vec2> crown = {{-0.55f, 0.3f}, {-0.6f, -0.35f}, {-0.3f, -0.05f}, {0, -0.5f},
                                   {0.3f, -0.05f}, {0.6f, -0.35f}, {0.55f, 0.3f}};
        return std::min(SdPolygon(u, v, crown), SdRoundBox(u, v, 0, 0.4f, 0.56f, 0.07f, 0.03f)) * r;
    }
    case Sign::Question:
        return 1e9f; // lettered instead
    }
    return 1e9f;
}

void PaintMedal(Canvas& c, const Medal& m, TextRenderer& text, const std::string& word, uint32_t seed)
{
    float w = float(c.Width()), h = float(c.Height());
    float cx = w * 0.5f, cy = h * 0.44f, r = w * 0.39f, face = r * 0.8f;
    Mask disc = Mask::FromSdf(c.Width(), c.Height(), [&](float x, float y) { return SdCircle(x, y, cx, cy, r); });
    DropShadow(c, disc, 0, r * 0.05f, r * 0.08f, Hex(0x000000, 0.7f));
    OuterGlow(c, disc, r * 0.14f, WithAlpha(m.glow, 0.3f));
    c.Paint(disc, [&](float x, float y) {
        float rim = Clamp01(0.6f + 0.5f * ((cx - x) + (cy - y)) / (r * 1.4f));
        return Scale(Material(Bronze(), x, y, r * 0.35f, seed, 0.05f), 0.65f + 0.55f * rim);
    });
    Mask inner = Mask::FromSdf(c.Width(), c.Height(), [&](float x, float y) { return SdCircle(x, y, cx, cy, face); });
    Mask ring = disc;
    ring.Subtract(inner);
    Bevel(c, ring, r * 0.06f, 0.55f, 0.6f);
    // Notches round the ring, as on the game's emblem.
    Mask notches = Mask::FromSdf(c.Width(), c.Height(), [&](float x, float y) {
        float a = std::atan2(y - cy, x - cx), d = Length(x - cx, y - cy), sector = 6.2831853f / 20.0f;
        float local = (a - std::round(a / sector) * sector) * d;
        return SdRoundBox(local, d, 0.0f, r * 0.9f, r * 0.016f, r * 0.05f, r * 0.01f);
    });
    c.Paint(notches, [](float, float) { return Hex(0x2a1708, 0.8f); });
    c.Paint(inner, [&](float x, float y) {
        Rgba stone = Material(CaveStone(), x, y, r * 0.3f, seed + 1u, 0.06f);
        float d = Length(x - cx, y - cy) / face;
        return Scale(Mix(stone, m.face, 0.7f), 1.15f - 0.5f * d * d);
    });
    Bevel(c, inner, r * 0.05f, 0.2f, 0.7f);

    // The sign, lit from within.
    Mask sign = Mask::FromSdf(c.Width(), c.Height(), [&](float x, float y) { return SignSdf(m.sign, x, y, cx, cy, face); });
    OuterGlow(c, sign, face * 0.16f, WithAlpha(m.glow, 0.8f), 1.4f);
    c.Paint(sign, [&](float, float y) { return Mix(Hex(0xffffff), m.glow, Clamp01((y - (cy - face)) / (face * 2.0f))); });
    Bevel(c, sign, 2.0f, 0.4f, 0.4f);
    TextStyle lettering = SignLettering(m.glow);
    if (m.sign == Sign::Question)
        Label(c, text, "?", lettering, face * 1.35f, cx, cy, face * 1.4f);
    if (*m.number)
    {
        bool below = m.sign == Sign::Number;
        Label(c, text, m.number, lettering, face * (below ? 0.8f : 0.5f), below ? cx : cx + face * 0.48f,
              below ? cy + face * 0.3f : cy + face * 0.42f, face * 1.3f);
    }

    // The ribbon and its word.
    float by = h * 0.84f, bh = h * 0.085f, bw = w * 0.44f;
    auto ribbon = [&](float x, float y) {
        float body = SdRoundBox(x, y, cx, by, bw, bh, bh * 0.25f);
        float tails = std::min(SdPolygon(x, y, {{cx - bw - w * 0.05f, by - bh * 0.7f}, {cx - bw + 2, by - bh * 0.7f},
                                                {cx - bw + 2, by + bh * 0.7f}, {cx - bw - w * 0.05f, by + bh * 0.7f},
                                                {cx - bw - w * 0.02f, by}}),
                               SdPolygon(x, y, {{cx + bw + w * 0.05f, by - bh * 0.7f}, {cx + bw - 2, by - bh * 0.7f},
                                                {cx + bw - 2, by + bh * 0.7f}, {cx + bw + w * 0.05f, by + bh * 0.7f},
                                                {cx + bw + w * 0.02f, by}}));
        return std::min(body, tails);
    };
    Mask band = Mask::FromSdf(c.Width(), c.Height(), ribbon);
    DropShadow(c, band, 0, 2, 3, Hex(0x000000, 0.7f));
    c.Paint(band, [&](float x, float y) {
        return Scale(Material(Leather(), x, y, 14, seed + 2u, 0.04f), 0.9f + 0.25f * Clamp01((by - y) / bh));
    });
    Bevel(c, band, 2.0f, 0.45f, 0.5f);
    const TextStyle words{.face = Face::SansCondBold, .top = Hex(0xfff4d8), .bottom = Hex(0xe8c890),
                          .shadow = Hex(0x000000, 0.8f), .shadowDy = 1.5f, .shadowBlur = 1.5f, .tracking = 1.0f};
    Label(c, text, word, words, bh * 1.45f, cx, by, bw * 1.85f);
}

Canvas Mirrored(const Canvas& c)
{
    Canvas out(c.Width(), c.Height());
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
            out.Over(c.Width() - 1 - x, y, c.Get(x, y));
    return out;
}
} // namespace

void PaintAchievements(Canvas& c, PaintContext& ctx)
{
    std::vector<std::string> words = SplitLabels(ctx.spec.text);
    PaintFrames(c, ctx, [&](Canvas& cell, int frame) {
        if (frame >= int(sizeof(kMedals) / sizeof(kMedals[0])) || frame >= int(words.size())) return;
        const Medal& m = kMedals[frame];
        Canvas medal(cell.Width(), cell.Height());
        PaintMedal(medal, m, ctx.text, words[size_t(frame)], ctx.spec.seed + uint32_t(frame) * 7u);
        // The mirrored one is "Who am I ?" seen in a glass: painted the right way
        // round, then turned, so it reads "? I ma ohW" in mirrored letters.
        cell.DrawOver(m.mirrored ? Mirrored(medal) : medal, 0, 0);
    });
}

void PaintAchievementToast(Canvas& c, PaintContext& ctx)
{
    // A dark slate with a bronze edge: the picture sits in the left well, the
    // lettering is the game's own, drawn over it.
    float w = float(c.Width()), h = float(c.Height());
    uint32_t seed = ctx.spec.seed;
    auto plate = [&](float x, float y) { return SdRoundBox(x, y, w * 0.5f, h * 0.5f, w * 0.5f - 4, h * 0.5f - 4, 16); };
    Mask body = Mask::FromSdf(c.Width(), c.Height(), plate);
    c.Paint(body, [&](float x, float y) {
        Rgba slate = Material(CaveStone(), x, y, 40, seed, 0.05f);
        return WithAlpha(Scale(slate, 0.42f + 0.12f * (1.0f - y / h)), 0.94f);
    });
    Mask inner = Mask::FromSdf(c.Width(), c.Height(), [&](float x, float y) { return plate(x, y) + 5.0f; });
    Mask edge = body;
    edge.Subtract(inner);
    c.Paint(edge, [&](float x, float y) { return Material(Bronze(), x, y, 24, seed + 1u); });
    Bevel(c, edge, 2.5f, 0.6f, 0.5f);
    // The well the picture sits in.
    float well = h * 0.5f;
    Mask pit = Mask::FromSdf(c.Width(), c.Height(), [&](float x, float y) { return SdCircle(x, y, well, h * 0.5f, h * 0.43f); });
    c.Paint(pit, [&](float x, float y) { return WithAlpha(Scale(Material(CaveStone(), x, y, 20, seed + 2u), 0.3f), 0.9f); });
    Bevel(c, pit, 3.0f, 0.1f, 0.7f);
    // A thin gold rule under the heading.
    float left = h + 8, right = w - 24, ry = h * 0.29f;
    FillShape(c, left, ry - 2, right, ry + 2, [&](float x, float y) { return SdSegment(x, y, left, ry, right, ry, 0.8f); },
              [&](float x, float) { return Hex(0xd8a850, 0.6f * (1.0f - Smooth(left, right, x))); });
}
