// thumbnails: the level-select pictures, rendered from the real rooms by the
// game's own engine and renderer, with no window and no display server (an EGL
// context on Mesa's surfaceless platform). Usage: thumbnails <game folder>
//
// Each level "Level 01" ... "Level 21" the level list holds is loaded into the
// gameplay scene and drawn as the game draws it; the picture is set into a card
// with the level's name in the journal's handwriting. A level the list does not
// hold gets the card alone (the menu shows it locked). Every file is a sheet of
// two frames, the second the highlighted look.
#include "content/LevelLoader.h"
#include "content/ObjectLoader.h"
#include "core/Engine.h"
#include "core/EngineFlags.h"
#include "core/EngineSystem.h"
#include "core/SceneManager.h"
#include "platform/Clock.h"
#include "platform/GraphicsDevice.h"
#include "platform/Window.h"
#include "render/Graphics.h"
#include "render/ShaderProgram.h"
#include "render/SpriteBatch.h"
#include "render/SpriteFont.h"
#include "render/Texture.h"
#include "render/TextureLoader.h"
#include "scenes/GameComposition.h"
#include <stb_image_write.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {
constexpr int RoomWidth = 448, RoomHeight = 252; // the room as the game frames it, 16:9
constexpr int Card = 256;                         // one frame of the sheet
constexpr int LevelCount = 21;

// Frames advance by a fixed step, so two builds draw the same pictures.
class StepClock final : public Clock {
public:
    uint64_t Counter() override { return now += 1000000 / 60; }
    uint64_t Frequency() override { return 1000000; }
    void SleepMs(uint32_t ms) override { now += uint64_t(ms) * 1000; }
    uint64_t now = 1;
};

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// One frame through the whole engine; `read` receives the back buffer before it is shown.
Image RenderFrame(Engine& engine, int width, int height) {
    Image image;
    image.width = width;
    image.height = height;
    image.rgba.resize(size_t(width) * height * 4);
    engine.config.beforePresent = [&] {
        engine.graphics->Device()->ReadBackBuffer(0, 0, width, height, image.rgba.data());
    };
    engine.RunFrame();
    engine.config.beforePresent = nullptr;
    return image;
}

void Resize(Engine& engine, int width, int height) {
    if (Window* w = engine.window->GetWindow())
        w->SetClientSize(width, height);
    engine.graphics->Resize(width, height);
}

// The card: the room's picture at the top, the level's name under it.
Image ComposeCard(Engine& engine, const Image* room, const std::string& name) {
    Graphics& graphics = *engine.graphics;
    GraphicsDevice& device = *graphics.Device();
    Resize(engine, Card, Card);
    graphics.BeginFrame();
    device.Clear(RenderTarget::BackBuffer, 0, {0.010f, 0.009f, 0.012f, 1}); // linear: a deep slate on screen
    device.SetRenderTarget(RenderTarget::BackBuffer);
    Texture picture;
    if (room) {
        // The back buffer's bytes are sRGB: sampled as such, they come out unchanged.
        picture.view = device.CreateTexture(room->width, room->height, TextureFormat::RGBA8_sRGB, room->rgba.data());
        picture.width = room->width;
        picture.height = room->height;
        // 224 x 126 pixels of the card, centred, near its top (NDC, y up).
        Mat4 place = Mat4::Scale(224.0f / Card * 2, 126.0f / Card * 2, 1) *
                     Mat4::Translation(0, 1 - (26.0f + 63.0f) / Card * 2, 0);
        graphics.Quad()->Bind();
        graphics.Program(ShaderTexture)->DrawSprite(device, graphics.Quad()->indexCount, graphics.Quad()->vertexCount,
                                                    place, {1, 1, 1, 1}, &picture, 0, 0, nullptr, 0);
    }
    if (auto font = graphics.GetFont("journalWritting72")) {
        std::wstring text(name.begin(), name.end());
        Vec2 size = font->MeasureString(text);
        float scale = std::min(0.5f, 190.0f / std::max(size.x, 1.0f));
        graphics.spriteBatch->Begin();
        font->DrawString(*graphics.spriteBatch, text, {Card / 2.0f, room ? 186.0f : Card / 2.0f}, {0.85f, 0.62f, 0.3f, 1},
                         0, size * 0.5f, {scale, scale});
        graphics.spriteBatch->End();
    }
    Image card;
    card.width = card.height = Card;
    card.rgba.resize(size_t(Card) * Card * 4);
    device.ReadBackBuffer(0, 0, Card, Card, card.rgba.data());
    for (size_t i = 3; i < card.rgba.size(); i += 4)
        card.rgba[i] = 255; // the blend leaves coverage in the alpha channel; the card is opaque
    if (picture.view)
        device.DestroyTexture(picture.view);
    return card;
}

// Frame 0 as drawn, frame 1 brighter: the highlighted look when hovered.
bool WriteSheet(const Image& card, const fs::path& path) {
    std::vector<uint8_t> sheet(size_t(Card) * Card * 4 * 2);
    std::copy(card.rgba.begin(), card.rgba.end(), sheet.begin());
    for (size_t i = 0; i < card.rgba.size(); ++i)
        sheet[card.rgba.size() + i] =
            i % 4 == 3 ? card.rgba[i] : uint8_t(std::min(255.0f, card.rgba[i] * 1.25f));
    fs::path temp = path;
    temp += ".tmp";
    if (!stbi_write_png(temp.c_str(), Card, Card * 2, 4, sheet.data(), Card * 4))
        return false;
    std::error_code error;
    fs::rename(temp, path, error);
    return !error;
}

fs::path SheetPath(const fs::path& game, int n) {
    return game / "Assets/Textures/UI/LevelSelect" / ("ThumbLevel" + std::to_string(n) + ".png");
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::printf("usage: thumbnails <game folder>\n");
        return 2;
    }
    fs::path game = fs::absolute(argv[1]);
    // No display, no sound card, and a settings folder of the tool's own.
    fs::path home = game.parent_path() / "thumbnails-home";
    fs::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    if (chdir(game.c_str()) != 0) {
        std::printf("thumbnails: cannot enter %s\n", game.c_str());
        return 1;
    }
    fs::create_directories(SheetPath(game, 1).parent_path());

    StepClock clock;
    Engine& engine = GetEngine();
    engine.config.offscreenGraphics = true;
    engine.config.clock = &clock;
    engine.SetGame(MakeGame());
    engine.Init();
    if (!engine.graphics || !engine.graphics->Device()) {
        std::printf("thumbnails: no offscreen OpenGL device\n");
        engine.Shutdown();
        return 1;
    }
    engine.textures->FinishLoading();
    engine.textures->BuildPairs();
    engine.objectLoader->LoadPrefabs();
    // The rooms alone: no menus, no HUD, no fades.
    engine.systemMask &= ~(1u << BitUISystem);

    int rendered = 0, failed = 0;
    for (int n = 1; n <= LevelCount; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "Level %02d", n);
        Image room;
        bool exists = engine.levelLoader->Find(name) != nullptr;
        if (exists) {
            Resize(engine, RoomWidth, RoomHeight);
            engine.levelLoader->startLevel = name;
            engine.sceneManager->RequestScene(SceneIndexGameplay);
            for (int frame = 0; frame < 4; ++frame) // load, start, settle
                engine.RunFrame();
            room = RenderFrame(engine, RoomWidth, RoomHeight);
            ++rendered;
        }
        Image card = ComposeCard(engine, exists ? &room : nullptr, name);
        if (!WriteSheet(card, SheetPath(game, n))) {
            std::printf("thumbnails: cannot write %s\n", SheetPath(game, n).c_str());
            ++failed;
        }
    }
    engine.Shutdown();
    std::printf("thumbnails: %d rooms rendered, %d cards written\n", rendered, LevelCount - failed);
    return failed ? 1 : 0;
}
