// Logo sequence, title screen, loading picture, cursor and the emblem.
#include <cmath>

#include "Paint.h"
#include "Painters.h"

namespace
{
// A kestrel in flight seen from below: swept wings, a fanned tail and a small head.
float KestrelMark(float x, float y, float cx, float cy, float s)
{
    // Distances join by min, so overlapping parts merge into one outline with no seams. The part
    // sizes are fractions of s, with y growing downward: the wing tips reach 1.1 s to the sides
    // and 0.62 s above the centre, and the tail ends 0.55 s below it.
    float d = SdCircle(x, y, cx, cy - s * 0.3f, s * 0.11f);
    // The step of 2 gives the sides -1 and 1 and skips 0. Multiplying the x offsets by k mirrors
    // the wing, so the two point lists run round in opposite directions.
    for (int side = -1; side <= 1; side += 2)
    {
        float k = float(side);
        std::vector<Vec2> wing = {{cx, cy - s * 0.22f},           {cx + k * s * 0.45f, cy - s * 0.42f},
                                  {cx + k * s * 1.1f, cy - s * 0.62f}, {cx + k * s * 0.78f, cy - s * 0.28f},
                                  {cx + k * s * 0.5f, cy - s * 0.02f}, {cx + k * s * 0.12f, cy + s * 0.12f}};
        d = std::min(d, SdPolygon(x, y, wing));
    }
    std::vector<Vec2> tail = {{cx - s * 0.1f, cy + s * 0.05f}, {cx + s * 0.1f, cy + s * 0.05f},
                              {cx + s * 0.2f, cy + s * 0.55f}, {cx - s * 0.2f, cy + s * 0.55f}};
    return std::min(d, SdPolygon(x, y, tail));
}
}

void PaintStudioLogo(Canvas& c, PaintContext& ctx)
{
    // Variant 1 swaps in dark ink and a brown accent and drops the glow; any other value gives the
    // light version.
    bool dark = ctx.spec.variant == 1;
    float w = float(c.Width()), h = float(c.Height());
    Rgba ink = dark ? Hex(0x1b140f) : Hex(0xffffff);
    Rgba accent = dark ? Hex(0x7a3b12) : Hex(0xffc36b);
    // With s at 0.42 h the mark runs from about 0.06 h down to 0.55 h, clear of the wordmark's
    // centre at 0.72 h. It spans about 0.92 h sideways, so a canvas narrower than that cuts off
    // the wing tips.
    float s = h * 0.42f, mx = w * 0.5f, my = h * 0.32f;
    Mask mark = Mask::FromSdf(c.Width(), c.Height(), [&](float x, float y) { return KestrelMark(x, y, mx, my, s); });
    if (!dark) OuterGlow(c, mark, h * 0.05f, Hex(0xffb347, 0.35f));
    // The blend runs from accent to ink over one s centred on my. Wing tips and tail end lie
    // outside that range, and the clamp holds them at the pure colours.
    c.Paint(mark, [&](float x, float y) { return Mix(accent, ink, Clamp01((y - (my - s * 0.5f)) / s)); });
    TextStyle word;
    word.face = Face::SansLight;
    word.top = word.bottom = ink;
    word.tracking = h * 0.05f;
    Label(c, ctx.text, "KESTROW", word, h * 0.24f, w * 0.5f, h * 0.72f, w * 0.9f);
    // Copied from the wordmark's style, so whatever is not overwritten below follows later changes
    // to that style.
    TextStyle sub = word;
    sub.face = Face::SansSemibold;
    sub.tracking = h * 0.03f;
    sub.top = sub.bottom = WithAlpha(accent, 0.9f);
    Label(c, ctx.text, "INTERACTIVE", sub, h * 0.075f, w * 0.5f, h * 0.91f, w * 0.6f);
}

void PaintTeamLogo(Canvas& c, PaintContext& ctx)
{
    float w = float(c.Width()), h = float(c.Height()), cx = w * 0.5f, cy = h * 0.42f, r = w * 0.3f;
    auto hex = StarPoints(cx, cy, 6, r, 0.0f, -1.5707963f);
    // Same shape at 0.86 of the radius. Painted after the badge and its bevel, it covers their
    // middle and leaves a bronze rim 0.14 r wide at the corners.
    auto hexIn = StarPoints(cx, cy, 6, r * 0.86f, 0.0f, -1.5707963f);
    Mask badge = Mask::FromSdf(c.Width(), c.Height(), [&](float x, float y) { return SdPolygon(x, y, hex); });
    Mask face = Mask::FromSdf(c.Width(), c.Height(), [&](float x, float y) { return SdPolygon(x, y, hexIn); });
    OuterGlow(c, badge, r * 0.15f, Hex(0xff8a3d, 0.35f));
    c.Paint(badge, [&](float x, float y) { return Material(Bronze(), x, y, r * 0.4f, 3u); });
    Bevel(c, badge, r * 0.03f, 0.5f, 0.5f);
    c.Paint(face, [&](float x, float y) {
        // No clamp is needed inside the face: its corners lie 0.86 r from the centre, so t stays
        // below 1.
        float t = Length(x - cx, y - cy) / r;
        return Mix(Hex(0x2a1a12), Hex(0x0c0806), t);
    });
    // A quill crossing a miner's pick: writing the story, digging the ruins.
    Mask tools = Mask::FromSdf(c.Width(), c.Height(), [&](float x, float y) {
        float shaft = SdSegment(x, y, cx - r * 0.45f, cy + r * 0.45f, cx + r * 0.4f, cy - r * 0.4f, r * 0.035f);
        // The head crosses the shaft at a right angle. Its midpoint, (0.385 r, -0.385 r) from the
        // centre, falls on the shaft just short of the upper end.
        float head = SdSegment(x, y, cx + r * 0.15f, cy - r * 0.62f, cx + r * 0.62f, cy - r * 0.15f, r * 0.05f);
        float pick = std::min(shaft, head);
        // An ellipse turned by 45 degrees: 0.7 stands in for the sine and cosine, and 3.2 squeezes
        // the short axis. The half axes come to about 0.52 r and 0.16 r. Away from the outline the
        // value is not a true distance, as it grows 3.2 times faster across the vane than along
        // it.
        float vane = Length((x - cx + r * 0.05f) * 0.7f + (y - cy - r * 0.05f) * 0.7f,
                            ((x - cx + r * 0.05f) * 0.7f - (y - cy - r * 0.05f) * 0.7f) * 3.2f) - r * 0.52f;
        float spine = SdSegment(x, y, cx + r * 0.45f, cy + r * 0.45f, cx - r * 0.5f, cy - r * 0.5f, r * 0.018f);
        return std::min({pick, vane, spine});
    });
    c.Paint(tools, [&](float x, float y) { return Mix(Hex(0xffe2b0), Hex(0xe07a32), Clamp01((y - cy + r) / (2 * r))); });
    TextStyle st;
    st.face = Face::SansExtraBold;
    st.top = Hex(0xffe7c2);
    st.bottom = Hex(0xf09a4a);
    st.tracking = w * 0.02f;
    st.shadow = Hex(0x000000, 0.8f);
    Label(c, ctx.text, "PELLROW", st, w * 0.12f, cx, h * 0.83f, w * 0.86f);
    TextStyle script;
    script.face = Face::Script;
    script.top = script.bottom = Hex(0xd8c3a0);
    Label(c, ctx.text, "a little game team", script, w * 0.06f, cx, h * 0.93f, w * 0.8f);
}

void PaintAudioCredit(Canvas& c, PaintContext& ctx)
{
    float w = float(c.Width()), h = float(c.Height());
    // Waveform bars on the left.
    for (int i = 0; i < 11; ++i)
    {
        // Bars are spaced by height while the text is placed by width. The last bar sits at 1.05
        // h, so the canvas has to be much wider than tall to keep the two apart.
        float x = h * 0.25f + i * h * 0.08f;
        // The last factor is an envelope, 1 at the middle bar and 2/7 at both ends; fabs keeps the
        // sine's negative half from shrinking bars. Bar 0 gets about 0.11 h and bar 5 about 0.37
        // h, and the 0.08 h floor keeps every bar visible.
        float amp = h * (0.08f + 0.3f * std::fabs(std::sin(i * 0.9f + 0.4f)) * (1.0f - std::fabs(i - 5) / 7.0f));
        // The 8 pixels around the segment leave room for its round ends, whose radius is 0.022 h.
        // The gradient is tied to the canvas, not to the bar, so short bars show just its middle
        // tones.
        FillShape(c, x - 8, h * 0.5f - amp - 8, x + 8, h * 0.5f + amp + 8,
                  [&](float px, float py) { return SdSegment(px, py, x, h * 0.5f - amp, x, h * 0.5f + amp, h * 0.022f); },
                  [&](float, float py) { return Mix(Hex(0x8ff7e6), Hex(0x2aa6c9), Clamp01((py - h * 0.2f) / (h * 0.6f))); });
    }
    TextStyle small;
    small.face = Face::SansLight;
    small.tracking = 3;
    small.top = small.bottom = Hex(0xc8d6e0);
    Label(c, ctx.text, "SOUND POWERED BY", small, h * 0.14f, w * 0.62f, h * 0.3f, w * 0.6f);
    TextStyle big;
    big.face = Face::SansBold;
    big.top = Hex(0xffffff);
    big.bottom = Hex(0xbfe9f2);
    Label(c, ctx.text, "OpenAL Soft", big, h * 0.34f, w * 0.62f, h * 0.62f, w * 0.6f);
}

namespace
{
// Signed distance to a pad outline centred on (cx, cy): a rounded body joined to two slanted
// capsules as grips. The grips reach 0.82 s to the sides and 0.62 s down, so the outline hangs
// lower than it rises.
float GamepadSdf(float x, float y, float cx, float cy, float s)
{
    float body = SdRoundBox(x, y, cx, cy - s * 0.08f, s * 0.62f, s * 0.26f, s * 0.22f);
    float gripL = SdSegment(x, y, cx - s * 0.45f, cy, cx - s * 0.62f, cy + s * 0.42f, s * 0.2f);
    float gripR = SdSegment(x, y, cx + s * 0.45f, cy, cx + s * 0.62f, cy + s * 0.42f, s * 0.2f);
    return std::min({body, gripL, gripR});
}
}

void PaintControllerNotice(Canvas& c, PaintContext& ctx)
{
    float w = float(c.Width()), h = float(c.Height()), cx = w * 0.5f, cy = h * 0.36f, s = h * 0.36f;
    Mask pad = Mask::FromSdf(c.Width(), c.Height(), [&](float x, float y) { return GamepadSdf(x, y, cx, cy, s); });
    OuterGlow(c, pad, s * 0.2f, Hex(0x3fd0c0, 0.25f));
    c.Paint(pad, [&](float x, float y) { return Scale(Material(CaveStone(), x, y, s * 0.3f, 5u), 1.2f); });
    Bevel(c, pad, s * 0.05f, 0.5f, 0.6f);
    // Sticks, d-pad and face buttons.
    Rgba dark = Hex(0x141a20);
    // The first entry spells out std::tuple so that the list's type can be deduced; the second may
    // then be bare braces. The lambdas capture structured bindings, which standard C++ allows from
    // C++20 on.
    for (auto [bx, by, br] : {std::tuple{cx - s * 0.35f, cy - s * 0.1f, s * 0.11f}, {cx + s * 0.16f, cy + s * 0.1f, s * 0.11f}})
        FillShape(c, bx - br - 2, by - br - 2, bx + br + 2, by + br + 2,
                  [&](float x, float y) { return SdCircle(x, y, bx, by, br); },
                  [&](float x, float y) { return Mix(Hex(0x3a4550), dark, Clamp01((y - by + br) / (2 * br))); });
    // Mirrors the right stick's position about the pad's centre line.
    float dx = cx - s * 0.16f, dy = cy + s * 0.1f;
    FillShape(c, dx - s * 0.12f, dy - s * 0.12f, dx + s * 0.12f, dy + s * 0.12f,
              [&](float x, float y) {
                  // Two crossed bars, each 0.1 s from centre to end, make the plus; the fill box
                  // leaves 0.02 s around them.
                  return std::min(SdRoundBox(x, y, dx, dy, s * 0.1f, s * 0.035f, 2), SdRoundBox(x, y, dx, dy, s * 0.035f, s * 0.1f, 2));
              },
              [&](float, float) { return dark; });
    const Rgba face[4] = {Hex(0x5fd068), Hex(0xe0584a), Hex(0x4aa3e0), Hex(0xe8c34a)};
    // Offsets pair with the colours above by index. Since y grows downward, {0, 1} is the bottom
    // button, so green is at the bottom, red right, blue left and yellow on top.
    const float off[4][2] = {{0, 1}, {1, 0}, {-1, 0}, {0, -1}};
    for (int i = 0; i < 4; ++i)
    {
        // Neighbouring buttons are about 0.14 s apart with a radius of 0.05 s, so they do not
        // touch.
        float bx = cx + s * 0.38f + off[i][0] * s * 0.1f, by = cy - s * 0.1f + off[i][1] * s * 0.1f, br = s * 0.05f;
        Dab(c, bx, by, br * 1.6f, WithAlpha(face[i], 0.35f));
        FillShape(c, bx - br - 2, by - br - 2, bx + br + 2, by + br + 2,
                  [&](float x, float y) { return SdCircle(x, y, bx, by, br); }, [&](float, float) { return face[i]; });
    }
    TextStyle st;
    st.face = Face::SansLight;
    st.top = Hex(0xffffff);
    st.bottom = Hex(0xd9e4ea);
    st.tracking = 2;
    Label(c, ctx.text, "For the best experience", st, h * 0.07f, cx, h * 0.72f, w * 0.8f);
    TextStyle st2 = st;
    st2.face = Face::SansSemibold;
    st2.top = Hex(0xffe2a8);
    st2.bottom = Hex(0xffb85c);
    Label(c, ctx.text, "we recommend playing with a controller", st2, h * 0.06f, cx, h * 0.83f, w * 0.85f);
}

void PaintTitleScreen(Canvas& c, PaintContext& ctx)
{
    float w = float(c.Width()), h = float(c.Height());
    // Layers go on from back to front, each with its own seed offset so that they do not share one
    // random pattern. The emblem and the lettering come after the vignette, which would otherwise
    // darken them too.
    NightSky(c, ctx.spec.seed, 0.8f);
    RuinsSilhouette(c, ctx.spec.seed + 1u, h * 0.88f, h * 0.42f, Hex(0x1e2540), 0.7f);
    RuinsSilhouette(c, ctx.spec.seed + 2u, h * 1.02f, h * 0.3f, Hex(0x0c0f1c), 1.0f);
    // Warm torch glows in two ruined windows.
    Dab(c, w * 0.18f, h * 0.8f, h * 0.07f, Hex(0xff9a3c, 0.45f));
    Dab(c, w * 0.86f, h * 0.84f, h * 0.05f, Hex(0xff9a3c, 0.4f));
    JungleFronds(c, ctx.spec.seed + 3u, Hex(0x0a1410), 1.2f);
    Vignette(c, 0.55f, 0.35f);
    Emblem(c, w * 0.5f, h * 0.3f, h * 0.16f, ctx.spec.seed);
    TextStyle title;
    title.face = Face::SansExtraBold;
    title.top = Hex(0xffe6b0);
    title.bottom = Hex(0xc77a2a);
    title.outline = Hex(0x22140a, 0.9f);
    // Outline, shadow, glow and tracking are fractions of the height, so the title keeps its look
    // at any resolution.
    title.outlineWidth = h * 0.006f;
    title.shadow = Hex(0x000000, 0.75f);
    title.shadowDy = h * 0.008f;
    title.shadowBlur = h * 0.012f;
    title.glow = Hex(0xff9d3c, 0.35f);
    title.glowRadius = h * 0.05f;
    title.tracking = h * 0.025f;
    title.engrave = true;
    Label(c, ctx.text, "VARNHOLD", title, h * 0.15f, w * 0.5f, h * 0.58f, w * 0.8f);
    TextStyle tag;
    tag.face = Face::Script;
    tag.top = tag.bottom = Hex(0xbfe8e0);
    tag.shadow = Hex(0x000000, 0.8f);
    Label(c, ctx.text, "the ruins remember every step you take", tag, h * 0.045f, w * 0.5f, h * 0.68f, w * 0.7f);
    TextStyle prompt;
    prompt.face = Face::SansSemibold;
    prompt.tracking = h * 0.006f;
    prompt.top = prompt.bottom = Hex(0xfff3dc);
    prompt.glow = Hex(0xffb45a, 0.5f);
    prompt.glowRadius = h * 0.02f;
    prompt.shadow = Hex(0x000000, 0.9f);
    // The words become part of the picture, so a change to the start controls needs this text
    // changed and the picture painted again.
    Label(c, ctx.text, "CLICK OR PRESS SPACE TO START", prompt, h * 0.032f, w * 0.5f, h * 0.86f, w * 0.6f);
}

void PaintLoading(Canvas& c, PaintContext& ctx)
{
    float w = float(c.Width()), h = float(c.Height()), cx = w * 0.5f, cy = h * 0.42f, r = w * 0.22f;
    for (int i = 0; i < 12; ++i)
    {
        // Starts at the top and, with y growing downward, runs clockwise in steps of 30 degrees.
        float a = -1.5707963f + i * 6.2831853f / 12.0f;
        // One fade value drives size, halo and colour. It falls from 1 at the first dot to 2/13 at
        // the last, and dividing by 13 keeps even that dot visible. The radius shrinks with it
        // from 0.034 w to about 0.015 w.
        float k = 1.0f - i / 13.0f;
        float x = cx + std::cos(a) * r, y = cy + std::sin(a) * r, dr = w * (0.012f + 0.022f * k);
        Dab(c, x, y, dr * 2.2f, Hex(0x4fd6c0, 0.35f * k));
        FillShape(c, x - dr - 2, y - dr - 2, x + dr + 2, y + dr + 2,
                  [&](float px, float py) { return SdCircle(px, py, x, y, dr); },
                  [&](float, float) { return Mix(Hex(0x2a7f78), Hex(0xe6fffb), k); });
    }
    std::vector<Vec2> gem = {{cx, cy - r * 0.45f}, {cx + r * 0.3f, cy}, {cx, cy + r * 0.45f}, {cx - r * 0.3f, cy}};
    Mask g = Mask::FromSdf(c.Width(), c.Height(), [&](float x, float y) { return SdPolygon(x, y, gem); });
    OuterGlow(c, g, r * 0.3f, Hex(0x5ff5dd, 0.8f), 1.5f);
    // A diagonal blend from upper left to lower right. The gem's top point gives 0.05 and its
    // bottom point 0.95, so nearly the whole range shows.
    c.Paint(g, [&](float x, float y) { return Mix(Hex(0xe6fffb), Hex(0x1c9e8c), Clamp01((x - cx + y - cy) / r + 0.5f)); });
    TextStyle st;
    st.face = Face::ScriptBold;
    st.top = Hex(0xffffff);
    st.bottom = Hex(0xbfe8e0);
    st.shadow = Hex(0x000000, 0.8f);
    Label(c, ctx.text, "Loading...", st, h * 0.12f, cx, h * 0.82f, w * 0.9f);
}

void PaintCursor(Canvas& c, PaintContext&)
{
    float w = float(c.Width()), h = float(c.Height());
    // The first point is the tip, set in from the corner: on a 64 pixel canvas it lies near (5,
    // 3). Moving it shifts the spot the picture points at.
    std::vector<Vec2> arrow = {{w * 0.08f, h * 0.05f}, {w * 0.9f, h * 0.62f}, {w * 0.5f, h * 0.64f},
                               {w * 0.72f, h * 0.95f}, {w * 0.56f, h * 0.98f}, {w * 0.36f, h * 0.68f},
                               {w * 0.08f, h * 0.88f}};
    Mask m = Mask::FromSdf(c.Width(), c.Height(), [&](float x, float y) { return SdPolygon(x, y, arrow); });
    // Order matters: the shadow lies under the outline, and the arrow then covers the outline's
    // middle, leaving a dark border about 3 pixels wide. These widths are in pixels, so they weigh
    // more on a small canvas.
    DropShadow(c, m.Dilated(2.5f), 2, 3, 3, Hex(0x000000, 0.6f));
    c.Paint(m.Dilated(3.0f), [](float, float) { return Hex(0x1a0f07); });
    c.Paint(m, [&](float x, float y) { return Mix(Hex(0xfff0c8), Hex(0xd08a38), Clamp01((x + y) / (w + h))); });
    Bevel(c, m, 3.0f, 0.5f, 0.4f);
}

void PaintEmblem(Canvas& c, PaintContext& ctx)
{
    float w = float(c.Width());
    // Both centre coordinates come from the width and the height is not read, so the emblem is
    // centred only on a square canvas.
    Emblem(c, w * 0.5f, w * 0.5f, w * 0.375f, ctx.spec.seed);
}
