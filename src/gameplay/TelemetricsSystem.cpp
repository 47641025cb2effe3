/*
 * Collects play statistics per level and writes them out as one JSON report when the system shuts
 * down. Messages drive most of it: a scene start or level load sets the current level name and the
 * start time, a room transit stamps the elapsed time, and telemetry events raise counters. Update
 * adds position samples at a fixed rate. These paths reach their data through Current(), which
 * finds or creates the record for the current level name, so nothing is recorded while that name
 * is empty.
 */
#include "gameplay/TelemetricsSystem.h"
#include "content/LevelLoader.h"
#include "core/Engine.h"
#include "ecs/Message.h"
#include "ecs/MessageSystem.h"
#include "ecs/Transform.h"
#include "ecs/TransformManager.h"
#include "ecs/World.h"
#include "gameplay/PlayerManager.h"
#include "gameplay/RunClock.h"
#include "physics/RigidBody.h"
#include "platform/AtomicFile.h"
#include "settings/SettingsLoader.h"
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <cstdio>
#include <filesystem>

namespace {
// One tick is 100 ns, matching the division in NowTicks: 2.5 s is 2,500,000,000 ns, or 25,000,000
// ticks, and dividing by this gives 2.5 again.
constexpr double TicksPerSecond = 10000000.0;
constexpr int MaxReportTries = 10000; // names tried past the folder's count before giving up

std::string LoadedLevel() {
    LevelLoader* loader = GetEngine().levelLoader;
    return loader ? loader->currentLevel : std::string();
}

// Entries in the folder, as the number a new report starts from; 1 when it
// cannot be listed.
int CountEntries(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code error;
    // The error_code overload reports a folder that cannot be opened through error instead of
    // throwing. An empty name stands for the working directory.
    fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), error);
    if (error)
        return 1;
    int count = 0;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error)
            return count > 0 ? count : 1;
        ++count;
    }
    return count;
}

template <typename Writer>
void WritePositions(Writer& w, const char* key, const std::vector<Vec2>& positions) {
    w.Key(key);
    w.StartArray();
    for (Vec2 p : positions) {
        w.StartArray();
        w.Double(static_cast<double>(p.x));
        // Widening to double shows the float's exact value, so a coordinate of 0.1f is written as
        // 0.10000000149011612.
        w.Double(static_cast<double>(p.y));
        w.EndArray();
    }
    w.EndArray();
}
} // namespace

int64_t TelemetricsSystem::NowTicks() { return RunClockNanoseconds() / 100; }

// Subscribes only when the settings enable telemetry, so setting enabled later would start Update
// but bring no messages. Without settings the members keep the values they had.
bool TelemetricsSystem::Init() {
    Engine& engine = GetEngine();
    if (SettingsLoader* settings = engine.settings) {
        enabled = settings->telemetric;
        rate = settings->telemetricRate;
    }
    if (enabled && engine.messageSystem)
        engine.messageSystem->AddListener(this);
    return true;
}

// Finds a level's record by name or appends an empty one, which keeps names unique and the report
// in order of first use. Do not hold the reference across a call that may add a level, since the
// records may move.
LevelTelemetry& TelemetricsSystem::Record(const std::string& level) {
    for (auto& [name, record] : levels)
        if (name == level)
            return record;
    LevelTelemetry& record = levels.emplace_back(level, LevelTelemetry()).second;
    // Samples go on for the whole level; room for them up front keeps the frames quiet.
    record.playerPositions.reserve(SamplesReserved);
    record.clonePositions.reserve(SamplesReserved);
    return record;
}

const LevelTelemetry* TelemetricsSystem::Find(const std::string& level) const {
    for (const auto& [name, record] : levels)
        if (name == level)
            return &record;
    return nullptr;
}

LevelTelemetry& TelemetricsSystem::Current() {
    // The cached index is trusted only while it is in range and its name still matches, because
    // Receive changes currentLevel without touching m_current.
    if (m_current < 0 || static_cast<size_t>(m_current) >= levels.size() || levels[m_current].first != currentLevel) {
        Record(currentLevel);
        for (size_t i = 0; i < levels.size(); ++i)
            if (levels[i].first == currentLevel)
                m_current = static_cast<int>(i);
    }
    return levels[static_cast<size_t>(m_current)].second;
}

void TelemetricsSystem::Receive(const Message& message) {
    switch (message.id) {
    case MsgSceneStarted:
        currentLevel = LoadedLevel();
        startTicks = NowTicks();
        break;
    case MsgLevelLoaded: {
        currentLevel = LoadedLevel();
        // Played again: the report keeps this attempt only.
        LevelTelemetry& record = Current();
        record.jumps = record.deaths = record.projections = record.swaps = 0;
        record.levelTime = 0;
        // clear() keeps the capacity, so the room reserved in Record survives a replay of the
        // level.
        record.playerPositions.clear();
        record.clonePositions.clear();
        record.deathPositions.clear();
        startTicks = NowTicks();
        break;
    }
    case MsgRoomTransit:
        if (!currentLevel.empty()) {
            // startTicks is left alone here, so each transit overwrites the time with the total
            // since the level began: transits at 12 s and 30 s leave 30. With no transit the time
            // stays 0.
            double elapsed = static_cast<double>(NowTicks() - startTicks) / TicksPerSecond;
            std::printf("%g\n", elapsed);
            Current().levelTime = elapsed;
        }
        break;
    case MsgTelemetric: OnEvent(As<TelemetricMessage>(message).kind); break;
    default: break;
    }
}

void TelemetricsSystem::OnEvent(int32_t kind) {
    if (currentLevel.empty())
        return; // before the first scene has told its level: no record without a name
    LevelTelemetry& record = Current();
    switch (kind) {
    case 0: ++record.jumps; break;
    case 2: ++record.projections; break;
    case 3: ++record.swaps; break;
    case 1: {
        // Counted before the player is looked up, so deaths can exceed the number of death
        // positions. The position is the one held when the message arrives; moving the player to
        // the spawn first would record the spawn.
        ++record.deaths;
        World* world = GetEngine().world;
        auto* players = world ? world->Manager<PlayerManager>(0, CPlayer) : nullptr;
        if (!players)
            break;
        for (const auto& [entity, player] : players->components)
            if (player.active && player.original)
                if (Transform* t = world->Transforms(0)->Find(entity))
                    record.deathPositions.push_back(t->position);
        break;
    }
    default: break;
    }
}

void TelemetricsSystem::Update(float dt) {
    if (!enabled)
        return;
    accumulator += dt;
    // With a rate of 0.5 and frames of 0.2 s, the sum reaches 0.6 on the third frame and one
    // sample is taken. A long frame also gives just one.
    if (accumulator < rate)
        return;
    accumulator = 0; // the remainder is dropped, not carried
    Sample();
}

void TelemetricsSystem::Sample() {
    World* world = GetEngine().world;
    auto* players = world ? world->Manager<PlayerManager>(0, CPlayer) : nullptr;
    if (!players || currentLevel.empty())
        return;
    TransformManager* transforms = world->Transforms(0);
    BaseComponentManager* bodies = world->GetManager(0, CRigidBody);
    for (const auto& [entity, player] : players->components) {
        if (!player.active)
            continue;
        Transform* t = transforms->Find(entity);
        if (!t)
            continue;
        // A hidden clone keeps its record but is not in the room: its body is off.
        Component* body = bodies ? bodies->Find(entity) : nullptr;
        // The clone adds points only while its body is active, so entries at the same index in the
        // two position lists need not belong to the same moment.
        if (!player.original && (!body || !body->active))
            continue;
        LevelTelemetry& record = Current();
        (player.original ? record.playerPositions : record.clonePositions).push_back(t->position);
    }
}

std::string TelemetricsSystem::ReportText() const {
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buffer);
    w.SetIndent(' ', 4);
    w.StartObject();
    for (const auto& [name, r] : levels) {
        w.Key(name.c_str(), static_cast<rapidjson::SizeType>(name.size()));
        w.StartObject();
        w.Key("PlayerDeaths");
        w.Uint(r.deaths);
        w.Key("PlayerJumps");
        w.Uint(r.jumps);
        w.Key("PlayerProjections");
        w.Uint(r.projections);
        w.Key("PlayerLevelTime");
        w.Double(r.levelTime);
        w.Key("PlayerSwaps");
        w.Uint(r.swaps);
        WritePositions(w, "PlayerPos", r.playerPositions);
        WritePositions(w, "ClonePos", r.clonePositions);
        WritePositions(w, "DeathPos", r.deathPositions);
        w.EndObject();
    }
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

// Returns the path written, or an empty string on failure. The parts are joined without
// separators, so folder and reportFolder must bring their own.
std::string TelemetricsSystem::WriteReport(const std::string& folder) const {
    std::string text = ReportText();
    // The folder's count makes the name new as long as nothing is removed from
    // it; a name that is taken all the same moves on to the next number.
    int first = CountEntries(folder);
    std::string path;
    for (int n = first; n < first + MaxReportTries; ++n) {
        path = folder + reportFolder + ReportPrefix + std::to_string(n) + ".json";
        bool taken = false;
        if (WriteNewFileAtomically(path, text, taken))
            return path;
        // Only a taken name is worth another number: if 3 is taken, 4 is tried. Any other failure
        // ends the loop, and path still holds the name for the message.
        if (!taken)
            break;
    }
    std::printf("Telemetry: cannot write %s\n", path.c_str());
    return "";
}

void TelemetricsSystem::Shutdown() {
    if (!enabled)
        return;
    SettingsLoader* settings = GetEngine().settings;
    WriteReport(settings ? settings->GetUserFolder() : std::string());
}
