// The rules of the render layer that need no GPU: UV frames, the catalogue's split
// and names, target sizes, mesh names, the blur sequence, sprite order.
#include "scenes/WorldManagers.h"
#include "RenderFixtures.h"
#include "core/CameraList.h"
#include "core/Engine.h"
#include "ecs/TransformManager.h"
#include "ecs/World.h"
#include "render/Graphics.h"
#include "render/MipChain.h"
#include "render/ShaderProgram.h"
#include "render/SpriteFont.h"
#include "render/Sprite.h"
#include "render/Text.h"
#include "render/TextureLoader.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <fstream>
#include <thread>

namespace {
// Sets the grid and nothing else: the UV rules need no pixels and no device.
Texture Sheet(int rows, int cols) {
    Texture t;
    t.SetGrid(rows, cols);
    return t;
}

// The w of 1 makes the matrix's translation count; with 0 the camera's position would have no
// effect.
Vec2 Map(Camera& c, float x, float y) {
    Vec4 p = c.GetViewMatrix().Transform({x, y, 0, 1});
    return {p.x, p.y};
}
} // namespace

// At zoom 1 the view reaches 960 units to each side of the camera and 540 up and down. For the
// zoomed case, (580 - 100) * 2 / 960 = 1 puts the point on the right edge.
TEST(RenderRules, ViewMatrixMapsWorldToDeviceCoordinates) {
    struct Case {
        Vec3 position;
        float zoom;
        Vec2 world, expected;
    } cases[] = {
        {{960, 540, 0}, 1, {960, 540}, {0, 0}},   {{960, 540, 0}, 1, {1920, 1080}, {1, 1}},
        {{960, 540, 0}, 1, {0, 0}, {-1, -1}},     {{100, 50, 0}, 2, {580, 50}, {1, 0}},
    };
    for (const Case& c : cases) {
        CameraList list;
        list.AddCamera(c.position, c.zoom, 0);
        Vec2 got = Map(list.cameras[0], c.world.x, c.world.y);
        EXPECT_NEAR(got.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(got.y, c.expected.y, 1e-5f);
    }
    CameraList list;
    list.AddCamera({10, 20, 0}, 1, 30);
    Camera& cam = list.cameras[0];
    // The point is 960 to the right of the camera, at its height. If the 30 degrees were applied,
    // y would leave 0 by almost 0.9, far beyond the tolerance.
    Vec2 still = Map(cam, 970, 20);
    EXPECT_NEAR(still.y, 0, 1e-6f); // rotation without shaking changes nothing
    cam.shaking = true;
    cam.shakeOffset = {5, 7, 0};
    // The shake fields are written directly, after Map has already asked for the matrix once, so
    // the flag is raised by hand to have it built again. The new centre is then the position plus
    // the offset: 10 + 5 and 20 + 7.
    cam.dirty = true;
    Vec2 centre = Map(cam, 15, 27);
    EXPECT_NEAR(centre.x, 0, 1e-5f);
    EXPECT_NEAR(centre.y, 0, 1e-5f);
}

TEST(RenderRules, FrameAndFlipUV) {
    // A UVRect holds the scale in u and v, then the offset in u and v. Frames count along the
    // rows: in the grid of 2 rows and 4 columns, frame 5 is column 5 % 4 = 1 and row 5 / 4 = 1,
    // which gives the offset 0.25, 0.5.
    Texture single = Sheet(1, 1), grid = Sheet(2, 4);
    UVData scroll{0.5f, 1.0f, 0.25f, 0.0f};
    struct Case {
        const Texture* texture;
        int frame, flip;
        const UVData* uv;
        UVRect expected;
    } cases[] = {
        {&single, 5, 0, nullptr, {1, 1, 0, 0}},              // one frame: identity whatever the index
        {&grid, 5, 0, nullptr, {0.25f, 0.5f, 0.25f, 0.5f}},  // column 1, row 1
        {&grid, 9, 0, nullptr, {0.25f, 0.5f, 0, 0}},         // out of range: top-left cell
        {&grid, -1, 0, nullptr, {0.25f, 0.5f, 0, 0}},
        {&grid, 2, 1, nullptr, {-0.25f, 0.5f, 0.75f, 0}},    // u 0..1 onto 0.75..0.5
        {&grid, 2, 0, &scroll, {0.5f, 1, 0.25f, 0}},         // the override replaces the frame
        {&grid, 2, 2, nullptr, {0.25f, 0.5f, 0.5f, 0}},      // rasteriser flip leaves the UV alone
        {nullptr, 3, 0, nullptr, {1, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        UVRect uv0, uv1;
        SpriteUV(c.texture, c.frame, c.flip, c.uv, uv0, uv1);
        EXPECT_EQ(uv0, c.expected) << "frame " << c.frame << " flip " << c.flip;
        // A texture with one layer leaves the second rectangle at its default, even when an
        // override is given.
        EXPECT_EQ(uv1, UVRect{});
    }
    // Both layers take the same frame number, but each through its own grid. Frame 5 is column 1,
    // row 1 of the 2 x 4 sheet and the last column of the 1 x 6 one, hence the offset 5/6.
    Texture pair = Sheet(2, 4);
    pair.layerCount = 2;
    pair.second = std::make_shared<Texture>(Sheet(1, 6));
    UVRect uv0, uv1;
    SpriteUV(&pair, 5, 0, nullptr, uv0, uv1);
    EXPECT_EQ(uv0, (UVRect{0.25f, 0.5f, 0.25f, 0.5f}));
    EXPECT_NEAR(uv1.tu, 5.0f / 6.0f, 1e-6f);
    SpriteUV(&pair, 5, 0, &scroll, uv0, uv1);
    EXPECT_EQ(uv1, (UVRect{0.5f, 1, 0.25f, 0})); // a pair's override sets layer 1
}

// Mip levels halve down to 1 x 1; colour is filtered as light, alpha as it is;
// an odd size is stretched across the level below, as GPUs generate mips.
TEST(RenderRules, MipChainsFilterLightNotBytes) {
    // Each side halves, rounded down and never below 1, until both are 1. 5 x 3 goes to 2 x 1 and
    // then 1 x 1, three levels; 1920 needs ten halvings, and the first level makes eleven.
    const struct {
        uint32_t w, h, levels;
    } sizes[] = {{1, 1, 1}, {2, 1, 2}, {5, 3, 3}, {1024, 410, 11}, {1920, 1080, 11}};
    for (auto c : sizes)
        EXPECT_EQ(MipLevelCount(c.w, c.h), c.levels) << c.w << " x " << c.h;
    // Four bytes a texel over 4 x 2, 2 x 1 and 1 x 1: 32 + 8 + 4 = 44.
    EXPECT_EQ(MipChainBytes(4, 2), 4u * 2 * 4 + 2 * 1 * 4 + 1 * 1 * 4);

    // Transparent black and opaque white side by side: half the light is sRGB 188, not 128.
    std::vector<uint8_t> pair = {0, 0, 0, 0, 255, 255, 255, 255};
    // The smaller levels are appended to the vector that holds the image, and the level count is
    // returned. The first 8 bytes stay the original, so byte 8 is the new texel's red and byte 11
    // its alpha, 127.5 rounded up. The transparent texel's black counts in full: colour is not
    // weighted by alpha.
    ASSERT_EQ(BuildMipChain(2, 1, pair), 2u);
    ASSERT_EQ(pair.size(), 2u * 4 + 4);
    EXPECT_EQ(pair[8], 188);
    EXPECT_EQ(pair[11], 128);
    // Three texels onto one: its centre falls on the middle texel.
    std::vector<uint8_t> three = {0, 0, 0, 0, 90, 91, 92, 93, 255, 255, 255, 255};
    BuildMipChain(3, 1, three);
    // Twelve bytes are the three original texels. The middle one must come back unchanged, which
    // also shows that the way from sRGB to light and back loses nothing for these values.
    EXPECT_EQ(std::vector<uint8_t>(three.begin() + 12, three.end()), (std::vector<uint8_t>{90, 91, 92, 93}));
    // Both sides are odd, so stretched filtering happens along each axis. Weights that did not add
    // up to one would move the grey away from 77.
    std::vector<uint8_t> grey(5 * 3 * 4, 77);
    BuildMipChain(5, 3, grey);
    EXPECT_TRUE(std::all_of(grey.begin(), grey.end(), [](uint8_t v) { return v == 77; })); // flat stays flat
}

// The cut is made after the last forward slash, and a backslash counts only when there is no
// forward slash. That is why "a/b\c.png" keeps "b\c.png" as its name: code that looks up such an
// entry has to use the same form.
TEST(RenderRules, CatalogueNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"a/b/name.png", "name.png"}, {"dir\\foo.png", "foo.png"}, {"a\\b/c.png", "c.png"},
        {"plain.png", "plain.png"},   {"a/b\\c.png", "b\\c.png"},
    };
    for (auto [path, name] : cases)
        EXPECT_EQ(TextureLoader::CatalogueName(path), name);
}

// The device starts larger than 1920 x 1080 so that clamped and unclamped targets differ; at or
// below that size this test could not tell them apart.
TEST(RenderRules, TargetsClampAboveReferenceSize) {
    std::unique_ptr<GraphicsDevice> device(CreateNullGraphicsDevice());
    ASSERT_TRUE(device->Create(2560, 1440, nullptr));
    int w, h;
    device->TargetSize(RenderTarget::SceneBuffer, w, h);
    EXPECT_EQ(w, 2560);
    EXPECT_EQ(h, 1440);
    for (RenderTarget t : {RenderTarget::Light, RenderTarget::Blur}) {
        device->TargetSize(t, w, h);
        EXPECT_EQ(w, 1920);
        EXPECT_EQ(h, 1080);
    }
    EXPECT_EQ(device->clampedViewport.width, 1920);
    // The light viewports are cells of 480 x 270 within the clamped size. Index 5 is one cell to
    // the right and one cell down, which fits four cells to a row: 5 = 1 * 4 + 1.
    EXPECT_EQ(device->lightViewports[5].x, 480);
    EXPECT_EQ(device->lightViewports[5].y, 270);
    EXPECT_EQ(device->lightViewports[5].width, 480);
    // Below the clamp the light target simply follows the window, while the auxiliary target does
    // not react to a resize at all.
    device->Resize(1280, 720);
    device->TargetSize(RenderTarget::Light, w, h);
    EXPECT_EQ(w, 1280);
    device->TargetSize(RenderTarget::Auxiliary, w, h);
    EXPECT_EQ(w, 2560); // keeps its start-up size
}

TEST(RenderRules, MeshNameSuffixes) {
    // A name already taken gets a number appended, starting from 0, so the second "tiles" is
    // "tiles0". Creating never replaces the earlier mesh, and the plain name goes on finding the
    // first; whoever makes a later one should keep the returned pointer.
    Graphics graphics;
    ASSERT_TRUE(graphics.InitWith(320, 180, nullptr, true));
    Mesh* first = graphics.CreateMesh("tiles", nullptr, nullptr, 4, 0, false);
    Mesh* second = graphics.CreateMesh("tiles", nullptr, nullptr, 4, 0, false);
    Mesh* third = graphics.CreateMesh("tiles", nullptr, nullptr, 4, 0, false);
    EXPECT_EQ(graphics.FindMesh("tiles"), first);
    EXPECT_EQ(graphics.FindMesh("tiles0"), second);
    EXPECT_EQ(graphics.FindMesh("tiles1"), third);
    // An existing mesh is handed back under its name. Only an unknown name makes a new one, with
    // the capacity and stride checked below.
    EXPECT_EQ(graphics.GetDynamicMesh("tiles"), first);
    Mesh* dyn = graphics.GetDynamicMesh("skeleton");
    EXPECT_EQ(dyn->capacity, 1024u);
    EXPECT_EQ(dyn->stride, 36u);
    graphics.Shutdown();
}

namespace {
// Records target binds and draws, to check the composition's sequence.
class RecordingDevice : public GraphicsDevice {
public:
    // Binds, reads and draws go into one list because their order relative to each other is what
    // the blur test compares.
    std::vector<std::string> log;
    // Draw is not told the direction, so SetConstants leaves it here for the next Draw to log. A
    // -1 in the log would mean a draw before any constants were set.
    int lastDirection = -1;
    void Release() override {}
    void SetViewports(const Viewport*, int, int) override {}
    void SetBlendState(BlendState) override {}
    void SetRasterState(RasterState) override {}
    void Clear(RenderTarget, int, Vec4) override {}
    // Packs target and index into one number so that a logged read tells its source: 141 is target
    // 4, index 1. The numbers start at 100 and so cannot be mistaken for the 1 that CreateTexture
    // returns.
    uint32_t TargetTexture(RenderTarget t, int i) const override { return 100 + static_cast<int>(t) * 10 + i; }
    uint32_t CreateTexture(uint32_t, uint32_t, TextureFormat, const void*) override { return 1; }
    void GenerateMips(uint32_t) override {}
    void DestroyTexture(uint32_t) override {}
    uint32_t CreateBuffer(const void*, uint32_t, bool, bool) override { return 1; }
    void UpdateBuffer(uint32_t, const void*, uint32_t) override {}
    void DestroyBuffer(uint32_t) override {}
    void BindMesh(const Mesh&) override {}
    uint32_t CreateProgram(const ProgramDesc&) override { return 1; }
    void DestroyProgram(uint32_t) override {}
    void UseProgram(uint32_t) override {}
    void SetConstants(const ObjectConstants& c, const UVConstants*) override { lastDirection = c.param2; }
    // Texture 0 unbinds, and the other slots do not matter to the sequence; logging either would
    // put extra lines between the steps being compared.
    void BindTexture(int slot, uint32_t texture, bool) override {
        if (slot == 0 && texture)
            log.push_back("read " + std::to_string(texture));
    }
    void Draw(uint32_t, uint32_t) override { log.push_back("draw dir " + std::to_string(lastDirection)); }
    void DrawSpriteQuads(uint32_t, const SpriteVertex*, uint32_t) override {}
    void Present() override {}

protected:
    bool CreateDevice(void*) override { return true; }
    void CreateTargets(bool) override {}
    void BindTarget(RenderTarget t, int i) override {
        log.push_back("target " + std::to_string(static_cast<int>(t)) + "." + std::to_string(i));
    }
};
} // namespace

TEST(RenderRules, BlurPassSequence) {
    struct Case {
        int passes;
        std::vector<std::string> expected;
    } cases[] = {
        {1, {"target 4.1", "read 110", "draw dir 1", "target 0.0", "read 141", "draw dir 0"}},
        {3, {"target 4.1", "read 110", "draw dir 1", "target 4.0", "read 141", "draw dir 0", "target 4.1", "read 140",
             "draw dir 1", "target 0.0", "read 141", "draw dir 0"}},
    };
    for (const Case& c : cases) {
        // The raw pointer is kept only to read the log, and is not used after Shutdown.
        auto* device = new RecordingDevice();
        Graphics graphics;
        ASSERT_TRUE(graphics.InitWithDevice(device, 320, 180, nullptr));
        graphics.AdvanceBlur(0, c.passes);
        // Whatever setup bound or drew is dropped, so that the log holds the post-processing
        // alone.
        device->log.clear();
        graphics.PostProcess(PostBlur);
        EXPECT_EQ(device->log, c.expected) << c.passes << " passes";
        graphics.Shutdown();
    }
}

namespace {
// Notes every texture call's thread and counts the images uploaded.
class ThreadCheckingDevice : public RecordingDevice {
public:
    std::vector<std::thread::id> callers;
    int images = 0;
    // Hands out a different number for each texture, unlike the base class, and starts at 1
    // because a view of 0 stands for a texture that has not been uploaded.
    uint32_t next = 1;
    // Notes the thread but does not raise `images`, which counts only the textures that come with
    // mips.
    uint32_t CreateTexture(uint32_t, uint32_t, TextureFormat, const void*) override {
        callers.push_back(std::this_thread::get_id());
        return next++;
    }
    uint32_t CreateTextureWithMips(uint32_t, uint32_t, TextureFormat, const void*, uint32_t) override {
        callers.push_back(std::this_thread::get_id());
        ++images;
        return next++;
    }
    void DestroyTexture(uint32_t) override { callers.push_back(std::this_thread::get_id()); }
};
} // namespace

// A name listed among the first eight images and again later is decoded once,
// from the later entry, and is there as soon as Load returns; 10 000 entries of
// one image decode it once. No texture is made or destroyed off the main thread.
TEST(RenderRules, NamesListedTwiceAreDecodedOnceOnTheMainThreadsTerms) {
    // Only the image files are needed here; the returned list is ignored in favour of the one
    // written below.
    WriteRenderFixtures();
    std::string list = "render_fixtures/Duplicates.json." + std::to_string(::getpid());
    {
        // The block closes the stream, and so flushes the whole list to disk, before Load reads
        // it.
        std::ofstream out(list);
        out << "{\"textures\": [{\"row\": 2, \"col\": 4, \"path\": \"render_fixtures/sheet.tga\"},"
            << "{\"row\": 1, \"col\": 1, \"path\": \"render_fixtures/halves.tga\"}";
        // These take places 2 to 9 and push the second sheet entry to place 10, outside the first
        // eight where the first one stands.
        for (int i = 0; i < 8; ++i)
            out << ",{\"row\": 1, \"col\": 1, \"path\": \"render_fixtures/halves.tga\"}";
        out << ",{\"row\": 4, \"col\": 1, \"path\": \"render_fixtures/sheet.tga\"}"; // entry 10
        for (int i = 0; i < 10000; ++i)
            out << ",{\"row\": 1, \"col\": 6, \"path\": \"render_fixtures/six.tga\"}";
        out << "]}";
    }
    auto* device = new ThreadCheckingDevice();
    Graphics graphics;
    ASSERT_TRUE(graphics.InitWithDevice(device, 320, 180, nullptr));
    // Set before the loader is used, so that the engine's graphics is the one holding the checking
    // device.
    GetEngine().graphics = &graphics;
    TextureLoader loader;
    ASSERT_TRUE(loader.Load(list));
    // Looked up before FinishLoading on purpose: the image must not depend on the rest of the
    // list. Four rows of one column give 4 frames of height 0.25; the first entry's 2 x 4 grid
    // would have given 8 and 0.5.
    Texture* sheet = loader.Find("sheet.tga", false);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->frameCount, 4); // the later entry's grid
    EXPECT_FLOAT_EQ(sheet->frameHeight, 0.25f);
    EXPECT_NE(sheet->view, 0u);
    loader.FinishLoading();
    loader.BuildPairs();
    // The two are the sheet and the halves, one upload each although they are listed twice and
    // nine times.
    EXPECT_EQ(device->images, 2) << "six.tga waits for its first draw";
    Texture* six = loader.Find("six.tga");
    ASSERT_NE(six, nullptr);
    EXPECT_EQ(six->view, 0u);
    // Asking for the view is what uploads the image. The second call must return the same number
    // and leave the count at 3, or every draw would upload again.
    const uint32_t view = TextureView(six);
    EXPECT_NE(view, 0u);
    EXPECT_EQ(six->view, view);
    EXPECT_EQ(TextureView(six), view);
    EXPECT_EQ(device->images, 3);
    // The rest of the loading must neither replace the texture, which would leave earlier pointers
    // stale, nor put the first entry's grid back.
    EXPECT_EQ(loader.Find("sheet.tga"), sheet);
    EXPECT_EQ(sheet->frameCount, 4);
    ASSERT_NE(loader.Find("six.tga"), nullptr);
    EXPECT_EQ(loader.Find("six.tga")->frameCount, 6);
    // The name list keeps one entry per listing, so its length is not the number of textures.
    EXPECT_EQ(std::count(loader.names.begin(), loader.names.end(), "six.tga"), 10000);
    // Checked after loading has finished and the late upload is done, so both are covered; what
    // Shutdown destroys comes later and is not.
    for (std::thread::id caller : device->callers)
        EXPECT_EQ(caller, std::this_thread::get_id());
    // The engine points at a local object here, and the pointer would dangle once the test
    // returns.
    GetEngine().graphics = nullptr;
    graphics.Shutdown();
    std::filesystem::remove(list);
}

TEST(RenderRules, SpritesKeepLayerOrderThroughRemovalAndCompaction) {
    GameWorld world;
    auto* sprites = world.Manager<SpriteManager>(0, CSprite);
    ASSERT_NE(sprites, nullptr);
    // The transform goes in before the sprite, so that the depth is already known when the sprite
    // gets its place.
    auto make = [&](const char* name, float depth) {
        Entity e = world.CreateEntity(name, 0);
        Transform t;
        t.depth = depth;
        world.AddComponent(e, t);
        world.AddComponent(e, Sprite());
        return e;
    };
    Entity a = make("A", 3.2f), b = make("B", 3.0f), c = make("C", 3.9f);
    Entity top = make("Top", 15.0f), low = make("Low", -1.0f);
    // Depths of 15 and -1, too high and too low, both end up in layer 9; neither is refused.
    EXPECT_EQ(world.GetRecord(top)->layer, 9);
    EXPECT_EQ(world.GetRecord(low)->layer, 9);
    // The refusal is a null result, so a caller has to check what Add returns before using it.
    EXPECT_EQ(sprites->Add(a, Sprite()), nullptr); // a second sprite is refused
    world.DestroyEntity(a);
    auto& list = sprites->Sprites();
    // Destroying A does not shrink the list. Its slot stays as an inactive entry behind the two
    // live sprites of that layer, so code walking the list has to check `active` until Compact has
    // run.
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0].entity, c);
    EXPECT_EQ(list[1].entity, b);
    EXPECT_FALSE(list[2].active);
    sprites->Compact();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].entity, c);
    EXPECT_EQ(list[1].entity, b);
    // Compact closes the gap and moves Top forward to slot 2. Find must follow the move, and a
    // sprite pointer taken before Compact may no longer point at the same sprite.
    EXPECT_EQ(sprites->Find(top), &list[2]);
}

TEST(RenderRules, CatalogueFromList) {
    std::string list = WriteRenderFixtures();
    Graphics graphics;
    ASSERT_TRUE(graphics.InitWith(320, 180, nullptr, true));
    GetEngine().graphics = &graphics;
    TextureLoader loader;
    ASSERT_TRUE(loader.Load(list));
    // Load, FinishLoading and BuildPairs run in this order; the pair is put together from textures
    // that have to be in the catalogue by then.
    loader.FinishLoading();
    loader.BuildPairs();
    Texture* sheet = loader.Find("sheet.tga");
    ASSERT_NE(sheet, nullptr);
    // Eight frames of a quarter by a half are 4 columns and 2 rows. The width of 32 is four cells
    // of 8 pixels, read from the image itself.
    EXPECT_EQ(sheet->frameCount, 8);
    EXPECT_FLOAT_EQ(sheet->frameWidth, 0.25f);
    EXPECT_FLOAT_EQ(sheet->frameHeight, 0.5f);
    EXPECT_EQ(sheet->width, 32u);
    EXPECT_NE(sheet->view, 0u);
    Texture* halves = loader.Find("halves.tga"); // listed with a backslash
    ASSERT_NE(halves, nullptr);
    EXPECT_NE(halves->view, 0u);
    EXPECT_EQ(loader.Find("wrongtype.tga", false), nullptr); // reported and skipped
    // Unlike the wrong type, a listed image whose file is absent still gives a texture. A result
    // that is not null is therefore no promise of something to draw: the view can be 0 and the
    // name empty.
    Texture* missing = loader.Find("missing.tga");
    ASSERT_NE(missing, nullptr); // kept, without a view
    EXPECT_EQ(missing->view, 0u);
    EXPECT_TRUE(missing->name.empty());
    // The pair is found by name like an image and counts the frames of the 2 x 4 sheet.
    Texture* pair = loader.Find("sheetPair");
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->layerCount, 2);
    EXPECT_EQ(pair->frameCount, 8);
    for (const char* builtIn : {"white_pixel", "GreyOut", "blank", "TileSetRT"})
        EXPECT_NE(loader.Find(builtIn), nullptr) << builtIn;
    EXPECT_TRUE(std::is_sorted(loader.names.begin(), loader.names.end()));
    EXPECT_EQ(loader.Find("nothing.png"), nullptr);
    // Tried last, so that none of the lookups above depends on what a failed Load leaves in the
    // catalogue.
    EXPECT_FALSE(loader.Load("render_fixtures/none.json"));
    GetEngine().graphics = nullptr;
    graphics.Shutdown();
}

TEST(RenderRules, TextIsCutAndCentred) {
    Graphics graphics;
    ASSERT_TRUE(graphics.InitWith(1280, 720, nullptr, true));
    auto font = graphics.GetFont("asap");
    ASSERT_NE(font, nullptr);
    // Seventy characters go in and 63 are kept; the rest are dropped without an error.
    Text text(font, "asap", std::wstring(70, L'x'), {0, 0}, 1, {1, 1, 1, 1});
    EXPECT_EQ(text.text.size(), 63u);
    // Measures the shortened text. The origin has to be half of this width, so the cut must come
    // before the centring: measured over all 70 characters, the origin would lie too far right.
    Vec2 size = font->MeasureString(text.text);
    EXPECT_GT(size.x, 0);
    EXPECT_FLOAT_EQ(text.origin.x, size.x * 0.5f);
    for (const char* name : {"asap72", "journalWritting72", "journalWritting48c"})
        EXPECT_NE(graphics.GetFont(name), nullptr) << name;
    EXPECT_NE(font->FindGlyph(0xE9), nullptr); // Latin-1 e acute
    graphics.Shutdown();
}
