#pragma once
// Telemetry reports: with the setting "Telemetric" on, what the player did in
// each level of a run (jumps, deaths, clones made, swaps, the time it took)
// and where the player and the clone were at regular intervals, written at
// shutdown as one report "Player_Report_<n>.json" in the user folder. With
// the setting off it does nothing at all: no listener, no samples, no file.
// Frame system 20, the last, and so the first to shut down.
//
//   Receive   2 a scene started (the level it shows is current), 7 a level
//             loaded (its record starts over), 6 a room transition started
//             (the level's time), 14 an event of the player
//   Update    a sample of every character in the room each `rate` seconds
//   Shutdown  the report
#include "core/ISystem.h"
#include "core/Math.h"
#include "ecs/Observer.h"
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// What one level of the run recorded; its last attempt when it was played again.
struct LevelTelemetry {
    uint32_t jumps = 0;
    uint32_t deaths = 0;
    uint32_t projections = 0; // clones made
    uint32_t swaps = 0;       // transfer shots that landed, on the clone or not
    double levelTime = 0;     // seconds from its start to the transition out of it; 0 until then
    std::vector<Vec2> playerPositions;
    std::vector<Vec2> clonePositions;
    std::vector<Vec2> deathPositions;
};

class TelemetricsSystem : public ISystem, public Listener {
public:
    static constexpr const char* ReportPrefix = "Player_Report_";
    static constexpr size_t SamplesReserved = 8192; // per level: over two minutes at 60 samples a second

    std::string GetName() override { return "Test"; }
    bool Init() override;
    void Update(float dt) override;
    void Shutdown() override;
    void Receive(const Message& message) override;

    // The report as written (pretty, 4-space indentation).
    std::string ReportText() const;
    // Writes the report into `folder` under the first free number from the
    // count of what the folder holds; the path written, or empty.
    std::string WriteReport(const std::string& folder) const;

    // The record of `level`, created zeroed when it is new.
    LevelTelemetry& Record(const std::string& level);
    const LevelTelemetry* Find(const std::string& level) const;

    // Levels in the order they were first seen, which is the report's order.
    std::vector<std::pair<std::string, LevelTelemetry>> levels;
    std::string currentLevel;
    int64_t startTicks = 0;  // 100-nanosecond ticks at which the current level started
    float rate = 0.1f;       // seconds between samples, from "TelemetricRate"
    float accumulator = 0;   // frame time since the last sample
    std::string reportFolder; // between the user folder and the file name; nothing sets it
    bool enabled = false;     // "Telemetric", read once at Init

private:
    LevelTelemetry& Current();
    void Sample();
    void OnEvent(int32_t kind);
    static int64_t NowTicks();
    int m_current = -1; // index in levels of currentLevel's record; -1 not looked up yet
};
