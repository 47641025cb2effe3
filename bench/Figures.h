#pragma once
// Figures measured as a ratio against an anchor built in the same program: the
// engine's loop and the anchor's loop are registered as benchmarks in turn,
// A B A B ..., so a shared machine that slows down or speeds up during the run
// moves both sides of a round alike. After the benchmarks the program prints one
// line per figure: the median of the rounds' ratios and their spread, on the
// figure's clock, the goal, and the ratio on the other clock for comparison.
//
// Clocks: wall time, or the CPU time of the whole process (every thread, so a
// software rasteriser's threads count too). On a busy machine the process's
// CPU time moves less than wall time does.
//
//   figures::Add("2000 sprites at 1080p", "bare GL loop", 1.1, engineLoop, bareLoop, figures::Wall);
//   return figures::Run(argc, argv);   // --figure_rounds=N (default 5)
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace figures {

using Loop = std::function<void(benchmark::State&)>;
enum Clock { Wall, ProcessCpu };

struct Figure {
    std::string name, anchor;
    double goal; // the ratio the figure must not exceed
    Clock clock;
    Loop engine, anchorLoop;
    double minSeconds;
};

struct Sample {
    double wall = 0, cpu = 0; // seconds per iteration
};

struct Registry {
    std::vector<Figure> figures;
    std::map<std::string, Sample> samples; // by benchmark name
    static Registry& Get() {
        static Registry r;
        return r;
    }
};

inline std::string RunName(size_t figure, int round, bool anchor) {
    return "fig" + std::to_string(figure) + (anchor ? "/anchor" : "/engine") + "/round:" + std::to_string(round);
}

inline void Add(const std::string& name, const std::string& anchor, double goal, Loop engine, Loop anchorLoop,
                Clock clock = ProcessCpu, double minSeconds = 0.2) {
    Registry::Get().figures.push_back({name, anchor, goal, clock, std::move(engine), std::move(anchorLoop), minSeconds});
}

class Recorder : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (!run.error_occurred && run.iterations > 0) {
                const double n = static_cast<double>(run.iterations);
                Registry::Get().samples[run.run_name.function_name] = {run.real_accumulated_time / n,
                                                                       run.cpu_accumulated_time / n};
            }
        ConsoleReporter::ReportRuns(runs);
    }
};

struct Ratios {
    double median = 0, low = 0, high = 0;
    bool any = false;
};

inline Ratios RatiosOf(size_t figure, int rounds, Clock clock) {
    std::vector<double> values;
    Registry& r = Registry::Get();
    for (int round = 0; round < rounds; ++round) {
        auto a = r.samples.find(RunName(figure, round, false)), b = r.samples.find(RunName(figure, round, true));
        if (a == r.samples.end() || b == r.samples.end())
            continue;
        const double x = clock == Wall ? a->second.wall : a->second.cpu;
        const double y = clock == Wall ? b->second.wall : b->second.cpu;
        if (y > 0)
            values.push_back(x / y);
    }
    Ratios out;
    if (values.empty())
        return out;
    std::sort(values.begin(), values.end());
    out = {values[values.size() / 2], values.front(), values.back(), true};
    return out;
}

// Registers the rounds, runs every benchmark (a --benchmark_filter narrows
// them) and prints the figures; the exit status is 0 whatever they say.
inline int Run(int argc, char** argv) {
    int rounds = 5;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--figure_rounds=", 16) == 0)
            rounds = std::max(1, std::atoi(argv[i] + 16));
        else
            args.push_back(argv[i]);
    }
    Registry& r = Registry::Get();
    for (int round = 0; round < rounds; ++round)
        for (size_t f = 0; f < r.figures.size(); ++f)
            for (bool isAnchor : {false, true}) {
                const Figure& fig = r.figures[f];
                auto* b = benchmark::RegisterBenchmark(RunName(f, round, isAnchor).c_str(),
                                                       isAnchor ? fig.anchorLoop : fig.engine);
                b->Unit(benchmark::kMicrosecond)->MinTime(fig.minSeconds)->MeasureProcessCPUTime();
                if (fig.clock == Wall)
                    b->UseRealTime();
            }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);

    std::printf("\n%-48s %8s %15s %8s  %-10s %s\n", "figure", "ratio", "rounds min-max", "goal", "other clock",
                "anchor");
    for (size_t f = 0; f < r.figures.size(); ++f) {
        const Figure& fig = r.figures[f];
        const Ratios main = RatiosOf(f, rounds, fig.clock);
        const Ratios other = RatiosOf(f, rounds, fig.clock == Wall ? ProcessCpu : Wall);
        if (!main.any)
            continue;
        std::printf("%-48s %6.2f x %6.2f - %-6.2f %s %4.2f  %s %4.2f x  %s\n", fig.name.c_str(), main.median,
                    main.low, main.high, main.median <= fig.goal ? "<=" : "> ", fig.goal,
                    fig.clock == Wall ? "cpu " : "wall", other.median, fig.anchor.c_str());
    }
    std::fflush(stdout);
    return 0;
}

} // namespace figures
