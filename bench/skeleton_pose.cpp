// Cost of one frame of 20 animated characters: advance and apply the animation
// state, update world transforms and build the triangle lists drawn with them.
// Reads the generated player skeleton from the game folder (run from it, or
// from the build's bench folder beside it).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "platform/spine/AnimationState.h"
#include "platform/spine/Atlas.h"
#include "platform/spine/Skeleton.h"
#include "platform/spine/SkeletonData.h"
#include "platform/spine/SkeletonJson.h"
#include "platform/spine/SkeletonTriangles.h"

namespace {

constexpr int kCharacters = 20;
constexpr size_t kMeshVertices = 1024;

std::filesystem::path gameDir() {
    const std::filesystem::path here = "Assets/Spine/Player/player.json";
    if (std::filesystem::exists(here)) return ".";
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "game";
}

struct Crowd {
    std::unique_ptr<skel::Atlas> atlas;
    std::unique_ptr<skel::SkeletonData> data;
    std::unique_ptr<skel::AnimationStateData> mixes;
    std::vector<std::unique_ptr<skel::Skeleton>> skeletons;
    std::vector<std::unique_ptr<skel::AnimationState>> states;
    std::vector<skel::TriangleVertex> vertices = std::vector<skel::TriangleVertex>(kMeshVertices);
    skel::SkeletonTriangles triangles;

    bool load(std::string& error) {
        const auto dir = gameDir() / "Assets/Spine/Player";
        atlas = skel::Atlas::Load((dir / "player.atlas").string(), error);
        if (!atlas) return false;
        skel::SkeletonJson reader(atlas.get());
        data = reader.readSkeletonDataFile((dir / "player.json").string());
        if (!data) {
            error = reader.error();
            return false;
        }
        mixes = std::make_unique<skel::AnimationStateData>(*data);
        mixes->defaultMix = 0.2f;
        const char* anims[] = {"character_Run", "character_Idle", "character_Run_Gloved", "character_Fall", "character_Push"};
        for (int i = 0; i < kCharacters; ++i) {
            skeletons.push_back(std::make_unique<skel::Skeleton>(*data));
            skeletons.back()->x = float(i * 100);
            states.push_back(std::make_unique<skel::AnimationState>(*mixes));
            states.back()->setAnimation(0, anims[i % 5], true);
            states.back()->update(0.05f * float(i)); // out of step with each other
        }
        return true;
    }
};

void BM_PoseTwentyCharacters(benchmark::State& bench) {
    Crowd crowd;
    std::string error;
    if (!crowd.load(error)) {
        bench.SkipWithError(error.c_str());
        return;
    }
    size_t drawn = 0;
    int frame = 0;
    for (auto _ : bench) {
        for (int i = 0; i < kCharacters; ++i) {
            skel::AnimationState& state = *crowd.states[size_t(i)];
            skel::Skeleton& skeleton = *crowd.skeletons[size_t(i)];
            if (++frame % 240 == 0) state.setAnimation(0, frame % 480 ? "character_Jump" : "character_Run", true); // keep cross-fades in the mix
            state.update(1 / 60.0f);
            state.apply(skeleton);
            skeleton.updateWorldTransform();
            drawn += crowd.triangles.build(skeleton, crowd.vertices.data(), crowd.vertices.size());
        }
        benchmark::DoNotOptimize(drawn);
    }
    bench.counters["vertices/frame"] = benchmark::Counter(double(drawn), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PoseTwentyCharacters)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
