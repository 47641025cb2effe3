// Draws a fixed scene on a real OpenGL context (Mesa under Xvfb) and checks the
// back buffer against colours known from the fixtures, with a tolerance; the GL
// debug output must stay free of errors throughout.
#include "scenes/WorldManagers.h"
#include "RenderFixtures.h"
#include "core/CameraList.h"
#include "core/Engine.h"
#include "ecs/TransformManager.h"
#include "ecs/World.h"
#include "platform/sdl/SdlWindow.h"
#include "render/Graphics.h"
#include "render/RenderSystem.h"
#include "render/Sprite.h"
#include "render/SpriteBatch.h"
#include "render/SpriteFont.h"
#include "render/Text.h"
#include "render/TextureLoader.h"
#include <gtest/gtest.h>
#include <cmath>

namespace {
constexpr int W = 320, H = 180; // 6 world units a pixel at zoom 1

uint8_t ToSrgb(float linear) {
    float s = linear <= 0.0031308f ? linear * 12.92f : 1.055f * std::pow(linear, 1.0f / 2.4f) - 0.055f;
    return static_cast<uint8_t>(std::lround(std::clamp(s, 0.0f, 1.0f) * 255.0f));
}

struct Pixel {
    int r, g, b;
};

class RenderScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        list = WriteRenderFixtures();
        if (!window.Create(W, H, "render test", "", true))
            GTEST_SKIP() << "no display";
        graphics.debugOutput = true;
        ASSERT_TRUE(graphics.InitWith(W, H, window.NativeHandle(), false));
        Engine& e = GetEngine();
        e.graphics = &graphics;
        e.world = &world;
        e.cameras = &cameras;
        cameras.AddCamera({0, 0, 0}, 1, 0);
        ASSERT_TRUE(textures.Load(list));
        textures.FinishLoading();
        textures.BuildPairs();
    }
    void TearDown() override {
        Engine& e = GetEngine();
        e.graphics = nullptr;
        e.world = nullptr;
        e.cameras = nullptr;
        world.Clear();
        graphics.Shutdown();
        window.Destroy();
    }

    Entity Place(Vec2 at, float depth, Vec2 size, Sprite sprite) {
        Entity e = world.CreateEntity("Sprite", 0);
        Transform t;
        t.position = at;
        t.depth = depth;
        t.scale = {size.x, size.y, 1};
        world.AddComponent(e, t);
        world.AddComponent(e, sprite);
        return e;
    }

    std::vector<uint8_t> Frame(int mode) {
        graphics.BeginFrame();
        render.Draw();
        graphics.PostProcess(mode);
        if (text) {
            graphics.spriteBatch->Begin();
            graphics.DrawText(*text, {960, 540});
            graphics.spriteBatch->End();
        }
        std::vector<uint8_t> pixels(W * H * 4);
        EXPECT_TRUE(graphics.Device()->ReadBackBuffer(0, 0, W, H, pixels.data()));
        graphics.Present();
        return pixels;
    }
    // The pixel under a world point.
    static Pixel At(const std::vector<uint8_t>& p, float wx, float wy) {
        int x = static_cast<int>(W / 2 + wx / 6), y = static_cast<int>(H / 2 - wy / 6);
        const uint8_t* q = &p[(y * W + x) * 4];
        return {q[0], q[1], q[2]};
    }

    std::string list;
    SdlWindow window;
    Graphics graphics;
    GameWorld world;
    CameraList cameras;
    TextureLoader textures;
    RenderSystem render;
    std::unique_ptr<Text> text;
};

#define EXPECT_PIXEL(actual, er, eg, eb)                                                                   \
    do {                                                                                                   \
        Pixel a_ = (actual);                                                                               \
        EXPECT_NEAR(a_.r, er, 6);                                                                          \
        EXPECT_NEAR(a_.g, eg, 6);                                                                          \
        EXPECT_NEAR(a_.b, eb, 6);                                                                          \
    } while (0)
} // namespace

TEST_F(RenderScreenshot, FixedSceneInEveryCompositionMode) {
    Texture* white = textures.Find("white_pixel");
    Texture* sheet = textures.Find("sheet.tga");
    Texture* halves = textures.Find("halves.tga");
    ASSERT_TRUE(white && sheet && halves);

    // Layers: the green one is added first but lies in a higher layer, so it covers the red.
    Sprite green;
    green.texture = white;
    green.colour = {0, 1, 0, 1};
    Place({-600, 0}, 2.5f, {240, 240}, green);
    Sprite red;
    red.texture = white;
    red.colour = {1, 0, 0, 1};
    Place({-600, 0}, 1.0f, {480, 480}, red);

    Sprite flipped;
    flipped.texture = halves;
    flipped.flip = FlipTexture;
    Place({0, 300}, 3, {480, 240}, flipped);

    Sprite framed;
    framed.texture = sheet;
    framed.frame = 5;
    Place({600, 300}, 3, {240, 240}, framed);

    Sprite scrolled;
    scrolled.texture = sheet;
    scrolled.uvData = UVData{0.25f, 0.5f, 0.5f, 0.0f}; // the cell at column 2, row 0
    Place({600, -300}, 3, {240, 240}, scrolled);

    auto font = graphics.GetFont("asap72");
    ASSERT_NE(font, nullptr);
    text = std::make_unique<Text>(font, "asap72", L"HI", Vec2{0, 0}, 1.0f, Vec4{1, 1, 1, 1});

    const Pixel clear{ToSrgb(0.1f), ToSrgb(0.2f), ToSrgb(0.3f)};
    for (int mode : {PostLightMerge, PostAberration, PostBlur}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        if (mode == PostBlur)
            graphics.AdvanceBlur(0, 2);
        std::vector<uint8_t> p = Frame(mode);
        EXPECT_PIXEL(At(p, -600, 0), 0, 255, 0);
        EXPECT_PIXEL(At(p, -600, 200), 255, 0, 0);
        EXPECT_PIXEL(At(p, -120, 300), HalfRight.r, HalfRight.g, HalfRight.b); // mirrored: right half shows left
        EXPECT_PIXEL(At(p, 120, 300), HalfLeft.r, HalfLeft.g, HalfLeft.b);
        EXPECT_PIXEL(At(p, 600, 300), SheetColours[5].r, SheetColours[5].g, SheetColours[5].b);
        EXPECT_PIXEL(At(p, 600, -300), SheetColours[2].r, SheetColours[2].g, SheetColours[2].b);
        EXPECT_PIXEL(At(p, -800, -450), clear.r, clear.g, clear.b);

        // The text is white on the clear colour and centred on the middle of the window.
        int minX = W, maxX = -1, minY = H, maxY = -1;
        for (int y = 60; y < 120; ++y)
            for (int x = 100; x < 220; ++x) {
                const uint8_t* q = &p[(y * W + x) * 4];
                if (q[0] > 200 && q[1] > 200 && q[2] > 200) {
                    minX = std::min(minX, x), maxX = std::max(maxX, x);
                    minY = std::min(minY, y), maxY = std::max(maxY, y);
                }
            }
        ASSERT_GE(maxX, 0) << "no text drawn";
        EXPECT_NEAR((minX + maxX) / 2.0, W / 2.0, 3);
        EXPECT_NEAR((minY + maxY) / 2.0, H / 2.0, 4);
    }
    // The blur softens the red square's edge; the merge keeps it sharp.
    std::vector<uint8_t> sharp = Frame(PostLightMerge);
    graphics.AdvanceBlur(3, 10);
    std::vector<uint8_t> soft = Frame(PostBlur);
    Pixel edgeSharp = At(sharp, -600, 241), edgeSoft = At(soft, -600, 241);
    EXPECT_NE(edgeSoft.r, edgeSharp.r);
    EXPECT_EQ(graphics.Device()->DebugErrorCount(), 0);
}

TEST_F(RenderScreenshot, MissingProgramDrawsNothingAndGameGoesOn) {
    graphics.programs[ShaderTexture]->program = 0;
    Sprite red;
    red.texture = textures.Find("white_pixel");
    red.colour = {1, 0, 0, 1};
    Place({0, 0}, 1, {600, 600}, red);
    std::vector<uint8_t> p = Frame(PostLightMerge);
    EXPECT_PIXEL(At(p, 0, 0), ToSrgb(0.1f), ToSrgb(0.2f), ToSrgb(0.3f));
    EXPECT_EQ(graphics.Device()->DebugErrorCount(), 0);
}

// The maker logo draws through the aberration program as a sprite: with no effect
// it shows its own texture and leaves the rest of the screen alone; with one it
// splits the channels at the sprite's edge.
TEST_F(RenderScreenshot, AberrationSpriteShowsItsOwnTexture) {
    Sprite logo;
    logo.texture = textures.Find("halves.tga");
    logo.shader = ShaderAberration;
    Entity e = Place({-500, 200}, 3, {600, 300}, logo); // off centre: its own uv, not the screen's
    std::vector<uint8_t> plain = Frame(PostAberration);
    EXPECT_PIXEL(At(plain, -650, 200), HalfLeft.r, HalfLeft.g, HalfLeft.b);
    EXPECT_PIXEL(At(plain, -350, 200), HalfRight.r, HalfRight.g, HalfRight.b);
    EXPECT_PIXEL(At(plain, -800, -450), ToSrgb(0.1f), ToSrgb(0.2f), ToSrgb(0.3f));

    world.Manager<SpriteManager>(0, CSprite)->Find(e)->parameter = 0.5f; // a 5% split
    std::vector<uint8_t> split = Frame(PostAberration);
    Pixel seam = At(split, -494, 200); // just right of the seam: red from the right half
    EXPECT_NE(seam.b, HalfRight.b);
    EXPECT_EQ(graphics.Device()->DebugErrorCount(), 0);
}

namespace {
// The device puts clears off until a target is used, reads only the light
// targets something was drawn into, and keeps bound state; none of it may show.
class DrawPathScreenshot : public RenderScreenshot {
protected:
    void SetUp() override {
        RenderScreenshot::SetUp();
        if (IsSkipped())
            return;
        Sprite s;
        s.texture = textures.Find("white_pixel");
        s.colour = {0.8f, 0.4f, 0.2f, 0.6f}; // half see-through: the scene's alpha is not 1
        Place({-300, 0}, 2, {900, 700}, s);
        s.colour = {0.1f, 0.9f, 0.5f, 1};
        Place({500, 200}, 3, {500, 400}, s);
    }
    // One frame with a quad of `colour` added into each listed light target, over
    // the light map's left (x < 0) or right half.
    std::vector<uint8_t> LitFrame(std::vector<int> lights, float side, Vec4 colour = {0.6f, 0.5f, 0.9f, 1}) {
        graphics.BeginFrame();
        render.Draw();
        GraphicsDevice& d = *graphics.Device();
        for (int light : lights) {
            d.SetRenderTarget(RenderTarget::Light, light);
            d.SetBlendState(BlendState::Additive);
            graphics.Quad()->Bind();
            Mat4 half = Mat4::Scale(1, 2, 1);
            half.m[3][0] = side * 0.5f;
            graphics.Program(ShaderTexture)->DrawSprite(d, 6, 4, half, colour, textures.Find("white_pixel"), 0, 0,
                                                        nullptr, 0);
        }
        d.SetRenderTarget(RenderTarget::SceneBuffer);
        d.SetBlendState(BlendState::Alpha);
        graphics.PostProcess(PostLightMerge);
        std::vector<uint8_t> pixels(W * H * 4);
        EXPECT_TRUE(d.ReadBackBuffer(0, 0, W, H, pixels.data()));
        graphics.Present();
        return pixels;
    }
    // Whether the two frames agree exactly on the left (side -1) or right half.
    static bool SameHalf(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, float side) {
        for (int y = 0; y < H; ++y)
            for (int x = side < 0 ? 0 : W / 2 + 8; x < (side < 0 ? W / 2 - 8 : W); ++x)
                for (int c = 0; c < 3; ++c)
                    if (a[(y * W + x) * 4 + c] != b[(y * W + x) * 4 + c])
                        return false;
        return true;
    }
};
} // namespace

// Light targets that hold nothing add nothing: a frame that reads none of them
// and one that reads all four (one of them drawn into with transparent black)
// are the same to the byte.
TEST_F(DrawPathScreenshot, EmptyLightTargetsChangeNoPixel) {
    std::vector<uint8_t> none = LitFrame({}, 1);
    std::vector<uint8_t> zero = LitFrame({3}, 1, {0, 0, 0, 0});
    EXPECT_TRUE(none == zero);
    std::vector<uint8_t> lit = LitFrame({0}, 1);
    EXPECT_FALSE(SameHalf(none, lit, 1)); // a light shows where it was drawn
    EXPECT_TRUE(SameHalf(none, lit, -1));
    EXPECT_EQ(graphics.Device()->DebugErrorCount(), 0);
}

// Every frame starts from cleared light targets, also when a target's clear was
// put off and the target is then read without having been drawn into.
TEST_F(DrawPathScreenshot, LastFramesLightIsGoneWhenTheTargetIsReadAgain) {
    std::vector<uint8_t> none = LitFrame({}, 1);
    std::vector<uint8_t> right = LitFrame({0}, 1);
    // Target 2 is made on first use while the merge binds its inputs: the scene
    // stays bound, and target 0, read again, holds nothing.
    std::vector<uint8_t> left = LitFrame({2}, -1);
    EXPECT_TRUE(SameHalf(none, left, 1));
    EXPECT_FALSE(SameHalf(none, left, -1));
    EXPECT_TRUE(SameHalf(left, LitFrame({0, 2}, -1, {0, 0, 0, 0}), 1));
    EXPECT_TRUE(none == LitFrame({}, 1));
    EXPECT_FALSE(right == none);
    EXPECT_EQ(graphics.Device()->DebugErrorCount(), 0);
}
