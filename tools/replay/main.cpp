// Plays an input replay through the whole game, headless, and tells what it
// did; or records one by playing in the game's window.
//
//   replay play FILE [--shots DIR] [--every N] [--width W] [--trace N] [--home DIR] [--verbose] [--game DIR]
//   replay record FILE --room NAME [--game DIR]
//
// play prints a few lines (frames run, the room reached, the player, the
// clone, a hash of every transform) and exits 1 when the file's expectation is
// not met. --shots writes a small screenshot every N frames (60 unless said)
// through a real window, at most W pixels wide (480 unless said). --trace
// prints every N frames where the player, the clone and the view are, for
// writing a replay by hand. --home runs the game with DIR as its home folder and
// keeps it: what the run wrote (settings, a telemetry report, achievements) is
// then in DIR/Documents/Kestrow/Varnhold/. record opens the game in the room and, when the
// window is closed, writes what was played, with what it reached as its
// expectation. A file that cannot be read, of another version, or naming a
// room that does not exist gives one line and exit code 2.
//
// The game runs in its game folder (the one beside this tool's folder, or
// --game); its own output is held back unless --verbose.
#include "core/CameraList.h"
#include "core/Engine.h"
#include "core/Replay.h"
#include "platform/OutputRedirect.h"
#include "platform/RunEnvironment.h"
#include "scenes/ReplayRun.h"
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {
constexpr int ExitMet = 0, ExitUnmet = 1, ExitBadInput = 2;

struct Arguments {
    std::string command, file, shots, room, game, home;
    int every = 60;
    int width = 480;
    int trace = 0;
    bool verbose = false;
};

int Usage() {
    std::printf("usage: replay play FILE [--shots DIR] [--every N] [--width W] [--trace N] [--home DIR] [--verbose]\n"
                "                   [--game DIR]\n"
                "       replay record FILE --room NAME [--game DIR]\n");
    return ExitBadInput;
}

bool Parse(int argc, char** argv, Arguments& a) {
    if (argc < 3)
        return false;
    a.command = argv[1];
    a.file = argv[2];
    for (int i = 3; i < argc; ++i) {
        std::string flag = argv[i];
        bool hasValue = i + 1 < argc;
        if (flag == "--verbose")
            a.verbose = true;
        else if (flag == "--shots" && hasValue)
            a.shots = argv[++i];
        else if (flag == "--every" && hasValue)
            a.every = std::atoi(argv[++i]);
        else if (flag == "--width" && hasValue)
            a.width = std::atoi(argv[++i]);
        else if (flag == "--trace" && hasValue)
            a.trace = std::atoi(argv[++i]);
        else if (flag == "--room" && hasValue)
            a.room = argv[++i];
        else if (flag == "--game" && hasValue)
            a.game = argv[++i];
        else if (flag == "--home" && hasValue)
            a.home = argv[++i];
        else
            return false;
    }
    bool play = a.command == "play" && a.room.empty() && a.every > 0 && a.width >= 16 && a.width <= 16384 &&
                a.trace >= 0;
    bool record = a.command == "record" && !a.room.empty() && a.shots.empty() && a.home.empty();
    return play || record;
}

// The game folder: given, else the one beside this tool's folder.
std::string GameFolder(const std::string& given) {
    if (!given.empty())
        return given;
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    fs::path beside = self.parent_path().parent_path() / "game";
    return !error && fs::exists(beside / "Assets", error) ? beside.string() : ".";
}

// The game's own lines out of the way while it runs (kept with --verbose).
class QuietOutput {
public:
    explicit QuietOutput(bool quiet) {
        if (!quiet)
            return;
        m_redirect = OutputRedirect::ToNowhere();
    }
    // A line on the real standard output while the game's is held back.
    void Say(const std::string& line) {
        if (m_redirect)
            m_redirect->Say(line);
        else
            std::printf("%s\n", line.c_str());
    }

private:
    std::unique_ptr<OutputRedirect> m_redirect;
};

int Fail(const std::string& file, const std::string& what) {
    std::printf("replay: %s: %s\n", file.c_str(), what.c_str());
    return ExitBadInput;
}

void PrintExpectation(const ReplayExpectation& e) {
    if (!e.room.empty())
        std::printf("expects reaching %s%s\n", e.room.c_str(),
                    e.within ? (" within " + std::to_string(e.within) + " frames").c_str() : "");
    if (e.cloneOut >= 0)
        std::printf("expects the clone %s\n", e.cloneOut ? "out" : "in");
    if (e.corruption >= 0)
        std::printf("expects corruption stage %d\n", e.corruption);
}

// Where things are after `frame`: room, player, clone and view, in world units.
std::string TraceLine(uint64_t frame) {
    ReplayFacts facts = ReadReplayFacts();
    Camera* view = GetEngine().cameras ? GetEngine().cameras->View() : nullptr;
    char line[256];
    int n = std::snprintf(line, sizeof(line), "frame %" PRIu64 " %s: player %.1f, %.1f; view %.1f, %.1f", frame,
                          facts.room.c_str(), facts.playerPosition.x, facts.playerPosition.y,
                          view ? view->position.x : 0.0f, view ? view->position.y : 0.0f);
    if (facts.cloneOut && n > 0 && n < int(sizeof(line)))
        std::snprintf(line + n, sizeof(line) - n, "; clone %.1f, %.1f", facts.clonePosition.x, facts.clonePosition.y);
    return line;
}

int Play(const Arguments& a, const std::string& file) {
    Replay replay;
    std::string error;
    if (!ReadReplayFile(file, replay, error))
        return Fail(a.file, error);
    ReplayPlayOptions options;
    options.shotsFolder = a.shots;
    options.every = a.every;
    options.shotWidth = a.width;
    options.home = a.home;
    ReplayOutcome outcome;
    bool ran = false;
    {
        QuietOutput quiet(!a.verbose);
        if (a.trace > 0)
            options.afterFrame = [&](uint64_t frame) {
                if (frame % a.trace == 0)
                    quiet.Say(TraceLine(frame));
            };
        ran = PlayReplay(replay, options, outcome, error);
    }
    if (!ran)
        return Fail(a.file, error);
    double seconds = outcome.wallSeconds > 0 ? outcome.wallSeconds : 1e-9;
    double rate = double(outcome.frames) / seconds;
    std::printf("frames %" PRIu64 " in %.2f s: %.0f frames a second, %.0fx real time\n", outcome.frames, seconds,
                rate, rate * replay.frameTime);
    const ReplayFacts& end = outcome.end;
    std::printf("room %s", end.room.empty() ? "none" : end.room.c_str());
    if (outcome.reachedAt)
        std::printf(" (%s reached at frame %" PRIu64 ")", replay.expect.room.c_str(), outcome.reachedAt);
    std::printf("\n");
    if (end.hasPlayer)
        std::printf("player at %.2f, %.2f; clone %s\n", end.playerPosition.x, end.playerPosition.y,
                    end.cloneOut ? "out" : "in");
    else
        std::printf("player none; clone in\n");
    std::printf("transforms %016" PRIx64 "\n", end.transformHash);
    if (!a.home.empty())
        std::printf("what it wrote is in %s/Documents/Kestrow/Varnhold/\n", a.home.c_str());
    if (!replay.expect.Any()) {
        std::printf("no expectation\n");
        return ExitMet;
    }
    for (const std::string& line : outcome.unmet)
        std::printf("NOT MET: %s\n", line.c_str());
    if (outcome.Met())
        std::printf("expectation met\n");
    return outcome.Met() ? ExitMet : ExitUnmet;
}

int Record(const Arguments& a, const std::string& file) {
    Replay replay;
    std::string error;
    bool recorded = false;
    {
        QuietOutput quiet(!a.verbose);
        recorded = RecordReplay(a.room, replay, error, [&] {
            quiet.Say("recording " + a.room + " in the game's window: close the window to stop");
        });
    }
    if (!recorded)
        return Fail(a.file, error);
    if (!WriteReplayFile(file, replay, error))
        return Fail(a.file, error);
    std::printf("recorded %" PRIu64 " frames from %s into %s\n", replay.FrameCount(), a.room.c_str(),
                a.file.c_str());
    PrintExpectation(replay.expect);
    return ExitMet;
}
} // namespace

int main(int argc, char** argv) {
    Arguments a;
    if (!Parse(argc, argv, a))
        return Usage();
    // Paths are the caller's; the game runs in its own folder.
    std::error_code error;
    std::string file = fs::absolute(a.file, error).string();
    if (!a.shots.empty())
        a.shots = fs::absolute(a.shots, error).string();
    if (!a.home.empty()) {
        fs::create_directories(a.home, error);
        a.home = fs::absolute(a.home, error).string();
    }
    std::string game = GameFolder(a.game);
    fs::current_path(game, error);
    if (error)
        return Fail(a.file, "cannot enter the game folder " + game);
    if (a.command == "play") {
        // Playback is silent; a real window only for screenshots.
        UseNullSoundOutput(true);
        return Play(a, file);
    }
    return Record(a, file);
}
