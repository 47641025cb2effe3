// Decodes the whole texture list (images and their mip chains) with one worker
// and with eight; the ratio is the speed-up of decoding in parallel. Runs in the
// game folder (the list's paths are relative to it); uploads go to the null
// device so only decoding is measured.
#include "core/Engine.h"
#include "render/Graphics.h"
#include "render/TextureLoader.h"
#include <benchmark/benchmark.h>
#include <filesystem>

namespace {
void LoadList(benchmark::State& state) {
    static Graphics graphics;
    static bool ready = graphics.InitWith(320, 180, nullptr, true);
    GetEngine().graphics = &graphics;
    if (!ready || !std::filesystem::exists("Assets/Json/TextureList.json")) {
        state.SkipWithError("run in the game folder with Assets/Json/TextureList.json");
        return;
    }
    for (auto _ : state) {
        TextureLoader loader;
        loader.workerCount = static_cast<int>(state.range(0));
        loader.Load();
        loader.LoadEverything();
        loader.BuildPairs();
        benchmark::DoNotOptimize(loader.catalogue.size());
    }
}
} // namespace

BENCHMARK(LoadList)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
