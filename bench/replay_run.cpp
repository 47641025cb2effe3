// How fast a replay runs headless through the whole game, start-up left out:
// "frames/s" of wall time, and "x_real_time", how many times faster than it
// plays at its own frame time. One benchmark for each replay kept with the
// content (Assets/Replays), and one for half a minute of walking and jumping
// about the first room (what a solution replay is made of).
#include "core/Replay.h"
#include "platform/RunEnvironment.h"
#include "scenes/ReplayRun.h"
#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>

namespace {

std::string GameFolder() {
    return (std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "game").string() + "/";
}

// 30 seconds at 60 frames a second.
const char* const Wandering = R"(varnhold-replay 1
room Level 01
60
120 D
10 D Space
90 D
30
120 A
1 A W
60 A
20 @900,200 MouseLeft
1 @900,200
200 D
10 D Space
200 A
200 D
200 A
200 D
278
)";

void PlayReplayHeadless(benchmark::State& state, const Replay& replay) {
    uint64_t frames = 0;
    double seconds = 0;
    for (auto _ : state) {
        ReplayOutcome outcome;
        std::string error;
        if (!PlayReplay(replay, {}, outcome, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(outcome.wallSeconds);
        frames += outcome.frames;
        seconds += outcome.wallSeconds;
    }
    double rate = seconds > 0 ? double(frames) / seconds : 0;
    state.counters["frames"] = double(replay.FrameCount());
    state.counters["frames/s"] = rate;
    state.counters["x_real_time"] = rate * replay.frameTime;
}

void Register(const std::string& name, const Replay& replay) {
    benchmark::RegisterBenchmark(name.c_str(), [replay](benchmark::State& s) { PlayReplayHeadless(s, replay); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
}

} // namespace

int main(int argc, char** argv) {
    std::filesystem::current_path(GameFolder());
    UseNullSoundOutput(true);
    Replay replay;
    std::string error;
    if (ParseReplay(Wandering, replay, error))
        Register("Replay/Level01_wandering_30s", replay);
    std::error_code missing;
    for (const auto& entry : std::filesystem::directory_iterator("Assets/Replays", missing))
        if (entry.path().extension() == ".replay" && ReadReplayFile(entry.path().string(), replay, error))
            Register("Replay/" + entry.path().stem().string(), replay);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
