// Draws the player's skeleton and a particle burst on a real OpenGL context (Mesa
// under Xvfb) and checks the frames with a tolerance: the character is where it
// stands, textured, the right way up and round, its poses differ, the gauntlet
// shows only when gloved, and the burst puts particles on screen. The frames are
// saved as PNGs in the test's temp folder for a look; GL must report no errors.
#include "scenes/WorldManagers.h"
#include "core/CameraList.h"
#include "core/Engine.h"
#include "ecs/TransformManager.h"
#include "ecs/World.h"
#include "platform/sdl/SdlWindow.h"
#include "platform/spine/AnimationState.h"
#include "platform/spine/Skeleton.h"
#include "render/AnimationSystem.h"
#include "render/Graphics.h"
#include "render/ParticleManager.h"
#include "render/ParticleSystem.h"
#include "render/RenderSystem.h"
#include "render/SpineAnimManager.h"
#include "render/Sprite.h"
#include "render/TextureLoader.h"
#include "support/EngineDriver.h"
#include <gtest/gtest.h>
#include <cmath>
#include <functional>

namespace {
constexpr int W = 320, H = 180;
constexpr float Zoom = 3;                // 640 x 360 units on screen: 2 units a pixel
constexpr float UnitsPerPixel = 1920.0f / (W * Zoom);
constexpr Vec2 Standing{-120, 20};       // the player's entity; its feet are 64 below
constexpr Vec2 BurstAt{170, 30};
constexpr float Dt = 1.0f / 60;

using Image = EngineDriver::Image;

bool IsBackground(const uint8_t* p) {
    const int clear[3] = {89, 124, 149}; // the clear colour (0.1, 0.2, 0.3) in sRGB
    for (int c = 0; c < 3; ++c)
        if (std::abs(p[c] - clear[c]) > 12)
            return false;
    return true;
}
// The gauntlet's gem and glow: nothing else on the character is this cyan.
bool IsGauntletCyan(const uint8_t* p) { return p[2] > 170 && p[1] > 150 && p[0] + 50 < p[2]; }
// The hood and the cape.
bool IsHoodRed(const uint8_t* p) { return p[0] > 90 && p[0] > p[1] + 45 && p[0] > p[2] + 45; }
bool IsBurstMagenta(const uint8_t* p) { return p[0] > 150 && p[2] > 150 && p[1] < 90; }

struct Box {
    int x0, y0, x1, y1; // pixels, inclusive
    bool Contains(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// Pixel under a world point (the camera looks at the origin).
int PixelX(float wx) { return static_cast<int>(std::floor(W / 2 + wx / UnitsPerPixel)); }
int PixelY(float wy) { return static_cast<int>(std::floor(H / 2 - wy / UnitsPerPixel)); }

// Where the character may draw: 60 units either side of it, feet to a little above the hood.
Box CharacterBox() {
    return {PixelX(Standing.x - 60), PixelY(Standing.y + 100), PixelX(Standing.x + 60), PixelY(Standing.y - 70)};
}

// A square of `half` units either side of a world point.
Box Around(float wx, float wy, float half) {
    return {PixelX(wx - half), PixelY(wy + half), PixelX(wx + half), PixelY(wy - half)};
}

int Count(const Image& image, const Box& box, const std::function<bool(const uint8_t*)>& test) {
    int n = 0;
    for (int y = std::max(box.y0, 0); y <= std::min(box.y1, H - 1); ++y)
        for (int x = std::max(box.x0, 0); x <= std::min(box.x1, W - 1); ++x)
            n += test(image.At(x, y)) ? 1 : 0;
    return n;
}
int CountForeground(const Image& image, const Box& box) {
    return Count(image, box, [](const uint8_t* p) { return !IsBackground(p); });
}
// Pixels whose colour moved by more than a little between two frames.
int CountChanged(const Image& a, const Image& b) {
    int n = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            if (std::abs(a.rgba[i + c] - b.rgba[i + c]) > 30) {
                ++n;
                break;
            }
    return n;
}

class SkeletonScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        folder = MakeTempFolder("skeleton-shots");
        if (!window.Create(W, H, "skeleton test", "", true))
            GTEST_SKIP() << "no display";
        graphics.debugOutput = true;
        ASSERT_TRUE(graphics.InitWith(W, H, window.NativeHandle(), false));
        Engine& e = GetEngine();
        e.graphics = &graphics;
        e.cameras = &cameras;
        e.textures = &textures;
        cameras.AddCamera({0, 0, 0}, Zoom, 0);
        ASSERT_TRUE(textures.Load());
        textures.FinishLoading();
        textures.BuildPairs();
        world = std::make_unique<GameWorld>();
        e.world = world.get();
        particles = std::make_unique<ParticleSystem>(world.get());
        particles->pool.Fill(256);
        // The render system finds the particle system in the engine's frame slots.
        e.systems.assign(Engine::StartupSystemCount + BitParticleSystem + 1, nullptr);
        e.systems.back() = particles.get();
        skeletons = world->Manager<SpineAnimManager>(0, CSpineAnimation);
        std::printf("screenshots in %s\n", folder.c_str());
    }
    void TearDown() override {
        Engine& e = GetEngine();
        e.systems.clear();
        e.graphics = nullptr;
        e.world = nullptr;
        e.cameras = nullptr;
        e.textures = nullptr;
        if (world)
            world->Clear();
        particles.reset();
        world.reset();
        graphics.Shutdown();
        window.Destroy();
    }

    // The player as its prefab builds it: transform, a sprite drawing the skeleton's
    // mesh with the atlas page, and the skeletal animation.
    Entity PlacePlayer() {
        Entity e = world->CreateEntity("Player", 0);
        Transform t;
        t.position = Standing;
        t.depth = 4;
        world->AddComponent(e, t);
        Sprite sprite;
        sprite.texture = textures.Find("player.png");
        sprite.mesh = graphics.GetDynamicMesh("player");
        sprite.shader = ShaderGeneral; // the program for coloured, textured meshes
        world->AddComponent(e, sprite);
        SpineAnimation animation;
        animation.skeletonName = "player";
        world->AddComponent(e, animation);
        return e;
    }

    // Advances the animations and particles `frames` times, draws and reads back once.
    Image Frame(int frames, const std::string& name) {
        for (int i = 0; i < frames; ++i) {
            AnimationSystem::UpdateSkeletons(*world, Dt);
            particles->Update(Dt);
        }
        graphics.BeginFrame();
        render.Draw();
        graphics.PostProcess(PostLightMerge);
        Image image;
        image.width = W;
        image.height = H;
        image.rgba.resize(W * H * 4);
        EXPECT_TRUE(graphics.Device()->ReadBackBuffer(0, 0, W, H, image.rgba.data()));
        graphics.Present();
        EXPECT_TRUE(image.SavePng(folder + name + ".png"));
        return image;
    }

    // Plays the animation from its start, without a cross-fade, for `seconds`.
    Image Pose(Entity player, const char* animation, float seconds, const std::string& name) {
        SpineAnimation& a = *skeletons->Get(player);
        skel::TrackEntry* entry = a.state->setAnimation(0, animation, true);
        EXPECT_NE(entry, nullptr) << animation;
        if (entry)
            entry->mixDuration = 0;
        return Frame(std::max(1, static_cast<int>(std::lround(seconds / Dt))), name);
    }

    std::string folder;
    SdlWindow window;
    Graphics graphics;
    CameraList cameras;
    TextureLoader textures;
    RenderSystem render;
    std::unique_ptr<World> world;
    std::unique_ptr<ParticleSystem> particles;
    SpineAnimManager* skeletons = nullptr;
};
} // namespace

TEST_F(SkeletonScreenshot, PlayerPosesAndParticleBurst) {
    ASSERT_NE(textures.Find("player.png"), nullptr);
    Entity player = PlacePlayer();
    ASSERT_NE(skeletons->Get(player), nullptr);

    struct Shot {
        const char* animation;
        float seconds;
        bool gloved;
    };
    const Shot shots[] = {{"character_Idle", 0.3f, false},
                          {"character_Run", 0.15f, false},
                          {"character_Jump", 0.3f, false},
                          {"character_Idle_Aiming", 0.2f, true}};
    const Box box = CharacterBox();
    const Box whole{0, 0, W - 1, H - 1};
    std::vector<Image> images;
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.animation);
        images.push_back(Pose(player, shot.animation, shot.seconds, shot.animation));
        const Image& image = images.back();
        int inside = CountForeground(image, box);
        // About 46 x 132 units, 23 x 66 pixels, minus the gaps between the limbs.
        EXPECT_GT(inside, 500);
        EXPECT_EQ(CountForeground(image, whole), inside) << "drawn outside where it stands";
        EXPECT_GT(Count(image, box, IsHoodRed), 60) << "untextured or wrong page";
        // Right way up: the hood is drawn where the head bone is, not at the feet.
        skel::Skeleton& skeleton = *skeletons->Get(player)->skeleton;
        skel::Bone* head = skeleton.findBone("character_head");
        skel::Bone* foot = skeleton.findBone("character_left_foot");
        EXPECT_GT(Count(image, Around(head->worldX, head->worldY, 12), IsHoodRed), 30);
        EXPECT_LT(Count(image, Around(foot->worldX, foot->worldY, 12), IsHoodRed), 10);
        int cyan = Count(image, box, IsGauntletCyan);
        if (shot.gloved)
            EXPECT_GT(cyan, 4);
        else
            EXPECT_EQ(cyan, 0);
    }
    for (size_t i = 1; i < images.size(); ++i)
        EXPECT_GT(CountChanged(images[i - 1], images[i]), 60) << shots[i - 1].animation << " vs " << shots[i].animation;

    // Turned round as gameplay turns it: the skeleton mirrored, drawn with the
    // mirrored rasteriser state since its triangles now wind the other way. It
    // shows the idle frame mirrored about where it stands.
    skeletons->Get(player)->skeleton->scaleX = -1;
    world->Manager<SpriteManager>(0, CSprite)->Find(player)->flip = FlipRasterizer;
    Image turned = Pose(player, "character_Idle", 0.3f, "character_Idle_turned");
    const int mirrorSum = W - 1 + static_cast<int>(std::lround(2 * Standing.x / UnitsPerPixel));
    int drawn = 0, matched = 0;
    for (int y = box.y0; y <= box.y1; ++y)
        for (int x = box.x0; x <= box.x1; ++x) {
            if (IsBackground(turned.At(x, y)))
                continue;
            ++drawn;
            int m = mirrorSum - x;
            bool hit = false;
            for (int dx = -1; dx <= 1; ++dx)
                hit |= m + dx >= 0 && m + dx < W && !IsBackground(images[0].At(m + dx, y));
            matched += hit ? 1 : 0;
        }
    EXPECT_GT(drawn, 500) << "culled when turned";
    EXPECT_GT(matched, drawn * 9 / 10) << "not the mirror image";

    // A burst of magenta particles from an emitter built in code.
    Entity burst = world->CreateEntity("Burst", 0);
    Transform t;
    t.position = BurstAt;
    t.depth = 5;
    world->AddComponent(burst, t);
    EmitterBehaviour e;
    e.maxParticles = 40;
    e.emitRate = 400;
    e.emitDuration = 0.1f;
    e.durationLow = e.durationHigh = 2;
    e.angleLow = 0, e.angleHigh = 360;
    e.speedLow = 40, e.speedHigh = 120;
    e.sizeLow = 8, e.sizeHigh = 12;
    e.sprite.texture = textures.Find("white_pixel");
    e.sprite.colour = {1, 0, 1, 1};
    e.FinishReading();
    e.emitting = true;
    ParticleEmitter emitter;
    emitter.emitters = {e};
    world->AddComponent(burst, emitter);
    Image burstImage = Frame(20, "burst");
    const Box around{PixelX(BurstAt.x - 80), PixelY(BurstAt.y + 80), PixelX(BurstAt.x + 80), PixelY(BurstAt.y - 80)};
    EXPECT_GT(Count(burstImage, around, IsBurstMagenta), 40);
    EXPECT_EQ(Count(burstImage, box, IsBurstMagenta), 0);
    EXPECT_EQ(graphics.Device()->DebugErrorCount(), 0);
}
