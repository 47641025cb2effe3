// 2000 sprites a frame: the engine's draw path (RenderSystem over the layered stores)
// beside a bare GL loop issuing the same draws with the same constant updates.
#include "scenes/WorldManagers.h"
#include "core/CameraList.h"
#include "core/Engine.h"
#include "ecs/TransformManager.h"
#include "ecs/World.h"
#include "platform/sdl/SdlWindow.h"
#include "render/Graphics.h"
#include "render/RenderSystem.h"
#include "render/Sprite.h"
#include <benchmark/benchmark.h>
#include <memory>

namespace {
// Must stay above zero, as BareSprites takes its texture from the first sprite.
constexpr int SpriteCount = 2000;

// One window and one world serve both benchmarks, so they draw the same entities in the same
// context. The constructor points the global engine at its own members, which therefore have to
// live as long as the benchmarks run.
struct Scene {
    SdlWindow window;
    Graphics graphics;
    GameWorld world;
    CameraList cameras;
    RenderSystem render;
    bool ok = false;
    Scene() {
        if (!window.Create(320, 180, "bench", "", true) || !graphics.InitWith(320, 180, window.NativeHandle(), false))
            return;
        Engine& e = GetEngine();
        e.graphics = &graphics;
        e.world = &world;
        e.cameras = &cameras;
        cameras.AddCamera({0, 0, 0}, 1, 0);
        Texture* white = graphics.CreateSolidTexture("white", (const uint8_t[4]){255, 255, 255, 255});
        for (int i = 0; i < SpriteCount; ++i) {
            Entity ent = world.CreateEntity("S", 0);
            Transform t;
            // 50 columns of 38 units and 40 rows of 27: x runs from -960 to 902 and y from -540 to
            // 513.
            t.position = {static_cast<float>(i % 50) * 38 - 960, static_cast<float>(i / 50) * 27 - 540};
            // Consecutive sprites fall on different depths, 200 on each of ten, so creation order
            // is not depth order.
            t.depth = static_cast<float>(i % 10);
            t.scale = {30, 20, 1};
            world.AddComponent(ent, t);
            Sprite s;
            s.texture = white;
            s.colour = {0.5f, 0.7f, 1, 1};
            world.AddComponent(ent, s);
        }
        ok = true;
    }
    // Built on the first call, by whichever benchmark runs first, and outside its timed loop. If
    // setup fails, ok stays false and both benchmarks skip.
    static Scene& Get() {
        static Scene scene;
        return scene;
    }
};

void EngineSprites(benchmark::State& state) {
    Scene& s = Scene::Get();
    if (!s.ok) {
        state.SkipWithError("no GL window");
        return;
    }
    for (auto _ : state) {
        s.graphics.BeginFrame();
        s.render.Draw();
        s.graphics.PostProcess(PostLightMerge);
        s.graphics.Present();
    }
}

// The same draws without the engine: one program, one mesh, the same constants.
void BareSprites(benchmark::State& state) {
    Scene& s = Scene::Get();
    if (!s.ok) {
        state.SkipWithError("no GL window");
        return;
    }
    GraphicsDevice& d = *s.graphics.Device();
    Mesh* quad = s.graphics.Quad();
    uint32_t program = s.graphics.Program(ShaderTexture)->program;
    ObjectConstants object;
    UVConstants uv;
    // The camera and the sprites do not move, so the products are worked out once before timing.
    // The bare loop then pays for constants and draws, not for matrix work or for walking the
    // world.
    Mat4 camera = s.cameras.View()->GetViewMatrix();
    std::vector<Mat4> worlds;
    for (Transform& t : s.world.Transforms(0)->storage.items)
        worlds.push_back(t.GetWorldMatrix() * camera);
    // The sprites all share one texture, so the first one's view stands for the rest and a single
    // bind per frame is enough.
    uint32_t texture = s.world.Manager<SpriteManager>(0, CSprite)->Sprites()[0].texture->view;
    for (auto _ : state) {
        s.graphics.BeginFrame();
        // Program, mesh and texture are set once a frame, after BeginFrame, and not again for each
        // sprite.
        d.UseProgram(program);
        quad->Bind();
        d.BindTexture(0, texture, false);
        for (const Mat4& m : worlds) {
            // Only the transform changes from sprite to sprite, yet both constant blocks are
            // handed over for each draw.
            WriteTransform(object, m);
            d.SetConstants(object, &uv);
            d.Draw(6, 4);
        }
        // The frame opens and closes with the same calls as in EngineSprites, so the two results
        // differ only by how the sprites are drawn in between.
        s.graphics.PostProcess(PostLightMerge);
        s.graphics.Present();
    }
}
} // namespace

// CPU time is summed over all threads of the process, so work done on a software rasteriser's
// threads is counted. As real time is not asked for, that CPU time also decides how many
// iterations are run.
BENCHMARK(EngineSprites)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BareSprites)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_MAIN();
