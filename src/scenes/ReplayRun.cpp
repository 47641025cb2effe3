/*
 * Plays a replay through a stepped game, and records one either in a game of its own or from the
 * running one. Playback writes the run's settings, starts the room, feeds the cursor's input
 * frames one per step, then compares the facts read at the end with the replay's expectations.
 * Recording goes the other way: it collects input frames and turns the end facts into
 * expectations. The facts come from the engine's registry, so they have to be read before the
 * stepped game goes out of scope.
 */
#include "scenes/ReplayRun.h"
#include "content/LevelLoader.h"
#include "core/JsonFile.h"
#include "core/Engine.h"
#include "core/EngineSystem.h"
#include "core/Input.h"
#include "core/Scene.h"
#include "ecs/MessageSystem.h"
#include "ecs/Observer.h"
#include "ecs/Transform.h"
#include "ecs/World.h"
#include "gameplay/Player.h"
#include "platform/AtomicFile.h"
#include "platform/UserFolder.h"
#include "platform/Window.h"
#include "scenes/GameSceneManager.h"
#include "scenes/SteppedGame.h"
#include "settings/SettingsLoader.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <thread>

namespace {
using Steady = std::chrono::steady_clock;

// The shipped defaults with the replay's window and the settings it gives, as
// the run's own settings file: the engine reads them at start-up as it would
// read a player's.
void WriteReplaySettings(const Replay& replay) {
    SettingsLoader settings;
    settings.LoadFrom(settings.m_defaultsPath);
    settings.screenWidth = replay.width;
    settings.screenHeight = replay.height;
    settings.fullScreen = false; // the pointer positions are pixels of the replay's window
    if (replay.gravity)
        settings.gravity = *replay.gravity;
    if (replay.friction)
        settings.friction = *replay.friction;
    if (replay.corruption)
        settings.corruption = *replay.corruption;
    if (replay.controller)
        settings.controller = *replay.controller;
    if (replay.telemetric)
        settings.telemetric = *replay.telemetric;
    settings.SaveTo(FindUserFolder() + "Settings.json");
}

SteppedGameOptions RunOptions(const Replay& replay, bool headless, ReplayMode mode, const std::string& home) {
    SteppedGameOptions o;
    o.headless = headless;
    o.holdFocus = false; // the replay mode keeps the game active whatever the window does
    o.frameTime = replay.frameTime;
    o.width = replay.width;
    o.height = replay.height;
    o.userFolder = home;
    o.replay = mode;
    // The replay is captured by reference, so it has to outlive the game's start-up; both callers
    // hold it longer than the game.
    o.beforeInit = [&replay] { WriteReplaySettings(replay); };
    return o;
}

// The audio system seeds the shared generator from the clock; anything else
// drawing from it must draw the same numbers on every run.
void SeedForReplay() { std::srand(1); }

// FNV-1a over the bytes of a value.
template <typename T>
void Mix(uint64_t& hash, const T& value) {
    // The exact bits count: 0.0 and -0.0 compare equal, yet they hash differently.
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (unsigned char b : bytes) {
        hash ^= b;
        hash *= 1099511628211ull;
    }
}

void MixTransform(uint64_t& hash, const Transform& t) {
    // Field by field, since hashing the whole struct would take in padding and whatever else it
    // holds. The order is part of the result: changing it gives the same world another hash.
    Mix(hash, t.position.x), Mix(hash, t.position.y), Mix(hash, t.depth);
    Mix(hash, t.scale.x), Mix(hash, t.scale.y), Mix(hash, t.scale.z), Mix(hash, t.rotation);
}

bool SaveShot(const SteppedGame::Image& image, const ReplayPlayOptions& options, uint64_t frame,
              std::string& error) {
    // Rounds the division up: a picture 1280 wide with shotWidth 320 gives 4, and one 1281 wide
    // gives 5. The factor is at least 1, and a shotWidth of 0 does not divide by zero.
    int factor = std::max(1, (image.width + options.shotWidth - 1) / std::max(1, options.shotWidth));
    // Room for the longest name: 6 characters, up to 20 digits, 4 for the extension and the
    // terminator make 31.
    char name[32];
    std::snprintf(name, sizeof(name), "frame-%06llu.png", static_cast<unsigned long long>(frame));
    std::string path = (std::filesystem::path(options.shotsFolder) / name).string();
    if (image.Reduced(factor).SavePng(path))
        return true;
    error = image.width == 0 ? "no picture to save: the window has no graphics device" : "cannot write " + path;
    return false;
}

// The replay's own level list, its rooms' files found beside it, joins the
// game's: a copy with those paths made whole goes into the run's folder, and
// the level loader reads it after the shipped list.
bool AddReplayLevels(const Replay& replay, const std::string& home, std::string& error) {
    namespace fs = std::filesystem;
    fs::path list = fs::path(replay.folder) / replay.levels;
    rapidjson::Document doc;
    LevelLoader* loader = GetEngine().levelLoader;
    if (!loader || !ReadJsonFile(list.string(), doc)) {
        error = "cannot read the level list " + list.string();
        return false;
    }
    std::error_code missing;
    for (auto level = doc.MemberBegin(); level != doc.MemberEnd(); ++level) {
        if (!level->value.IsObject())
            continue;
        for (const char* key : {"Tiled", "Objects"}) {
            auto file = level->value.FindMember(key);
            if (file == level->value.MemberEnd() || !file->value.IsString())
                continue;
            fs::path beside = list.parent_path() / file->value.GetString();
            // Only a relative path with a file beside the list is changed; others stay as written.
            // SetString is given the allocator so that it copies the text, as the string made from
            // the path is a temporary.
            if (fs::path(file->value.GetString()).is_relative() && fs::exists(beside, missing))
                file->value.SetString(beside.string().c_str(), doc.GetAllocator());
        }
    }
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    doc.Accept(writer);
    std::string copy = home + "ReplayLevels.json";
    if (!WriteFileAtomically(copy, text.GetString())) {
        error = "cannot write " + copy;
        return false;
    }
    // Init reads from the loader's path, so it is pointed at the copy for this one call and then
    // put back.
    std::string shipped = loader->path;
    loader->path = copy;
    loader->Init(); // its rooms are added; one of a shipped name replaces it
    loader->path = shipped;
    return true;
}

// Tells the cursor which room starts when: the awaits of a replay that strings
// rooms together wait for them.
class RoomStarts : public Listener {
public:
    explicit RoomStarts(ReplayCursor& cursor) : m_cursor(cursor) {
        if (MessageSystem* messages = GetEngine().messageSystem)
            messages->AddListener(this);
    }
    ~RoomStarts() override {
        // The list holds a plain pointer, so it is taken out here; otherwise later messages would
        // go to a destroyed object.
        if (MessageSystem* messages = GetEngine().messageSystem)
            std::erase(messages->listeners, this);
    }
    void Receive(const Message& message) override {
        LevelLoader* levels = GetEngine().levelLoader;
        if (message.id == MsgLevelLoaded && levels)
            m_cursor.RoomStarted(levels->currentLevel);
    }

private:
    ReplayCursor& m_cursor;
};

bool RunReplay(SteppedGame& game, const Replay& replay, const ReplayPlayOptions& options, ReplayOutcome& outcome,
               std::string& error) {
    Engine& engine = GetEngine();
    if (!replay.includes.empty()) {
        error = "the replay includes " + replay.includes.front().file + ", which was not read";
        return false;
    }
    // Has to come before StartGameplayIn, which looks the room up in the level list and would
    // reject one that only the replay's list holds.
    if (!replay.levels.empty() && !AddReplayLevels(replay, game.UserFolder(), error))
        return false;
    if (!StartGameplayIn(replay.room)) {
        error = "no room \"" + replay.room + "\" in the level list";
        return false;
    }
    // After start-up, where the generator is seeded from the clock, and before the first step, so
    // the frames draw from a known state.
    SeedForReplay();
    const std::string& expected = replay.expect.room;
    ReplayCursor cursor(replay);
    // Declared after the cursor, so it is destroyed first and its reference never dangles.
    // StartGameplayIn has only requested the scene, so the listener is in place before the first
    // step loads the room.
    RoomStarts starts(cursor);
    if (options.afterFrame)
        options.afterFrame(0);
    Steady::time_point start = Steady::now();
    while (const DeviceFrame* frame = cursor.Next()) {
        if (engine.input)
            engine.input->Feed(*frame);
        ++outcome.frames;
        // A frame to be saved goes through Screenshot in place of Step. With every at 30, frames
        // 30, 60 and 90 are saved; with 0, none.
        if (!options.shotsFolder.empty() && options.every > 0 && outcome.frames % options.every == 0) {
            if (!SaveShot(game.Screenshot(), options, outcome.frames, error))
                return false;
        } else {
            game.Step();
        }
        // Only the first arrival counts: once reachedAt is set, leaving the room or coming back
        // does not change it. Frames count from 1, so 0 is free to mean not yet.
        if (!outcome.reachedAt && !expected.empty() && engine.levelLoader && engine.levelLoader->currentLevel == expected)
            outcome.reachedAt = outcome.frames;
        if (options.afterFrame)
            options.afterFrame(outcome.frames);
        if (!game.running())
            break;
    }
    outcome.wallSeconds = std::chrono::duration<double>(Steady::now() - start).count();
    outcome.end = ReadReplayFacts();
    outcome.unmet = UnmetExpectations(replay.expect, outcome);
    // Put at the front, since an await that ran out may explain the failures listed after it. It
    // does not make the call fail: true means the run was carried out, and unmet says how it went.
    if (!cursor.TimedOut().empty())
        outcome.unmet.insert(outcome.unmet.begin(), cursor.TimedOut() + " did not start within " +
                                                        std::to_string(Replay::MaxAwaitFrames) + " frames of waiting");
    return true;
}
} // namespace

bool PlayReplay(const Replay& replay, const ReplayPlayOptions& options, ReplayOutcome& outcome, std::string& error) {
    outcome = ReplayOutcome();
    if (!options.shotsFolder.empty()) {
        std::error_code made;
        std::filesystem::create_directories(options.shotsFolder, made);
    }
    const bool kept = !options.home.empty();
    std::string home = kept ? options.home : MakeTempFolder("replay");
    // File names are appended to the folder as plain text: without the slash, runs/a would give
    // runs/aReplayLevels.json.
    if (kept && home.back() != '/')
        home += '/';
    bool ok = false;
    {
        // The inner scope destroys the game before its folder is removed. It runs headless unless
        // pictures are wanted.
        SteppedGame game(RunOptions(replay, options.shotsFolder.empty(), ReplayMode::Playing, home));
        ok = RunReplay(game, replay, options, outcome, error);
    }
    std::error_code removed;
    if (!kept)
        std::filesystem::remove_all(home, removed);
    return ok;
}

bool RecordReplay(const std::string& room, Replay& replay, std::string& error,
                  const std::function<void()>& started) {
    Replay defaults;
    std::string home = MakeTempFolder("record");
    bool ok = false;
    {
        SteppedGame game(RunOptions(defaults, false, ReplayMode::Recording, home));
        Engine& engine = GetEngine();
        Window* window = engine.window ? engine.window->GetWindow() : nullptr;
        ok = window && window->IsOpen();
        if (!ok)
            error = "cannot open the game's window (is there a display?)";
        if (ok && !(ok = StartGameplayIn(room)))
            error = "no room \"" + room + "\" in the level list";
        SeedForReplay();
        ReplayRecorder recorder;
        recorder.Start(ReplayHeaderHere(defaults.frameTime));
        recorder.recording().room = room; // loaded in the first frame
        std::string last = room;
        uint64_t reachedAt = 0;
        if (ok && started)
            started();
        Steady::time_point start = Steady::now();
        auto frameTime = std::chrono::duration<double>(defaults.frameTime);
        // The clock is fixed, as in playback; the loop keeps to real time so the
        // game plays at its speed.
        for (uint64_t n = 1; ok && game.Step(); ++n) {
            recorder.Add(engine.input ? engine.input->Frame() : DeviceFrame());
            // Keeps the latest change, so at the end it belongs to the room the recording ended
            // in.
            if (engine.levelLoader && engine.levelLoader->currentLevel != last) {
                last = engine.levelLoader->currentLevel;
                reachedAt = n;
            }
            // Each deadline is measured from the start, so delays do not add up: at a sixtieth of
            // a second, frame 60 is due at 1 second. After a slow frame the deadline may have
            // passed, and the loop runs on without sleeping until it has caught up.
            std::this_thread::sleep_until(start + std::chrono::duration_cast<Steady::duration>(frameTime * double(n)));
        }
        if (ok) {
            // Still inside the game's scope, as ReadReplayFacts reads its engine. The caller's
            // replay is left alone when the recording could not start.
            replay = recorder.recording();
            ExpectWhatHappened(replay, ReadReplayFacts(), reachedAt);
        }
    }
    std::error_code removed;
    std::filesystem::remove_all(home, removed);
    return ok;
}

bool RoomRecording::Start() {
    Engine& engine = GetEngine();
    if (engine.GetCurrentSceneIndex() != SceneIndexGameplay || !engine.levelLoader)
        return false;
    // Jumping to the current room loads it again, so the recording covers the room from its start.
    // The recorder itself is started by the next Tick.
    m_starting = JumpToRoom(engine.levelLoader->currentLevel);
    return m_starting;
}

void RoomRecording::Tick() {
    Engine& engine = GetEngine();
    if (m_starting) {
        // The room has been loaded again in this frame.
        m_starting = false;
        // The reload's own frame goes in as the first, by the Add below, matching playback, where
        // the first fed frame loads the room.
        m_recorder.Start(ReplayHeaderHere(1.0 / 60));
        m_room = m_recorder.recording().room;
        m_reachedAt = 0;
    }
    if (!m_recorder.active || !engine.input)
        return;
    m_recorder.Add(engine.input->Frame());
    if (engine.levelLoader && engine.levelLoader->currentLevel != m_room) {
        m_room = engine.levelLoader->currentLevel;
        m_reachedAt = m_recorder.frames();
    }
}

std::string RoomRecording::Stop(std::string& error) {
    if (!m_recorder.active) {
        // Stop may come before Tick has begun the recording; the pending start is then cancelled.
        m_starting = false;
        error = "nothing is being recorded";
        return "";
    }
    m_recorder.active = false;
    Replay& replay = m_recorder.recording();
    ExpectWhatHappened(replay, ReadReplayFacts(), m_reachedAt);
    SettingsLoader* settings = GetEngine().settings;
    std::string folder = settings ? settings->GetUserFolder() : "";
    // The first free number: nothing is overwritten.
    std::string path;
    std::error_code missing;
    // The empty path makes the loop run once. With Replay_1 and Replay_2 on disk it ends on
    // Replay_3. A lookup that fails counts as a free name.
    for (int n = 1; path.empty() || std::filesystem::exists(path, missing); ++n)
        path = folder + "Replay_" + std::to_string(n) + ".replay";
    return WriteReplayFile(path, replay, error) ? path : "";
}

ReplayFacts ReadReplayFacts() {
    ReplayFacts facts;
    Engine& engine = GetEngine();
    if (engine.levelLoader)
        facts.room = engine.levelLoader->currentLevel;
    if (engine.settings)
        facts.corruption = engine.settings->corruption;
    World* world = engine.world;
    if (!world)
        return facts;
    std::vector<Entity> ids;
    ids.reserve(world->entities.size());
    for (const auto& [id, record] : world->entities)
        ids.push_back(id);
    // The hash depends on order, so it must not follow the container's iteration order.
    std::sort(ids.begin(), ids.end());
    uint64_t hash = 14695981039346656037ull;
    Entity player = NoEntity;
    for (Entity id : ids) {
        for (int type : {CTransform, CUITransform})
            if (auto* t = static_cast<Transform*>(world->FindComponent(id, type))) {
                Mix(hash, id);
                MixTransform(hash, *t);
            }
        // The first original made is the player (both room sets hold one during a transition).
        auto* p = static_cast<Player*>(world->FindComponent(id, CPlayer));
        // Compared by serial, as the order of whole ids need not be the order of creation.
        if (p && p->original && (!player || EntitySerial(id) < EntitySerial(player)))
            player = id;
    }
    facts.transformHash = hash;
    if (player) {
        facts.hasPlayer = true;
        // The player and the clone live in both rooms: what counts is their
        // copy in the current room (room slot 0), whichever set that is.
        auto current = [&](Entity e, int type) {
            // No entity gives null, so a player without a clone reads as having the clone in.
            BaseComponentManager* m = e ? world->GetManager(0, type) : nullptr;
            return m ? m->Find(e) : nullptr;
        };
        if (auto* t = static_cast<Transform*>(current(player, CTransform)))
            facts.playerPosition = t->position;
        // A clone out has its collider switched on; a hidden one has it off.
        Entity clone = static_cast<Player*>(world->FindComponent(player, CPlayer))->clone;
        Component* collider = current(clone, CCollider);
        facts.cloneOut = collider && collider->active;
        if (auto* t = static_cast<Transform*>(current(clone, CTransform)); t && facts.cloneOut)
            facts.clonePosition = t->position;
    }
    return facts;
}

Replay ReplayHeaderHere(double frameTime) {
    Replay r;
    Engine& engine = GetEngine();
    if (engine.levelLoader)
        r.room = engine.levelLoader->currentLevel;
    r.frameTime = frameTime;
    if (Window* window = engine.window ? engine.window->GetWindow() : nullptr) {
        int w = 0, h = 0;
        window->GetClientSize(w, h);
        // A smaller size, such as the 0 by 0 a minimised window can report, is not recorded; the
        // default size stays.
        if (w >= 16 && h >= 16)
            r.width = w, r.height = h;
    }
    if (SettingsLoader* s = engine.settings) {
        r.gravity = s->gravity;
        r.friction = s->friction;
        r.corruption = s->corruption;
        r.controller = s->controller;
    }
    return r;
}

void ExpectWhatHappened(Replay& replay, const ReplayFacts& end, uint64_t reachedAt) {
    ReplayExpectation& e = replay.expect;
    e = ReplayExpectation();
    // A room is expected only when the run ended elsewhere than it began. Going from A through B
    // to C, entered at frame 700, gives C within 700; ending back in A gives no room.
    if (!end.room.empty() && end.room != replay.room && reachedAt) {
        e.room = end.room;
        e.within = static_cast<uint32_t>(std::min<uint64_t>(reachedAt, Replay::MaxFrames));
    }
    if (end.hasPlayer)
        e.cloneOut = end.cloneOut ? 1 : 0;
    // An unchanged stage is not an expectation. A replay without a stage counts as starting at 0:
    // ending at 0 adds nothing, ending at 2 expects 2.
    if (end.corruption != replay.corruption.value_or(0))
        e.corruption = static_cast<int8_t>(end.corruption);
}

std::vector<std::string> UnmetExpectations(const ReplayExpectation& expect, const ReplayOutcome& outcome) {
    std::vector<std::string> unmet;
    const ReplayFacts& end = outcome.end;
    if (!expect.room.empty()) {
        // Zero means never reached. The limit is inclusive: with within at 700, arrival at frame
        // 700 passes and 701 does not; a limit of 0 is not checked.
        if (!outcome.reachedAt)
            unmet.push_back("never reached " + expect.room + " (the run ended in " +
                            (end.room.empty() ? "no room" : end.room) + " after " + std::to_string(outcome.frames) +
                            " frames)");
        else if (expect.within && outcome.reachedAt > expect.within)
            unmet.push_back("reached " + expect.room + " at frame " + std::to_string(outcome.reachedAt) +
                            ", later than frame " + std::to_string(expect.within));
    }
    // A negative value means nothing is expected. Without a player cloneOut stays false, so only a
    // clone expected out is reported.
    if (expect.cloneOut >= 0 && (expect.cloneOut == 1) != end.cloneOut)
        unmet.push_back(std::string("the clone is ") + (end.cloneOut ? "out" : "in") + " at the end, not " +
                        (expect.cloneOut ? "out" : "in") + (end.hasPlayer ? "" : " (there is no player)"));
    if (expect.corruption >= 0 && expect.corruption != end.corruption)
        unmet.push_back("the corruption stage is " + std::to_string(end.corruption) + " at the end, not " +
                        std::to_string(expect.corruption));
    return unmet;
}
