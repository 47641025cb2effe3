// Menu and HUD pictures: buttons, captions, toggles, sliders, pages, dialogs, input prompts.
#include <cmath>
#include <cstring>

#include "Paint.h"
#include "Painters.h"

// Paints each interface picture by turning distance functions into masks and laying shadows,
// glows, material fills, bevels and text over one another, so later calls cover earlier ones. The
// Paint functions take their wording, seed and variant from ctx.spec where they need them.
// Pictures with several states go through PaintFrames, which hands a callback one cell canvas and
// its frame number, and the callback turns that number into a look such as lit or on. Sizes are
// mostly fractions of the cell, while some rims, bevels and shadows are plain pixel counts. Prompt
// is the shared route from an input name to its icon, used by the key map, the tutorial sheet and
// the trigger hint.
std::vector<std::string> SplitLabels(const char* text)
{
    // Starting with one empty string means the result is never empty: "" gives one blank label and
    // "A||C" gives three with a blank middle, so positions are kept. The text must not be null,
    // since it is read straight away.
    std::vector<std::string> out(1);
    for (const char* p = text; *p; ++p)
        if (*p == '|') out.emplace_back();
        else out.back() += *p;
    return out;
}

namespace
{
// Pale, tracked lettering for stone buttons. The lit form warms both gradient colours and is the
// one that sets a glow; the unlit form leaves the glow fields at their TextStyle defaults.
TextStyle CarvedLabel(bool lit)
{
    TextStyle st;
    st.face = Face::SansBold;
    st.top = lit ? Hex(0xfff4d0) : Hex(0xf1e4c8);
    st.bottom = lit ? Hex(0xffc25a) : Hex(0xc8b28c);
    st.shadow = Hex(0x000000, 0.7f);
    st.shadowDy = 2;
    st.shadowBlur = 2;
    st.tracking = 1.5f;
    if (lit) { st.glow = Hex(0xffa640, 0.55f); st.glowRadius = 8; }
    return st;
}

// Dark brown lettering for parchment, with a weak one-pixel shadow so that it looks soaked in
// rather than raised. Callers pass a face only to leave the script default.
TextStyle InkLabel(Face face = Face::ScriptBold)
{
    TextStyle st;
    st.face = face;
    st.top = Hex(0x3a2414);
    st.bottom = Hex(0x1c110a);
    st.shadow = Hex(0x6b4a2a, 0.25f);
    st.shadowDy = 1;
    st.shadowBlur = 1.5f;
    return st;
}

// Chevron pointing left (dir −1) or right (+1).
float ArrowSdf(float x, float y, float cx, float cy, float s, int dir)
{
    // Multiplying by dir mirrors the chevron about cx. With s = 100 and dir = 1 the tip lies 45
    // right of cx and the arms start 35 left of it; dir = -1 swaps the sides.
    float tipX = cx + dir * s * 0.45f, backX = cx - dir * s * 0.35f;
    // The smaller of two distances is the union of the shapes, so the two strokes meet at the tip
    // without a seam.
    return std::min(SdSegment(x, y, backX, cy - s * 0.5f, tipX, cy, s * 0.14f),
                    SdSegment(x, y, backX, cy + s * 0.5f, tipX, cy, s * 0.14f));
}

// Paints an icon shape in cream with a dark rim; the shape is a distance function.
template <class Sdf> void Glyph(Canvas& c, Sdf sd, Rgba top, Rgba bottom, float cy, float span)
{
    // The mask covers the whole canvas, so sd must work in canvas coordinates, not relative to the
    // icon's centre.
    Mask m = Mask::FromSdf(c.Width(), c.Height(), sd);
    DropShadow(c, m, 0, 2, 2, Hex(0x000000, 0.7f));
    // The gradient covers span pixels around cy and is clamped outside them. With cy = 50 and span
    // = 40, y = 30 gives pure top and y = 70 pure bottom, so span should match the icon's height.
    c.Paint(m, [&](float, float y) { return Mix(top, bottom, Clamp01((y - cy + span * 0.5f) / span)); });
}

// Draws a key as two stacked boxes, where hw and hh are half sizes. The darker cap goes down first
// and the lighter face covers most of it, leaving a rim that reads as the key's sides.
void Keycap(Canvas& c, TextRenderer& text, float cx, float cy, float hw, float hh, const std::string& label)
{
    Mask cap = Mask::FromSdf(c.Width(), c.Height(), [&](float x, float y) { return SdRoundBox(x, y, cx, cy, hw, hh, hh * 0.3f); });
    DropShadow(c, cap, 0, hh * 0.2f, hh * 0.15f, Hex(0x000000, 0.7f));
    c.Paint(cap, [&](float, float y) { return Mix(Hex(0xf4ead6), Hex(0x9c8b70), Clamp01((y - cy + hh) / (2 * hh))); });
    // The face is shorter than the cap and shifted up, so the rim is thicker below. With hh = 100
    // it runs from 82 above cy to 58 below, leaving 18 of cap at the top and 42 at the bottom.
    Mask face = Mask::FromSdf(c.Width(), c.Height(), [&](float x, float y) {
        return SdRoundBox(x, y, cx, cy - hh * 0.12f, hw * 0.84f, hh * 0.7f, hh * 0.25f);
    });
    c.Paint(face, [&](float, float y) { return Mix(Hex(0xfffaf0), Hex(0xe0d3b8), Clamp01((y - cy + hh) / (2 * hh))); });
    TextStyle st;
    st.face = Face::SansBold;
    st.top = st.bottom = Hex(0x2a1d12);
    // The legend uses the face's upward shift, not the cap's centre, and its width argument of 1.5
    // hw is below the face's 1.68 hw.
    Label(c, text, label, st, hh * 0.95f, cx, cy - hh * 0.12f, hw * 1.5f);
}

// Draws a mouse with one button lit: 0 lights the left one and any other value the right one.
void MouseIcon(Canvas& c, float cx, float cy, float s, int button)
{
    auto body = [&](float x, float y) { return SdRoundBox(x, y, cx, cy, s * 0.36f, s * 0.52f, s * 0.34f); };
    Mask m = Mask::FromSdf(c.Width(), c.Height(), body);
    DropShadow(c, m, 0, s * 0.06f, s * 0.06f, Hex(0x000000, 0.7f));
    c.Paint(m, [&](float, float y) { return Mix(Hex(0xf4ead6), Hex(0xa8967a), Clamp01((y - cy + s * 0.5f) / s)); });
    Mask half = Mask::FromSdf(c.Width(), c.Height(), [&](float x, float y) {
        float inside = body(x, y) + s * 0.05f;
        float side = button == 0 ? x - (cx - s * 0.02f) : (cx + s * 0.02f) - x;
        // The largest of the three distances is their intersection: inside the body by a margin,
        // on the chosen side of the middle, and above the centre. With s = 100 and button 0 this
        // leaves x below cx - 2 and y below cy - 5, inset 5 from the outline.
        return std::max({inside, side, y - (cy - s * 0.05f)});
    });
    OuterGlow(c, half, s * 0.12f, Hex(0xffb347, 0.8f), 1.6f);
    c.Paint(half, [](float, float) { return Hex(0xff9a2e); });
    // The wheel comes last because the button's glow would otherwise spread over it.
    FillShape(c, cx - s * 0.05f, cy - s * 0.45f, cx + s * 0.05f, cy - s * 0.05f,
              [&](float x, float y) { return SdSegment(x, y, cx, cy - s * 0.4f, cx, cy - s * 0.1f, s * 0.02f); },
              [](float, float) { return Hex(0x3a2a1a); });
}

// Draws a round gamepad button whose colour shows in the glow and the letter while the disc stays
// dark. The glow and shadow precede the disc so that it covers their inner part.
void PadButton(Canvas& c, TextRenderer& text, float cx, float cy, float r, const std::string& label, Rgba color)
{
    Mask m = Mask::FromSdf(c.Width(), c.Height(), [&](float x, float y) { return SdCircle(x, y, cx, cy, r); });
    OuterGlow(c, m, r * 0.4f, WithAlpha(color, 0.5f));
    DropShadow(c, m, 0, r * 0.12f, r * 0.1f, Hex(0x000000, 0.7f));
    c.Paint(m, [&](float, float y) { return Mix(Hex(0x3a4048), Hex(0x15181c), Clamp01((y - cy + r) / (2 * r))); });
    Bevel(c, m, r * 0.15f, 0.35f, 0.5f);
    TextStyle st;
    st.face = Face::SansBold;
    st.top = Mix(color, Hex(0xffffff), 0.3f);
    st.bottom = color;
    Label(c, text, label, st, r * 1.1f, cx, cy, r * 1.5f);
}

// Draws a gamepad trigger as a rounded block with a dome on top, both merged into one mask so that
// glow, shadow and bevel follow the joint outline.
void TriggerIcon(Canvas& c, TextRenderer& text, float cx, float cy, float s, const std::string& label)
{
    auto sd = [&](float x, float y) {
        float body = SdRoundBox(x, y, cx, cy + s * 0.08f, s * 0.4f, s * 0.42f, s * 0.12f);
        return std::max(body, -SdCircle(x, y, cx, cy - s * 0.95f, s * 0.75f) - 0.0f) + 0.0f * y;
    };
    auto sdTop = [&](float x, float y) { return std::min(sd(x, y), SdCircle(x, y, cx, cy - s * 0.2f, s * 0.4f)); };
    Mask m = Mask::FromSdf(c.Width(), c.Height(), sdTop);
    OuterGlow(c, m, s * 0.15f, Hex(0xffb347, 0.45f));
    DropShadow(c, m, 0, s * 0.06f, s * 0.06f, Hex(0x000000, 0.7f));
    // The gradient starts at the dome's highest point, cy - 0.6 s, and is 1.2 s long. The block
    // ends at cy + 0.5 s, so the darkest colour is nearly but not fully reached.
    c.Paint(m, [&](float, float y) { return Mix(Hex(0x4a525c), Hex(0x181b20), Clamp01((y - cy + s * 0.6f) / (1.2f * s))); });
    Bevel(c, m, s * 0.06f, 0.35f, 0.5f);
    TextStyle st;
    st.face = Face::SansBold;
    st.top = Hex(0xffffff);
    st.bottom = Hex(0xd0d6dc);
    Label(c, text, label, st, s * 0.42f, cx, cy + s * 0.05f, s * 0.7f);
}

// Draws a thumbstick: a dark base, a lighter cap raised slightly, and an arrow on each side to
// show sideways movement. The arrows reach 1.45 r from the centre, so r must be well below half
// the cell; Prompt passes 0.32 of it.
void StickIcon(Canvas& c, TextRenderer& text, float cx, float cy, float r, const std::string& label)
{
    Dab(c, cx, cy, r * 1.2f, Hex(0x000000, 0.5f));
    // The box handed to FillShape is two pixels larger than the circle on each side, which leaves
    // room for its soft edge.
    FillShape(c, cx - r - 2, cy - r - 2, cx + r + 2, cy + r + 2, [&](float x, float y) { return SdCircle(x, y, cx, cy, r); },
              [&](float, float y) { return Mix(Hex(0x2a3038), Hex(0x0f1114), Clamp01((y - cy + r) / (2 * r))); });
    float ir = r * 0.68f;
    Mask top = Mask::FromSdf(c.Width(), c.Height(), [&](float x, float y) { return SdCircle(x, y, cx, cy - r * 0.06f, ir); });
    c.Paint(top, [&](float, float y) { return Mix(Hex(0x5a636e), Hex(0x2a3038), Clamp01((y - cy + ir) / (2 * ir))); });
    Bevel(c, top, r * 0.1f, 0.4f, 0.4f);
    // d takes the values -1 and 1 and mirrors the triangle, with its base at 1.15 r and its tip at
    // 1.45 r, inside the box of 1.6 r.
    for (int d = -1; d <= 1; d += 2)
        FillShape(c, cx - r * 1.6f, cy - r, cx + r * 1.6f, cy + r,
                  [&](float x, float y) {
                      std::vector<Vec2> tri = {{cx + d * r * 1.15f, cy - r * 0.22f}, {cx + d * r * 1.45f, cy}, {cx + d * r * 1.15f, cy + r * 0.22f}};
                      return SdPolygon(x, y, tri);
                  },
                  [](float, float) { return Hex(0xffc36b); });
    TextStyle st;
    st.face = Face::SansBold;
    st.top = st.bottom = Hex(0xe8edf2);
    Label(c, text, label, st, r * 0.6f, cx, cy - r * 0.06f, ir * 1.5f);
}

} // namespace

// Draws the input prompt `which` centred in a cell of size s.
void Prompt(Canvas& c, TextRenderer& text, const std::string& which, float cx, float cy, float s)
{
    // Names are matched exactly and case matters. Each icon has its own fraction of s because the
    // helpers measure differently: some take a full size, others a radius or half sizes.
    if (which == "LT" || which == "RT") TriggerIcon(c, text, cx, cy, s * 0.7f, which);
    else if (which == "LS") StickIcon(c, text, cx, cy, s * 0.32f, "L");
    else if (which == "A") PadButton(c, text, cx, cy, s * 0.3f, "A", Hex(0x6fe07a));
    else if (which == "B") PadButton(c, text, cx, cy, s * 0.3f, "B", Hex(0xf0685a));
    else if (which == "X") PadButton(c, text, cx, cy, s * 0.3f, "X", Hex(0x5aa9f0));
    else if (which == "START") PadButton(c, text, cx, cy, s * 0.26f, "\u2261", Hex(0xe8edf2));
    else if (which == "LMB") MouseIcon(c, cx, cy, s * 0.72f, 0);
    else if (which == "RMB") MouseIcon(c, cx, cy, s * 0.72f, 1);
    else if (which == "AD")
    {
        // The two caps sit side by side with a small gap. With s = 100 their centres are 22 either
        // side of cx and their half width is 19, so 6 pixels stay free between them.
        Keycap(c, text, cx - s * 0.22f, cy, s * 0.19f, s * 0.2f, "A");
        Keycap(c, text, cx + s * 0.22f, cy, s * 0.19f, s * 0.2f, "D");
    }
    else if (which == "SPACE") Keycap(c, text, cx, cy, s * 0.44f, s * 0.2f, "Space");
    else if (which == "ESC") Keycap(c, text, cx, cy, s * 0.26f, s * 0.2f, "Esc");
    else Keycap(c, text, cx, cy, s * 0.24f, s * 0.24f, which);
}

// Frame 1 is the lit look and the other frames are plain. The slab and its lettering must switch
// together, so both read the same flag.
void PaintTextButton(Canvas& c, PaintContext& ctx)
{
    PaintFrames(c, ctx, [&](Canvas& cell, int frame) {
        float w = float(cell.Width()), h = float(cell.Height());
        bool lit = frame == 1;
        StoneTablet(cell, w * 0.5f, h * 0.5f, w * 0.45f, h * 0.34f, h * 0.14f, RuinStone(), ctx.spec.seed, lit ? 1.0f : 0.0f);
        Label(cell, ctx.text, ctx.spec.text, CarvedLabel(lit), h * 0.42f, w * 0.5f, h * 0.5f, w * 0.8f);
    });
}

// Draws a button whose spec text is an icon name: "left" and "right" are bare chevrons, "pause",
// "reset", "back" and "next" are symbols on a base, and other text is printed as a label on that
// base.
void PaintIconButton(Canvas& c, PaintContext& ctx)
{
    std::string icon = ctx.spec.text;
    PaintFrames(c, ctx, [&](Canvas& cell, int frame) {
        float w = float(cell.Width()), h = float(cell.Height()), cx = w * 0.5f, cy = h * 0.5f;
        bool lit = frame == 1;
        Rgba top = lit ? Hex(0xfff4d0) : Hex(0xf1e4c8), bottom = lit ? Hex(0xffc25a) : Hex(0xc8b28c);
        if (icon == "left" || icon == "right")
        {
            // Bare bronze chevrons beside the resolution label.
            int dir = icon == "left" ? -1 : 1;
            Mask m = Mask::FromSdf(cell.Width(), cell.Height(), [&](float x, float y) { return ArrowSdf(x, y, cx, cy, w * 0.7f, dir); });
            if (lit) OuterGlow(cell, m, w * 0.15f, Hex(0xffb347, 0.9f), 1.5f);
            DropShadow(cell, m, 0, 2, 2, Hex(0x000000, 0.6f));
            cell.Paint(m, [&](float x, float y) { return Scale(Material(Bronze(), x, y, 20, ctx.spec.seed), lit ? 1.25f : 1.0f); });
            Bevel(cell, m, 3, 0.5f, 0.5f);
            // Leaving here skips the base and the symbol code, so variant has no effect on the
            // chevrons.
            return;
        }
        bool round = ctx.spec.variant == 1;
        float s = std::min(w, h);
        if (round)
        {
            // The round base is a bronze disc with a smaller stone disc on top, which leaves a
            // bronze ring 0.07 s wide. The order matters, as the disc would hide the stone if
            // painted second.
            Mask disc = Mask::FromSdf(cell.Width(), cell.Height(), [&](float x, float y) { return SdCircle(x, y, cx, cy, s * 0.4f); });
            if (lit) OuterGlow(cell, disc, s * 0.08f, Hex(0xffb347, 0.9f), 1.4f);
            DropShadow(cell, disc, 0, s * 0.03f, s * 0.03f, Hex(0x000000, 0.6f));
            cell.Paint(disc, [&](float x, float y) { return Scale(Material(Bronze(), x, y, s * 0.2f, ctx.spec.seed), lit ? 1.2f : 0.95f); });
            Mask inner = Mask::FromSdf(cell.Width(), cell.Height(), [&](float x, float y) { return SdCircle(x, y, cx, cy, s * 0.33f); });
            // The stone uses the next seed, so its texture does not come from the same seed as the
            // bronze around it.
            cell.Paint(inner, [&](float x, float y) { return Scale(Material(CaveStone(), x, y, s * 0.2f, ctx.spec.seed + 1u), 0.9f); });
            Bevel(cell, disc, s * 0.03f, 0.5f, 0.5f);
            Bevel(cell, inner, s * 0.03f, 0.2f, 0.6f);
        }
        else
            StoneTablet(cell, cx, cy, w * 0.42f, h * 0.36f, h * 0.16f, RuinStone(), ctx.spec.seed, lit ? 1.0f : 0.0f);
        if (icon == "pause")
            Glyph(cell, [&](float x, float y) {
                // The bars are centred 0.11 h either side of the middle with a half width of 0.06
                // h, leaving 0.1 h between them. Their height of 0.4 h equals the span passed to
                // Glyph, so the gradient fits them exactly.
                return std::min(SdRoundBox(x, y, cx - h * 0.11f, cy, h * 0.06f, h * 0.2f, 2), SdRoundBox(x, y, cx + h * 0.11f, cy, h * 0.06f, h * 0.2f, 2));
            }, top, bottom, cy, h * 0.4f);
        else if (icon == "reset")
            Glyph(cell, [&](float x, float y) {
                float ring = SdRing(x, y, cx, cy, h * 0.17f, h * 0.08f);
                float a = std::atan2(y - cy, x - cx);
                // Cuts a gap in the ring around -1.2 radians, up and slightly right because y
                // grows downwards. Multiplying by the radius turns the angle into arc length,
                // comparable with pixels. With h = 100, a = -1.2 gives +7.65, which is outside the
                // shape, and a = 0 gives -12.75, which leaves the ring alone. The jump of atan2 at
                // pi is far from the gap, so it does no harm.
                ring = std::max(ring, -(std::fabs(a + 1.2f) - 0.45f) * h * 0.17f);
                // The arrowhead stands over the gap and is joined to the ring with min after the
                // cut; cutting afterwards would slice into it as well.
                std::vector<Vec2> head = {{cx + h * 0.02f, cy - h * 0.32f}, {cx + h * 0.2f, cy - h * 0.17f}, {cx + h * 0.02f, cy - h * 0.05f}};
                return std::min(ring, SdPolygon(x, y, head));
            }, top, bottom, cy, h * 0.4f);
        else if (icon == "back" || icon == "next")
        {
            int dir = icon == "back" ? -1 : 1;
            // The arrow is moved up by 0.06 s to make room for the word below it at 0.17 s.
            Glyph(cell, [&](float x, float y) { return ArrowSdf(x, y, cx, cy - s * 0.06f, s * 0.26f, dir); }, top, bottom, cy, s * 0.3f);
            TextStyle st = CarvedLabel(lit);
            Label(cell, ctx.text, icon == "back" ? "Back" : "Next", st, s * 0.1f, cx, cy + s * 0.17f, s * 0.5f);
        }
        else
            Label(cell, ctx.text, icon, CarvedLabel(lit), h * 0.36f, cx, cy, w * 0.7f);
    });
}

// Writes one label per frame, in the order of the parts of the spec text. Variant 1 is a smaller
// sans face and other variants are script.
void PaintCaptionSheet(Canvas& c, PaintContext& ctx)
{
    std::vector<std::string> labels = SplitLabels(ctx.spec.text);
    PaintFrames(c, ctx, [&](Canvas& cell, int frame) {
        // With fewer labels than frames the remaining cells get no text, and this check also keeps
        // the index below in range.
        if (frame >= int(labels.size())) return;
        float w = float(cell.Width()), h = float(cell.Height());
        TextStyle st = InkLabel(ctx.spec.variant == 1 ? Face::SansSemibold : Face::ScriptBold);
        Label(cell, ctx.text, labels[size_t(frame)], st, h * (ctx.spec.variant == 1 ? 0.5f : 0.62f), w * 0.5f, h * 0.5f, w * 0.92f);
    });
}

void PaintToggle(Canvas& c, PaintContext& ctx)
{
    PaintFrames(c, ctx, [&](Canvas& cell, int frame) {
        float w = float(cell.Width()), h = float(cell.Height()), cx = w * 0.5f, cy = h * 0.5f;
        // The frame number holds two states: 0 and 1 are off, 2 and 3 are on, and the even one of
        // each pair is lit. This differs from the buttons here, where frame 1 is the lit one.
        bool on = frame >= 2, lit = frame % 2 == 0;
        float hw = w * 0.3f, hh = h * 0.2f;
        auto track = [&](float x, float y) { return SdRoundBox(x, y, cx, cy, hw, hh, hh); };
        Mask t = Mask::FromSdf(cell.Width(), cell.Height(), track);
        if (lit) OuterGlow(cell, t, h * 0.12f, Hex(0xffb347, 0.9f), 1.5f);
        DropShadow(cell, t, 0, 2, 2, Hex(0x000000, 0.5f));
        // On runs through teal and off through dark brown. A fifth of stone texture is mixed in so
        // that the track does not look flat.
        cell.Paint(t, [&](float x, float y) {
            Rgba base = on ? Mix(Hex(0x1f7f74), Hex(0x5fe0cc), 0.3f + 0.4f * Clamp01((y - cy + hh) / (2 * hh)))
                           : Mix(Hex(0x3a2a20), Hex(0x1a120c), Clamp01((y - cy + hh) / (2 * hh)));
            return Mix(base, Material(CaveStone(), x, y, 12, 4u), 0.2f);
        });
        Bevel(cell, t, 3, 0.2f, 0.7f);
        TextStyle st;
        st.face = Face::SansBold;
        st.top = st.bottom = on ? Hex(0xe6fffb) : Hex(0xb8a890);
        // The word takes the half of the track that the knob leaves free, so it changes sides with
        // the state.
        Label(cell, ctx.text, on ? "ON" : "OFF", st, hh * 0.95f, on ? cx - hw * 0.4f : cx + hw * 0.38f, cy, hw);
        // The knob is centred on the track's rounded end and is a little larger than it. With w =
        // 200 and h = 100, hw is 60 and hh is 20, so the knob sits 40 from the centre with a
        // radius of 23 and overlaps the edge.
        float kx = on ? cx + hw - hh : cx - hw + hh, kr = hh * 1.15f;
        Mask knob = Mask::FromSdf(cell.Width(), cell.Height(), [&](float x, float y) { return SdCircle(x, y, kx, cy, kr); });
        DropShadow(cell, knob, 0, 3, 3, Hex(0x000000, 0.6f));
        cell.Paint(knob, [&](float x, float y) { return Scale(Material(Bronze(), x, y, 10, 9u), lit ? 1.25f : 1.0f); });
        Bevel(cell, knob, 4, 0.6f, 0.5f);
        if (on) Dab(cell, kx, cy, kr * 0.35f, Hex(0x8ff7e6, 0.9f));
    });
}

// Draws one still picture with no frames, and the spec is not read, so the texture seed is fixed.
void PaintSliderTrack(Canvas& c, PaintContext&)
{
    float w = float(c.Width()), h = float(c.Height()), cy = h * 0.5f;
    Mask groove = Mask::FromSdf(c.Width(), c.Height(), [&](float x, float y) { return SdRoundBox(x, y, w * 0.5f, cy, w * 0.46f, h * 0.12f, h * 0.12f); });
    // The bronze is a copy of the groove grown by 3 pixels. The groove is painted over it
    // afterwards, which leaves a thin rim.
    c.Paint(groove.Dilated(3), [&](float x, float y) { return Material(Bronze(), x, y, 16, 2u); });
    Bevel(c, groove.Dilated(3), 2, 0.5f, 0.5f);
    c.Paint(groove, [&](float, float y) { return Mix(Hex(0x0c0806), Hex(0x3a2a1a), Clamp01((y - cy + h * 0.12f) / (h * 0.24f))); });
    for (int i = 0; i <= 4; ++i)
    {
        // Five ticks split the travel into quarters, at 0.08, 0.29, 0.5, 0.71 and 0.92 of the
        // width. They sit above the groove, which starts at 0.38 of the height.
        float x = w * 0.08f + i * w * 0.21f;
        FillShape(c, x - 3, h * 0.1f, x + 3, h * 0.3f, [&](float px, float py) { return SdSegment(px, py, x, h * 0.14f, x, h * 0.26f, 1.3f); },
                  [](float, float) { return Hex(0x3a2414, 0.8f); });
    }
}

void PaintSliderKnob(Canvas& c, PaintContext& ctx)
{
    PaintFrames(c, ctx, [&](Canvas& cell, int frame) {
        float w = float(cell.Width()), h = float(cell.Height()), cx = w * 0.5f, cy = h * 0.5f, r = h * 0.38f;
        bool lit = frame == 1;
        Mask m = Mask::FromSdf(cell.Width(), cell.Height(), [&](float x, float y) { return SdCircle(x, y, cx, cy, r); });
        if (lit) OuterGlow(cell, m, r * 0.5f, Hex(0xffb347, 0.9f), 1.5f);
        DropShadow(cell, m, 0, 3, 3, Hex(0x000000, 0.6f));
        cell.Paint(m, [&](float x, float y) { return Scale(Material(Bronze(), x, y, 10, 6u), lit ? 1.25f : 1.0f); });
        Bevel(cell, m, 4, 0.6f, 0.5f);
        // The gem is a diamond taller than it is wide. It glows in both states, and the lit one is
        // just stronger.
        std::vector<Vec2> gem = {{cx, cy - r * 0.5f}, {cx + r * 0.35f, cy}, {cx, cy + r * 0.5f}, {cx - r * 0.35f, cy}};
        Mask g = Mask::FromSdf(cell.Width(), cell.Height(), [&](float x, float y) { return SdPolygon(x, y, gem); });
        OuterGlow(cell, g, r * 0.3f, Hex(0x5ff5dd, lit ? 0.9f : 0.5f));
        // The light falls from the upper left. With r = 40 the top corner, 20 above the centre,
        // gives 0 and the palest colour, while the bottom corner gives 1 and the darkest.
        cell.Paint(g, [&](float x, float y) { return Mix(Hex(0xe6fffb), Hex(0x1c9e8c), Clamp01((x - cx + y - cy) / r + 0.5f)); });
    });
}

// Variant 0 is a single sheet, 1 an open journal, and any other value the stone dialog.
void PaintPage(Canvas& c, PaintContext& ctx)
{
    float w = float(c.Width()), h = float(c.Height());
    if (ctx.spec.variant == 0)
    {
        ParchmentSheet(c, w * 0.5f, h * 0.5f, w * 0.46f, h * 0.47f, ctx.spec.seed);
        return;
    }
    if (ctx.spec.variant == 1)
    {
        // An open journal: leather boards behind two pages and a dark gutter.
        Mask board = Mask::FromSdf(c.Width(), c.Height(), [&](float x, float y) { return SdRoundBox(x, y, w * 0.5f, h * 0.5f, w * 0.48f, h * 0.47f, h * 0.04f); });
        DropShadow(c, board, 0, h * 0.01f, h * 0.02f, Hex(0x000000, 0.7f));
        c.Paint(board, [&](float x, float y) { return Material(Leather(), x, y, 60, ctx.spec.seed); });
        Bevel(c, board, 6, 0.3f, 0.5f);
        // The pages run from 0.04 to 0.49 and from 0.51 to 0.96 of the width, inside boards that
        // reach from 0.02 to 0.98. Adding 5 keeps the seed offset positive: 4 for the left page
        // and 6 for the right, so the two differ.
        for (int side = -1; side <= 1; side += 2)
            ParchmentSheet(c, w * 0.5f + side * w * 0.235f, h * 0.5f, w * 0.225f, h * 0.43f, ctx.spec.seed + uint32_t(side + 5));
        // Darkens a soft vertical band over the gap between the pages. Brightness is 0.55 at the
        // middle and about 0.83 at 0.03 of the width away. It has to follow the pages, or they
        // would cover it.
        c.Modulate(nullptr, [&](float x, float) { return 1.0f - 0.45f * std::exp(-std::pow((x - w * 0.5f) / (w * 0.03f), 2.0f)); });
        return;
    }
    // Confirmation dialog: a carved stone frame around a parchment inset.
    StoneTablet(c, w * 0.5f, h * 0.5f, w * 0.44f, h * 0.44f, w * 0.06f, CaveStone(), ctx.spec.seed, 0.0f);
    ParchmentSheet(c, w * 0.5f, h * 0.5f, w * 0.36f, h * 0.36f, ctx.spec.seed + 1u);
    // The first entry names std::pair so that the list's element type can be deduced; the bare
    // braces after it then convert to that type. The studs are painted last because they overlap
    // the parchment's corners.
    for (auto [x, y] : {std::pair{0.12f, 0.12f}, {0.88f, 0.12f}, {0.12f, 0.88f}, {0.88f, 0.88f}})
    {
        float px = w * x, py = h * y, r = w * 0.035f;
        Mask stud = Mask::FromSdf(c.Width(), c.Height(), [&](float a, float b) { return SdCircle(a, b, px, py, r); });
        c.Paint(stud, [&](float a, float b) { return Material(Bronze(), a, b, 8, 3u); });
        Bevel(c, stud, 3, 0.6f, 0.5f);
    }
}

void PaintPlate(Canvas& c, PaintContext& ctx)
{
    float w = float(c.Width()), h = float(c.Height());
    // Bronze bar with a parchment inset: black level names stay readable on it.
    StoneTablet(c, w * 0.5f, h * 0.5f, w * 0.47f, h * 0.38f, h * 0.2f, Bronze(), ctx.spec.seed, 0.0f);
    // The inset is smaller than the bar by 0.06 of the width at each end and 0.14 of the height
    // above and below, which leaves the bronze border.
    ParchmentSheet(c, w * 0.5f, h * 0.5f, w * 0.41f, h * 0.24f, ctx.spec.seed + 2u);
}

// Variant 2 paints a fixed title and ignores the spec text. Otherwise the text is written in ink,
// with variant 0 for questions and other values for larger, wider lines.
void PaintInscription(Canvas& c, PaintContext& ctx)
{
    float w = float(c.Width()), h = float(c.Height());
    if (ctx.spec.variant == 2)
    {
        // Title art for the journal cover and the credits.
        TextStyle title;
        title.face = Face::SansExtraBold;
        title.top = Hex(0xffe6b0);
        title.bottom = Hex(0xb86a22);
        title.outline = Hex(0x1a0f07, 0.9f);
        title.outlineWidth = h * 0.025f;
        title.shadow = Hex(0x000000, 0.7f);
        title.shadowDy = h * 0.03f;
        title.shadowBlur = h * 0.03f;
        title.tracking = h * 0.06f;
        title.engrave = true;
        Label(c, ctx.text, "VARNHOLD", title, h * 0.6f, w * 0.5f, h * 0.46f, w * 0.8f);
        for (int side = -1; side <= 1; side += 2)
        {
            // The dashes start at 0.085 and 0.915 of the width, just outside the 0.1 to 0.9 given
            // to the title. On the left x0 is greater than x1, so the box below needs min and max.
            float x0 = w * 0.5f + side * w * 0.415f, x1 = w * 0.5f + side * w * 0.48f, y = h * 0.46f;
            FillShape(c, std::min(x0, x1) - 8, y - 10, std::max(x0, x1) + 8, y + 10,
                      [&](float px, float py) { return SdSegment(px, py, x0, y, x1, y, 2.5f); },
                      [](float, float) { return Hex(0xe0a050); });
            Dab(c, x0, y, 6, Hex(0x5ff5dd, 0.9f));
        }
        return;
    }
    std::string text = ctx.spec.text;
    bool question = ctx.spec.variant == 0;
    TextStyle st = InkLabel();
    // Questions are shown at twice the dialog's size: keep them inside its middle.
    float px = question ? h * 0.062f : h * 0.08f;
    Label(c, ctx.text, text, st, px, w * 0.5f, h * 0.5f, question ? w * 0.38f : w * 0.7f);
}

// Each row holds the action's name, then its keyboard prompt, then its gamepad prompt.
void PaintKeyMap(Canvas& c, PaintContext& ctx)
{
    // Frame 0 keyboard and mouse, frame 1 gamepad; one row per action.
    static const char* rows[][3] = {
        {"Move", "AD", "LS"},          {"Jump", "SPACE", "A"},         {"Aim the gauntlet", "LMB", "LT"},
        {"Swap places", "RMB", "RT"},  {"Take / return", "E", "X"},    {"Pause", "ESC", "START"},
    };
    PaintFrames(c, ctx, [&](Canvas& cell, int frame) {
        float w = float(cell.Width()), h = float(cell.Height());
        // The 6 must match the number of rows in the table and the loop limit below; a new action
        // means changing all three.
        float rowH = h / 6.0f;
        for (int i = 0; i < 6; ++i)
        {
            float cy = rowH * (i + 0.5f);
            // 1 + frame picks the prompt column, so the sheet may have no more than two frames.
            Prompt(cell, ctx.text, rows[i][1 + frame], w * 0.2f, cy, rowH * 0.95f);
            TextStyle st = InkLabel();
            Label(cell, ctx.text, rows[i][0], st, rowH * 0.36f, w * 0.4f, cy, w * 0.58f, Align::Left);
        }
    });
}

void PaintTutorialButtons(Canvas& c, PaintContext& ctx)
{
    // Gamepad frames 0, 1, 4 pair with keyboard frames 7, 8, 6 (aim, swap, take:
    // the grab toggle, X on a pad).
    static const char* frames[] = {"LT", "RT", "AD", "SPACE", "X", "W", "E", "LMB", "RMB"};
    PaintFrames(c, ctx, [&](Canvas& cell, int frame) {
        // The 9 is the length of the table above. Further cells are left without a prompt.
        if (frame >= 9) return;
        // The width alone sets both the size and the centre, so the cells are expected to be
        // square.
        float s = float(cell.Width());
        Prompt(cell, ctx.text, frames[frame], s * 0.5f, s * 0.5f, s * 0.9f);
    });
}

// Shows both triggers with a plus sign between them. The icons scale with the height but are
// placed by the width, so the picture has to be wide enough to keep them apart.
void PaintTriggerHint(Canvas& c, PaintContext& ctx)
{
    float w = float(c.Width()), h = float(c.Height());
    Prompt(c, ctx.text, "LT", w * 0.22f, h * 0.5f, h * 0.85f);
    Prompt(c, ctx.text, "RT", w * 0.78f, h * 0.5f, h * 0.85f);
    TextStyle st;
    st.face = Face::SansExtraBold;
    st.top = Hex(0xfff4d0);
    st.bottom = Hex(0xffc25a);
    st.outline = Hex(0x1a0f07, 0.9f);
    st.outlineWidth = 3;
    Label(c, ctx.text, "+", st, h * 0.4f, w * 0.5f, h * 0.5f);
}

void PaintJournalCover(Canvas& c, PaintContext& ctx)
{
    float w = float(c.Width()), h = float(c.Height()), cx = w * 0.5f, cy = h * 0.5f;
    // The cover's outline is shared by the cover mask, the gold border and the stitching, so both
    // lines follow its rounded corners and move with it.
    auto sd = [&](float x, float y) { return SdRoundBox(x, y, cx, cy, w * 0.47f, h * 0.47f, w * 0.04f); };
    Mask cover = Mask::FromSdf(c.Width(), c.Height(), sd);
    DropShadow(c, cover, 0, h * 0.01f, h * 0.02f, Hex(0x000000, 0.7f));
    c.Paint(cover, [&](float x, float y) {
        Rgba m = Material(Leather(), x, y, 70, ctx.spec.seed, 0.05f);
        float wrinkle = Ridged(x / 50.0f, y / 50.0f, 2, ctx.spec.seed + 3u);
        return Scale(m, 0.9f + 0.25f * wrinkle);
    });
    Bevel(c, cover, 10, 0.25f, 0.6f);
    // Stitching and a tooled gold border.
    Mask border = Mask::FromSdf(c.Width(), c.Height(), [&](float x, float y) { return std::fabs(sd(x, y) + w * 0.05f) - 1.6f; });
    c.Paint(border, [](float, float) { return Hex(0xc9a04a, 0.85f); });
    Mask stitches = Mask::FromSdf(c.Width(), c.Height(), [&](float x, float y) {
        float d = std::fabs(sd(x, y) + w * 0.025f) - 1.2f;
        // Breaks the line into dashes of 7 pixels with gaps of 7. The pattern follows x + y, so it
        // advances along horizontal and vertical edges alike. A remainder of 7 gives -3.5, which
        // is painted, and 0 gives +3.5, which is not.
        float dash = std::fabs(std::fmod(x + y + 1000.0f, 14.0f) - 7.0f) - 3.5f;
        return std::max(d, dash);
    });
    c.Paint(stitches, [](float, float) { return Hex(0xe8d6b0, 0.7f); });
    // Debossed emblem in the middle, kept faint so the menu reads over it.
    Mask ring = Mask::FromSdf(c.Width(), c.Height(), [&](float x, float y) {
        return std::min(SdRing(x, y, cx, cy, w * 0.22f, 3.0f), SdRing(x, y, cx, cy, w * 0.18f, 1.5f));
    });
    c.Paint(ring, [](float, float) { return Hex(0xc9a04a, 0.35f); });
    for (auto [x, y] : {std::pair{0.07f, 0.07f}, {0.93f, 0.07f}, {0.07f, 0.93f}, {0.93f, 0.93f}})
    {
        float px = w * x, py = h * y, r = w * 0.06f;
        Mask cap = Mask::FromSdf(c.Width(), c.Height(), [&](float a, float b) {
            std::vector<Vec2> tri = {{px - r, py - r}, {px + r, py - r}, {px - r, py + r}};
            float sx = x < 0.5f ? 1.0f : -1.0f, sy = y < 0.5f ? 1.0f : -1.0f;
            // One triangle, with its square corner at the top left, serves all four corners: the
            // sample point is mirrored instead. At the top right sx is -1, so a = px + r is read
            // as px - r and the square corner faces outwards.
            return SdPolygon(px + (a - px) * sx, py + (b - py) * sy, tri);
        });
        // The triangles reach past the leather, so they are trimmed to the cover's rounded outline
        // before painting and bevelling.
        cap.Intersect(cover);
        c.Paint(cap, [&](float a, float b) { return Material(Bronze(), a, b, 12, 5u); });
        Bevel(c, cap, 3, 0.6f, 0.5f);
    }
}

void PaintDissolveNoise(Canvas& c, PaintContext& ctx)
{
    float w = float(c.Width());
    // Both axes are divided by the width, so the noise is not stretched on a picture that is not
    // square.
    c.PaintAll([&](float x, float y) {
        // Tileable enough for a dissolve threshold: low frequencies dominate.
        float n = Fbm(x / (w * 0.18f), y / (w * 0.18f), 6, ctx.spec.seed) * 0.5f + 0.5f;
        // Raises the contrast around 0.5. For example n = 0.7 becomes 0.82, while values below
        // 0.1875 turn black and those above 0.8125 white.
        float v = Clamp01((n - 0.5f) * 1.6f + 0.5f);
        return Rgba{v, v, v, 1.0f};
    });
}

namespace
{
// A locked level: dark stone and a bronze padlock. (The open levels' pictures
// are rendered from the rooms themselves by the thumbnail tool.)
void ThumbPicture(Canvas& c, PaintContext& ctx)
{
    float w = float(c.Width()), h = float(c.Height());
    uint32_t seed = ctx.spec.seed;
    c.PaintAll([&](float x, float y) { return Scale(Material(CaveStone(), x, y, 40, seed), 0.55f); });
    Vignette(c, 0.7f, 0.2f);
    float cx = w * 0.5f, cy = h * 0.56f;
    Mask shackle = Mask::FromSdf(c.Width(), c.Height(), [&](float x, float y) {
        // Keeps the part of the ring above cy - 0.05 h. The body begins at cy - 0.1 h and is
        // painted later, so it hides the cut ends.
        return std::max(SdRing(x, y, cx, cy - h * 0.12f, w * 0.12f, w * 0.05f), y - (cy - h * 0.05f));
    });
    Mask body = Mask::FromSdf(c.Width(), c.Height(), [&](float x, float y) { return SdRoundBox(x, y, cx, cy + h * 0.05f, w * 0.19f, h * 0.15f, 8); });
    // The union is used for the shadow and the bevel, so the shackle casts no shadow on the body
    // and the lock is shaded as one piece.
    Mask both = shackle;
    both.Unite(body);
    DropShadow(c, both, 0, 5, 6, Hex(0x000000, 0.8f));
    c.Paint(shackle, [&](float x, float y) { return Material(Bronze(), x, y, 12, 2u); });
    c.Paint(body, [&](float x, float y) { return Material(Bronze(), x, y, 16, 3u); });
    Bevel(c, both, 5, 0.6f, 0.5f);
    Mask hole = Mask::FromSdf(c.Width(), c.Height(), [&](float x, float y) {
        return std::min(SdCircle(x, y, cx, cy + h * 0.02f, w * 0.035f), SdRoundBox(x, y, cx, cy + h * 0.08f, w * 0.015f, h * 0.05f, 2));
    });
    // The keyhole follows the bevel, so it stays a flat dark shape.
    c.Paint(hole, [](float, float) { return Hex(0x120a05); });
}
}

void PaintThumbnail(Canvas& c, PaintContext& ctx)
{
    // Every frame shows the same picture; frames after the first are the highlighted look,
    // so hover frames of the two-layer thumbnail stay inside this image.
    Canvas picture(c.Width() / ctx.cols, c.Height() / ctx.rows);
    ThumbPicture(picture, ctx);
    PaintFrames(c, ctx, [&](Canvas& cell, int frame) {
        cell.Blit(picture, 0, 0);
        if (frame > 0) cell.Modulate(nullptr, [](float, float) { return 1.25f; });
    });
}

void PaintThumbFrame(Canvas& c, PaintContext& ctx)
{
    PaintFrames(c, ctx, [&](Canvas& cell, int frame) {
        float w = float(cell.Width()), h = float(cell.Height());
        bool lit = frame == 1;
        auto outer = [&](float x, float y) { return SdRoundBox(x, y, w * 0.5f, h * 0.5f, w * 0.5f, h * 0.5f, 10); };
        auto inner = [&](float x, float y) { return SdRoundBox(x, y, w * 0.5f, h * 0.5f, w * 0.43f, h * 0.43f, 6); };
        // Taking the inner box away from the outer one leaves a ring. The outer box fills the
        // cell, and the middle stays open for the picture beneath.
        Mask frameMask = Mask::FromSdf(cell.Width(), cell.Height(), [&](float x, float y) { return std::max(outer(x, y), -inner(x, y)); });
        if (lit)
        {
            Mask glow = Mask::FromSdf(cell.Width(), cell.Height(), inner);
            Mask edge = glow;
            edge.Subtract(glow.Blurred(10).Dilated(0));
            cell.Paint(glow, [&](float x, float y) {
                float d = -inner(x, y);
                // d is the distance inwards from the opening's edge. The opacity is 0.6 at the
                // edge and about 0.22 at 10 pixels in, so the light hugs the frame and fades
                // towards the middle.
                return Hex(0xffb347, 0.6f * std::exp(-d / 10.0f));
            });
        }
        // The bronze follows the glow, so the frame's inner edge stays crisp where the two meet.
        cell.Paint(frameMask, [&](float x, float y) { return Scale(Material(Bronze(), x, y, 18, 4u), lit ? 1.3f : 0.9f); });
        Bevel(cell, frameMask, 4, 0.6f, 0.5f);
    });
}
