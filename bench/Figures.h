#pragma once
// Figures measured as a ratio against an anchor built in the same program: the
// engine's loop and the anchor's loop are registered as benchmarks in turn,
// A B A B ..., so a shared machine that slows down or speeds up during the run
// moves both sides of a round alike. After the benchmarks the program prints one
// line per figure: the median of the rounds' ratios, its spread, and the goal.
//
//   figures::Add("2000 sprites at 1080p", "bare GL loop", 1.1, engineLoop, bareLoop);
//   return figures::Run(argc, argv);
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace figures {

using Loop = std::function<void(benchmark::State&)>;

struct Figure {
    std::string name, anchor;
    double goal; // the ratio the figure must not exceed
    bool realTime;
};

struct Registry {
    std::vector<Figure> figures;
    std::map<std::string, double> times; // benchmark name -> seconds per iteration
    int rounds = 5;
    static Registry& Get() {
        static Registry r;
        return r;
    }
};

inline std::string RunName(size_t figure, int round, bool anchor) {
    return "fig" + std::to_string(figure) + (anchor ? "/anchor" : "/engine") + "/round:" + std::to_string(round);
}

// `realTime`: wall-clock time (anything that waits on other threads, such as a
// GPU or its software rasteriser); else the process's CPU time.
inline void Add(const std::string& name, const std::string& anchor, double goal, Loop engine, Loop anchorLoop,
                bool realTime = false, double minSeconds = 0.2) {
    Registry& r = Registry::Get();
    const size_t index = r.figures.size();
    r.figures.push_back({name, anchor, goal, realTime});
    for (int round = 0; round < r.rounds; ++round)
        for (bool isAnchor : {false, true}) {
            auto* b = benchmark::RegisterBenchmark(RunName(index, round, isAnchor).c_str(),
                                                   isAnchor ? anchorLoop : engine);
            b->Unit(benchmark::kMicrosecond)->MinTime(minSeconds);
            if (realTime)
                b->UseRealTime();
            else
                b->MeasureProcessCPUTime();
        }
}

class Recorder : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        Registry& r = Registry::Get();
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations == 0)
                continue;
            const std::string& name = run.run_name.function_name;
            // Which clock the figure asked for: its loops are registered with it.
            const bool real = name.rfind("fig", 0) == 0 &&
                              r.figures[std::stoul(name.substr(3))].realTime;
            r.times[name] = (real ? run.real_accumulated_time : run.cpu_accumulated_time) /
                            static_cast<double>(run.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// Runs every registered benchmark (a --benchmark_filter narrows them) and
// prints the figures; the exit status is 0 whatever the figures say.
inline int Run(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    Registry& r = Registry::Get();
    std::printf("\n%-52s %9s %17s %7s  %s\n", "figure", "ratio", "rounds (min-max)", "goal", "anchor");
    for (size_t f = 0; f < r.figures.size(); ++f) {
        std::vector<double> ratios;
        double engineSeconds = 0;
        for (int round = 0; round < r.rounds; ++round) {
            auto a = r.times.find(RunName(f, round, false)), b = r.times.find(RunName(f, round, true));
            if (a != r.times.end() && b != r.times.end() && b->second > 0) {
                ratios.push_back(a->second / b->second);
                engineSeconds += a->second;
            }
        }
        if (ratios.empty())
            continue;
        std::sort(ratios.begin(), ratios.end());
        const double median = ratios[ratios.size() / 2];
        std::printf("%-52s %7.2f x %7.2f - %-7.2f %s%-5.2f  %s (engine %.1f us)\n", r.figures[f].name.c_str(), median,
                    ratios.front(), ratios.back(), median <= r.figures[f].goal ? "<=" : "> ", r.figures[f].goal,
                    r.figures[f].anchor.c_str(), engineSeconds / static_cast<double>(ratios.size()) * 1e6);
    }
    std::fflush(stdout);
    return 0;
}

} // namespace figures
