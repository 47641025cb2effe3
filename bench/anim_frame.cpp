// Cost per frame of posing and meshing 20 player skeletons, and of updating
// 5000 live particles. Runs in the game folder beside the bench folder, as the
// world reads the skeleton list from there.
#include "scenes/WorldManagers.h"
#include "ecs/Transform.h"
#include "ecs/World.h"
#include "platform/spine/AnimationState.h"
#include "render/AnimationSystem.h"
#include "render/ParticleSystem.h"
#include "render/SpineAnimManager.h"
#include <benchmark/benchmark.h>
#include <filesystem>

namespace {

// The path is taken from the running executable through /proc, not from the current directory, so
// the program can be started from anywhere. A binary at root/bench/name loses two path parts and
// gives "root/game/".
std::string GameFolder() {
    return (std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "game").string() + "/";
}

void PoseAndMesh20Skeletons(benchmark::State& state) {
    GameWorld world;
    // The check comes before the timed loop and before any entity exists, so a missing skeleton is
    // reported as an error instead of as a fast result.
    auto* skeletons = world.Manager<SpineAnimManager>(0, CSpineAnimation);
    if (!skeletons->FindSkeleton("player")) {
        state.SkipWithError("no player skeleton in the game folder");
        return;
    }
    for (int i = 0; i < 20; ++i) {
        Entity e = world.CreateEntity("Player", 0);
        Transform t;
        t.position = {static_cast<float>(i * 80), 200};
        world.AddComponent(e, t);
        SpineAnimation proto;
        proto.skeletonName = "player";
        // The animation is set through the pointer that AddComponent returns, as proto is only a
        // template that goes away at the end of each pass.
        auto* a = static_cast<SpineAnimation*>(world.AddComponent(e, proto));
        // Odd players run and even ones idle, ten of each. Both animations loop, so the posing
        // work does not dry up however many iterations are run.
        a->state->setAnimation(0, i % 2 ? "character_Run" : "character_Idle_Gloved", true);
    }
    uint32_t vertices = 0;
    for (auto _ : state) {
        AnimationSystem::UpdateSkeletons(world, 1.0f / 60);
        // Only the first component is read, so the "vertices" counter is the size of one skeleton
        // after the last frame, not the sum of all 20.
        vertices = skeletons->components[0].vertexCount;
        benchmark::DoNotOptimize(vertices);
    }
    state.counters["vertices"] = vertices;
}
BENCHMARK(PoseAndMesh20Skeletons)->Unit(benchmark::kMicrosecond);

void Update5000Particles(benchmark::State& state) {
    GameWorld world;
    ParticleSystem particles(&world);
    // The pool matches the emitters below: 10 behaviours of at most 500 particles each make 5000.
    // Change these numbers together.
    particles.pool.Fill(5000);
    Entity e = world.CreateEntity("Emitter", 0);
    world.AddComponent(e, Transform());
    ParticleEmitter proto;
    for (int i = 0; i < 10; ++i) {
        EmitterBehaviour b;
        b.maxParticles = 500;
        b.emitRate = 100000;
        b.looping = true;
        b.fades = true;
        b.durationLow = 1000;
        b.durationHigh = 2000;
        b.angleHigh = 360;
        // This must follow the last field, and come before push_back, which stores a copy of b.
        b.FinishReading();
        proto.emitters.push_back(b);
    }
    world.AddComponent(e, proto);
    // Ten updates outside the timing let the emitters start filling, so that the measured loop
    // does not begin with an empty pool.
    for (int i = 0; i < 10; ++i)
        particles.Update(1.0f / 60);
    for (auto _ : state)
        particles.Update(1.0f / 60);
    // Counted on the component held by the world, since proto only served to create it. The
    // counter tells how near to 5000 the load was when timing ended.
    int live = 0;
    for (const EmitterBehaviour& b : world.Manager<ParticleManager>(0, CParticleEmitter)->Get(e)->emitters)
        live += b.liveCount;
    state.counters["live"] = live;
}
BENCHMARK(Update5000Particles)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // This comes before any benchmark runs, because the world reads its files by relative path.
    // Relative paths given for the benchmark's own output files also resolve in the game folder.
    std::filesystem::current_path(GameFolder());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
