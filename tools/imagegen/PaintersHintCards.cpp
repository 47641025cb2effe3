// The tutorial cards: a carved stone plate with the key, button or pictogram sunk into its
// left end and the caption inked on a parchment inset beside it.
//
// A sheet's text gives its frames in order, split by '|': "PROMPTS:caption". Prompts are
// split by spaces; "+" and "/" are lettered between them; "@name" is a pictogram instead of
// an input (for the cards that explain a thing in the room, not a key). "\n" splits a long
// caption into two lines; an empty frame stays clear. The tutorial system turns keyboard
// frames 8 and 6 into the pad's 1 and 4, so one sheet holds two input cards in both forms;
// frame 0 is never a card (on a pad it becomes the trigger picture while aiming).
#include <cmath>

#include "Paint.h"
#include "Painters.h"

namespace
{
struct Card
{
    std::vector<std::string> prompts;
    std::string caption;
};

Card ReadCard(const std::string& frame)
{
    Card card;
    size_t colon = frame.find(':');
    std::string prompts = colon == std::string::npos ? "" : frame.substr(0, colon);
    card.caption = colon == std::string::npos ? frame : frame.substr(colon + 1);
    for (size_t at = 0; at < prompts.size();)
    {
        size_t end = std::min(prompts.find(' ', at), prompts.size());
        if (end > at) card.prompts.push_back(prompts.substr(at, end - at));
        at = end + 1;
    }
    return card;
}

bool IsJoiner(const std::string& token) { return token == "+" || token == "/"; }
bool IsPictogram(const std::string& token) { return !token.empty() && token[0] == '@'; }

// How much of the socket a prompt takes, in cell heights.
float PromptWidth(const std::string& token)
{
    static const struct { const char* token; float width; } widths[] = {
        {"+", 0.24f}, {"/", 0.24f}, {"AD", 0.84f}, {"SPACE", 0.88f}, {"LS", 0.9f},
        {"LMB", 0.58f}, {"RMB", 0.58f}, {"LT", 0.64f}, {"RT", 0.64f},
    };
    for (const auto& w : widths)
        if (token == w.token) return w.width;
    return IsPictogram(token) ? 0.95f : 0.6f;
}

// Lettering with a soft drop shadow: dark ink on the parchment, pale joiners on the stone.
TextStyle Lettering(Face face, Rgba top, Rgba bottom, Rgba shadow, float blur)
{
    TextStyle st;
    st.face = face;
    st.top = top;
    st.bottom = bottom;
    st.shadow = shadow;
    st.shadowDy = blur;
    st.shadowBlur = blur;
    return st;
}

TextStyle Ink() { return Lettering(Face::SansBold, Hex(0x3a2414), Hex(0x1f130b), Hex(0xfff4d8, 0.35f), 1); }
TextStyle Joiner() { return Lettering(Face::SansExtraBold, Hex(0xfff0c8), Hex(0xe0b060), Hex(0x000000, 0.8f), 2); }

// The sunken socket the prompts sit in: dark, with its lower lip catching the light.
void Socket(Canvas& cell, float x0, float x1, float cy, float hh)
{
    float cx = (x0 + x1) * 0.5f, hw = (x1 - x0) * 0.5f;
    auto sd = [&](float x, float y) { return SdRoundBox(x, y, cx, cy, hw, hh, hh * 0.35f); };
    Mask hole = Mask::FromSdf(cell.Width(), cell.Height(), sd);
    cell.Paint(hole, [&](float, float y) { return Mix(Hex(0x0d0a08, 0.92f), Hex(0x241b14, 0.85f), Clamp01((y - cy + hh) / (2 * hh))); });
    Mask lip = Mask::FromSdf(cell.Width(), cell.Height(), [&](float x, float y) { return std::fabs(sd(x, y)) - 1.0f; });
    cell.Paint(lip, [&](float, float y) { return Mix(Hex(0x000000, 0.6f), Hex(0xe8c98a, 0.45f), Smooth(cy - hh * 0.5f, cy + hh, y)); });
}

// Pictograms of the things the room holds, in the colours the room gives them.
void Pictogram(Canvas& c, const std::string& name, float cx, float cy, float s)
{
    auto fill = [&](auto sd, Rgba top, Rgba bottom, float y0, float y1) {
        Mask m = Mask::FromSdf(c.Width(), c.Height(), sd);
        DropShadow(c, m, 0, s * 0.03f, s * 0.03f, Hex(0x000000, 0.7f));
        c.Paint(m, [&](float, float y) { return Mix(top, bottom, Clamp01((y - y0) / (y1 - y0))); });
        return m;
    };
    if (name == "@button")
    {
        // A box pressing the plate, and the plate's glow.
        float plateY = cy + s * 0.3f;
        Mask plate = fill([&](float x, float y) { return SdRoundBox(x, y, cx, plateY, s * 0.42f, s * 0.07f, s * 0.04f); },
                          Hex(0xffd27a), Hex(0xb7782c), plateY - s * 0.07f, plateY + s * 0.07f);
        OuterGlow(c, plate, s * 0.12f, Hex(0xffb347, 0.8f), 1.4f);
        float boxY = plateY - s * 0.33f;
        Mask box = fill([&](float x, float y) { return SdRoundBox(x, y, cx, boxY, s * 0.25f, s * 0.25f, s * 0.04f); },
                        Hex(0xc89a62), Hex(0x7a5430), boxY - s * 0.25f, boxY + s * 0.25f);
        Bevel(c, box, s * 0.05f, 0.4f, 0.5f);
        for (int d = -1; d <= 1; d += 2)
            FillShape(c, cx - s * 0.3f, boxY - s * 0.3f, cx + s * 0.3f, boxY + s * 0.3f,
                      [&](float x, float y) { return SdSegment(x, y, cx - s * 0.18f, boxY + d * s * 0.18f, cx + s * 0.18f, boxY - d * s * 0.18f, s * 0.025f); },
                      [](float, float) { return Hex(0x4a2f18, 0.9f); });
    }
    else if (name == "@fog")
    {
        // A shot flying into a bank of fog and not coming out.
        for (int i = 0; i < 3; ++i)
            FillShape(c, cx - s * 0.22f - i * s * 0.14f, cy - s * 0.1f - i * s * 0.05f, cx + s * 0.02f - i * s * 0.14f, cy + s * 0.1f - i * s * 0.05f,
                      [&](float x, float y) { return SdCircle(x, y, cx - s * 0.12f - i * s * 0.14f, cy - i * s * 0.05f, s * (0.07f - i * 0.018f)); },
                      [&](float, float) { return Hex(0x9ff0ff, 0.9f - i * 0.28f); });
        static const float puffs[][3] = {{0.12f, -0.08f, 0.2f}, {0.3f, 0.02f, 0.18f}, {0.16f, 0.16f, 0.17f}, {0.36f, -0.16f, 0.14f}};
        for (const auto& p : puffs)
            Dab(c, cx + p[0] * s, cy + p[1] * s, p[2] * s * 1.3f, Hex(0xc8bcd8, 0.55f));
        for (const auto& p : puffs)
            Dab(c, cx + p[0] * s, cy + p[1] * s, p[2] * s * 0.8f, Hex(0xeee6f6, 0.6f));
    }
    else if (name == "@wall")
    {
        // A shimmering wall, and the shot stopped just before it.
        for (int i = 0; i < 3; ++i)
        {
            float x = cx + s * (0.12f + i * 0.09f);
            Mask bar = Mask::FromSdf(c.Width(), c.Height(), [&](float px, float py) {
                return SdSegment(px, py, x, cy - s * 0.42f, x, cy + s * 0.42f, s * 0.025f) + std::sin(py * 0.35f + i) * s * 0.012f;
            });
            OuterGlow(c, bar, s * 0.08f, Hex(0x7fe0ff, 0.7f), 1.3f);
            c.Paint(bar, [&](float, float) { return Hex(0xd8f6ff, 0.85f - i * 0.2f); });
        }
        Mask shot = Mask::FromSdf(c.Width(), c.Height(), [&](float x, float y) { return SdCircle(x, y, cx - s * 0.08f, cy, s * 0.09f); });
        OuterGlow(c, shot, s * 0.1f, Hex(0x9ff0ff, 0.8f), 1.4f);
        c.Paint(shot, [](float, float) { return Hex(0xeaffff); });
        for (int i = 1; i <= 2; ++i)
            Dab(c, cx - s * 0.08f - i * s * 0.15f, cy, s * (0.06f - i * 0.015f), Hex(0x9ff0ff, 0.6f - i * 0.2f));
    }
    else if (name == "@water")
    {
        // Three ripples over deep water, a box standing in it as a step.
        Mask box = fill([&](float x, float y) { return SdRoundBox(x, y, cx + s * 0.18f, cy - s * 0.08f, s * 0.2f, s * 0.2f, s * 0.03f); },
                        Hex(0xc89a62), Hex(0x7a5430), cy - s * 0.28f, cy + s * 0.12f);
        Bevel(c, box, s * 0.04f, 0.4f, 0.5f);
        Mask pool = Mask::FromSdf(c.Width(), c.Height(), [&](float x, float y) {
            return std::max(SdRoundBox(x, y, cx, cy + s * 0.22f, s * 0.45f, s * 0.22f, s * 0.06f),
                            cy + s * 0.02f + std::sin(x * 0.25f) * s * 0.03f - y);
        });
        c.Paint(pool, [&](float, float y) { return Mix(Hex(0x4fb4d8, 0.85f), Hex(0x123a5a, 0.95f), Clamp01((y - cy) / (s * 0.44f))); });
        for (int i = 0; i < 2; ++i)
        {
            float wy = cy + s * (0.14f + i * 0.13f);
            FillShape(c, cx - s * 0.45f, wy - s * 0.06f, cx + s * 0.45f, wy + s * 0.06f,
                      [&](float x, float y) { return std::fabs(y - wy - std::sin(x * 0.3f + i * 2) * s * 0.025f) - s * 0.012f; },
                      [&](float, float) { return Hex(0xd8f4ff, 0.7f - i * 0.25f); });
        }
    }
}
} // namespace

void PaintHintCards(Canvas& c, PaintContext& ctx)
{
    std::vector<std::string> frames = SplitLabels(ctx.spec.text);
    PaintFrames(c, ctx, [&](Canvas& cell, int frame) {
        if (frame >= int(frames.size()) || frames[frame].empty()) return;
        Card card = ReadCard(frames[frame]);
        float w = float(cell.Width()), h = float(cell.Height()), cy = h * 0.5f;
        uint32_t seed = ctx.spec.seed * 31u + uint32_t(frame);
        StoneTablet(cell, w * 0.5f, cy, w * 0.485f, h * 0.43f, h * 0.12f, RuinStone(), seed, 0.0f);

        float prompts = 0;
        for (const std::string& token : card.prompts) prompts += PromptWidth(token) * h;
        float socket0 = w * 0.015f + h * 0.13f, socket1 = socket0 + std::max(prompts, h * 0.6f) + h * 0.16f;
        Socket(cell, socket0, socket1, cy, h * 0.34f);
        float x = (socket0 + socket1 - prompts) * 0.5f;
        for (const std::string& token : card.prompts)
        {
            float span = PromptWidth(token) * h, mid = x + span * 0.5f;
            if (IsJoiner(token)) Label(cell, ctx.text, token, Joiner(), h * 0.3f, mid, cy);
            else if (IsPictogram(token)) Pictogram(cell, token, mid, cy, h * 0.7f);
            else Prompt(cell, ctx.text, token, mid, cy, h * 0.86f);
            x += span;
        }

        float paper0 = socket1 + h * 0.1f, paper1 = w * 0.985f - h * 0.13f;
        float pcx = (paper0 + paper1) * 0.5f, phw = (paper1 - paper0) * 0.5f;
        ParchmentSheet(cell, pcx, cy, phw, h * 0.3f, seed + 5u);
        bool twoLines = card.caption.find('\n') != std::string::npos;
        float px = ctx.text.Fit(card.caption, Face::SansBold, h * (twoLines ? 0.2f : 0.27f), phw * 1.8f);
        Label(cell, ctx.text, card.caption, Ink(), px, pcx, cy);
    });
}
