// In-game hints: the captions shown beside a tutorial's button icon, and the floating
// question marks that point at a puzzle.
#include <cmath>

#include "Paint.h"
#include "Painters.h"

void PaintHintCaptions(Canvas& c, PaintContext& ctx)
{
    // One caption a frame, on a smoky plate that reads over dark stone and lit stone alike.
    std::vector<std::string> labels = SplitLabels(ctx.spec.text);
    // One letter size for every caption: the largest at which the longest still fits.
    int cellW = c.Width() / ctx.cols, cellH = c.Height() / ctx.rows;
    float px = cellH * 0.4f;
    for (const std::string& label : labels)
        if (!label.empty()) px = std::min(px, ctx.text.Fit(label, Face::SansBold, px, cellW * 0.8f));
    PaintFrames(c, ctx, [&](Canvas& cell, int frame) {
        if (frame >= int(labels.size()) || labels[frame].empty()) return;
        float w = float(cell.Width()), h = float(cell.Height()), cx = w * 0.5f, cy = h * 0.5f;
        float hw = std::min(w * 0.47f, ctx.text.Measure(labels[frame], Face::SansBold, px) * 0.5f + h * 0.4f);
        Mask plate = Mask::FromSdf(cell.Width(), cell.Height(),
                                   [&](float x, float y) { return SdRoundBox(x, y, cx, cy, hw, h * 0.36f, h * 0.3f); });
        cell.Paint(plate.Blurred(h * 0.08f), [&](float, float y) {
            return Mix(Hex(0x1a1410, 0.78f), Hex(0x0c0a08, 0.86f), Clamp01(y / h));
        });
        Mask rim = Mask::FromSdf(cell.Width(), cell.Height(), [&](float x, float y) {
            return std::fabs(SdRoundBox(x, y, cx, cy, hw, h * 0.36f, h * 0.3f)) - 1.2f;
        });
        cell.Paint(rim, [](float, float) { return Hex(0xd9b26a, 0.55f); });
        TextStyle st;
        st.face = Face::SansBold;
        st.top = Hex(0xfff3d6);
        st.bottom = Hex(0xf0c27a);
        st.shadow = Hex(0x000000, 0.8f);
        st.shadowDy = 2;
        st.shadowBlur = 3;
        Label(cell, ctx.text, labels[frame], st, px, cx, cy);
    });
}

void PaintQuestionMark(Canvas& c, PaintContext& ctx)
{
    // A carved glyph that glows from within: it is drawn lit, the light around it comes
    // from its own Light.
    float w = float(c.Width()), h = float(c.Height());
    Dab(c, w * 0.5f, h * 0.52f, w * 0.34f, Hex(0xb48cff, 0.35f));
    TextStyle st;
    st.face = Face::SansExtraBold;
    st.top = Hex(0xffffff);
    st.bottom = Hex(0xcdb6ff);
    st.outline = Hex(0x3a1f7a, 0.9f);
    st.outlineWidth = std::max(1.5f, w * 0.025f);
    st.glow = Hex(0x9d7bff, 0.9f);
    st.glowRadius = w * 0.08f;
    Label(c, ctx.text, "?", st, h * 0.78f, w * 0.5f, h * 0.5f);
}
