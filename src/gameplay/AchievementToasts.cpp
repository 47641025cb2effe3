/*
 * Queues achievement notices and shows them as sliding plates. Show puts an index in the waiting
 * list, and Update ages the plates on screen, frees the finished ones and starts the next when a
 * slot is open and the stagger time has passed. Draw computes each plate's place and opacity from
 * its age alone, so it changes no timing. Textures and font are looked up at the first draw that
 * has something to show.
 */
#include "gameplay/AchievementToasts.h"
#include "core/Engine.h"
#include "platform/GraphicsDevice.h"
#include "render/Graphics.h"
#include "render/ShaderProgram.h"
#include "render/SpriteBatch.h"
#include "render/SpriteFont.h"
#include "render/Texture.h"
#include "render/TextureLoader.h"
#include <algorithm>

namespace {
// Layout in the 1920 x 1080 reference view, from the top left, y down.
constexpr float PlateWidth = 620, PlateHeight = 148;
constexpr float Margin = 36, Gap = 14;
constexpr float PictureInset = 14, PictureSize = PlateHeight - 2 * PictureInset;
// The picture is 148 - 28 = 120 square, so text starts at 28 + 120 + 8 = 156 and has 620 - 156 -
// 22 = 442 to fill.
constexpr float TextLeft = PictureInset * 2 + PictureSize + 8, TextWidth = PlateWidth - TextLeft - 22;

// One line of text: its offset from the plate's top, its usual scale, and the smallest scale it
// may shrink to when too wide.
struct Line {
    float top, scale, minScale;
    Vec4 colour;
};
constexpr Line Heading{12, 0.6f, 0.6f, {0.96f, 0.78f, 0.42f, 1}};
constexpr Line Name{48, 0.95f, 0.6f, {1, 1, 1, 1}};
constexpr Line Description{100, 0.56f, 0.4f, {0.82f, 0.8f, 0.74f, 1}};

// Turns each char into one wide character without decoding, so it suits plain ASCII text.
std::wstring Widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// 0 to 1 and back over a toast's life, eased at both ends.
float Presence(float age, float lifetime, float slide) {
    float in = std::clamp(age / slide, 0.0f, 1.0f), out = std::clamp((lifetime - age) / slide, 0.0f, 1.0f);
    float k = std::min(in, out);
    // Smoothstep: halfway through the slide k is 0.5 and gives 0.5, while at a quarter it gives
    // about 0.16.
    return k * k * (3 - 2 * k);
}

const std::wstring& HeadingText() {
    static const std::wstring text = L"Achievement unlocked";
    return text;
}
} // namespace

void AchievementToasts::SetContent(int achievement, const std::string& name, const std::string& description) {
    if (achievement < 0 || achievement >= Capacity)
        return;
    m_content[static_cast<size_t>(achievement)] = {Widen(name), Widen(description)};
    HeadingText(); // made now, not in the first frame that draws it
}

void AchievementToasts::Show(int achievement) {
    // A full queue drops the request.
    if (achievement < 0 || achievement >= Capacity || m_waitingCount >= Capacity)
        return;
    m_waiting[static_cast<size_t>(m_waitingCount++)] = achievement;
}

void AchievementToasts::Update(float dt) {
    m_sinceStart += dt;
    // Finished toasts are freed before the loop below, so a waiting one can take the slot in the
    // same update. Empty slots do not age.
    for (Slot& s : m_slots)
        if (s.achievement >= 0 && (s.age += dt) >= Lifetime) {
            s.achievement = -1;
            --m_shownCount;
        }
    // Starting a toast zeroes the stagger clock, so at most one starts per update. The clock
    // begins at the full stagger, which lets the first toast start without delay.
    while (m_waitingCount > 0 && m_shownCount < Slots && m_sinceStart >= StaggerSeconds) {
        // The search cannot fail, since fewer shown than Slots means a free slot exists.
        Slot* free = &*std::find_if(m_slots.begin(), m_slots.end(), [](const Slot& s) { return s.achievement < 0; });
        free->achievement = m_waiting[0];
        free->age = 0;
        // Closes the gap at the front to keep arrival order: 4, 7, 9 becomes 7, 9.
        std::copy(m_waiting.begin() + 1, m_waiting.begin() + m_waitingCount, m_waiting.begin());
        --m_waitingCount;
        ++m_shownCount;
        m_sinceStart = 0;
    }
}

void AchievementToasts::FindPictures() {
    Engine& engine = GetEngine();
    if (TextureLoader* textures = engine.textures) {
        m_sheet = textures->Find(SheetName, false);
        m_plate = textures->Find(PlateName, false);
        if (!m_plate)
            m_plate = textures->Find("white_pixel", false);
    }
    if (engine.graphics)
        m_font = engine.graphics->GetFont(FontName);
    // Set even when something was not found, so the lookup is not repeated; Draw leaves out
    // whatever is null.
    m_looked = true;
}

void AchievementToasts::Draw() {
    if (!m_shownCount)
        return;
    Graphics* graphics = GetEngine().graphics;
    if (!graphics || !graphics->Device() || !graphics->spriteBatch)
        return;
    if (!m_looked)
        FindPictures();
    GraphicsDevice& device = *graphics->Device();
    SpriteBatch& batch = *graphics->spriteBatch;
    Vec2 ratio{graphics->windowWidth / 1920.0f, graphics->windowHeight / 1080.0f};
    // Takes reference units and scales them to the window: at 1280 x 720 the ratio is 2/3, so the
    // 620 wide plate covers about 413 pixels.
    auto quad = [&](const Texture* t, PixelRect source, float x, float y, float w, float h, Vec4 colour) {
        if (uint32_t view = TextureView(t))
            batch.Draw(view, float(t->width), float(t->height), source, {x * ratio.x, y * ratio.y}, colour, 0, {},
                       {w / source.width * ratio.x, h / source.height * ratio.y});
    };
    auto text = [&](const std::wstring& s, const Line& line, float left, float top, float alpha) {
        if (!m_font || s.empty())
            return;
        float width = m_font->MeasureString(s).x;
        // A name measuring 500 would take 475 at 0.95, so it shrinks to 442 / 500 = 0.884. One
        // measuring 800 would need 0.55 and is held at 0.6.
        float scale = width * line.scale > TextWidth ? std::max(line.minScale, TextWidth / width) : line.scale;
        Vec4 colour = line.colour;
        colour.w *= alpha;
        m_font->DrawString(batch, s, {(left + TextLeft) * ratio.x, (top + line.top) * ratio.y}, colour, 0, {},
                           {scale * ratio.x, scale * ratio.y});
    };

    device.SetRenderTarget(RenderTarget::BackBuffer);
    device.SetBlendState(BlendState::Alpha);
    batch.Begin();
    for (size_t i = 0; i < m_slots.size(); ++i) {
        const Slot& s = m_slots[i];
        if (s.achievement < 0)
            continue;
        float k = Presence(s.age, Lifetime, SlideSeconds);
        // Fully in, the plate's left edge is at 1264; at k = 0 it is at 1932, 12 past the right
        // edge.
        float left = 1920 - Margin - PlateWidth + (1 - k) * (PlateWidth + Margin + 12);
        // The slot fixes the row (36, 198 or 360), so a plate keeps its height when one above it
        // leaves.
        float top = Margin + float(i) * (PlateHeight + Gap);
        // A plate one pixel wide is taken as a plain fill and tinted dark; a wider one keeps its
        // own colours.
        bool painted = m_plate && m_plate->width > 1;
        Vec4 plateColour = painted ? Vec4{1, 1, 1, k} : Vec4{0.08f, 0.07f, 0.06f, 0.85f * k};
        if (m_plate)
            quad(m_plate, {0, 0, float(m_plate->width), float(m_plate->height)}, left, top, PlateWidth, PlateHeight,
                 plateColour);
        if (m_sheet) {
            float fw = float(m_sheet->width) / float(m_sheet->columns), fh = float(m_sheet->height) / float(m_sheet->rows);
            // An index beyond the sheet's last frame shows the last frame. With 4 columns, frame 6
            // lies in column 2 of row 1.
            int frame = std::min(s.achievement, m_sheet->frameCount - 1);
            PixelRect cell{float(frame % m_sheet->columns) * fw, float(frame / m_sheet->columns) * fh, fw, fh};
            quad(m_sheet, cell, left + PictureInset, top + PictureInset, PictureSize, PictureSize, {1, 1, 1, k});
        }
        const Content& c = m_content[static_cast<size_t>(s.achievement)];
        text(HeadingText(), Heading, left, top, k);
        text(c.name, Name, left, top, k);
        text(c.description, Description, left, top, k);
    }
    batch.End();
}
