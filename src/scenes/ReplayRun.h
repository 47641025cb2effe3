#pragma once
// Replays run through the whole game: the engine starts in a fresh user folder
// with the replay's settings, goes straight into its room, and then every
// frame the replay's device state is fed to the input system before the frame
// runs, at the replay's fixed frame time. Headless (null graphics, silent
// sound) unless screenshots are asked for, so a replay gives the same result on
// every machine and every run.
//
//   PlayReplay     run a replay, read its end facts, check its expectation
//   RecordReplay   play in the game's window; what was played becomes a replay
//   RoomRecording  the debug overlay's recording inside a running game
//   ReadReplayFacts / ReplayHeaderHere   what the running game shows now
#include "core/Math.h"
#include "core/Replay.h"
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What a run shows at a given moment.
struct ReplayFacts {
    std::string room;         // the current level
    bool hasPlayer = false;
    Vec2 playerPosition;      // of the original player, when there is one
    bool cloneOut = false;
    Vec2 clonePosition;       // when it is out
    int32_t corruption = 0;
    uint64_t transformHash = 0; // of every transform, in entity order
};

struct ReplayOutcome {
    uint64_t frames = 0;       // frames run
    uint64_t reachedAt = 0;    // first frame the expected room was current; 0: never
    ReplayFacts end;
    std::vector<std::string> unmet; // one line per part of the expectation not met
    double wallSeconds = 0;    // real time the frames took (start-up left out)
    bool Met() const { return unmet.empty(); }
};

struct ReplayPlayOptions {
    std::string shotsFolder; // screenshots through a real window; empty: headless
    int every = 60;          // a screenshot every this many frames
    int shotWidth = 480;     // screenshots are reduced to at most this width
    // The run's home folder, kept afterwards: its user folder (settings,
    // reports, achievements) is Documents/Kestrow/Varnhold/ in it. Empty: a
    // fresh one, removed when the run ends.
    std::string home;
    // For tests that watch a run (or post what a system not in the game yet
    // would): called once the room is about to run its first frame (frame 0),
    // then after every frame with its number.
    std::function<void(uint64_t frame)> afterFrame;
};

// False with one line in `error` when the replay cannot run (its room is not
// in the level list, its own level list cannot be read, a screenshot cannot be
// written).
bool PlayReplay(const Replay& replay, const ReplayPlayOptions& options, ReplayOutcome& outcome,
                std::string& error);

// Opens the game's window in `room` and records until the window is closed;
// the replay then holds what was played, with the expectation of what it
// reached. `started` is called once the room is about to run its first frame.
// False with one line in `error` when the room is not in the list.
bool RecordReplay(const std::string& room, Replay& replay, std::string& error,
                  const std::function<void()>& started = {});

// Records the running game from the start of its current room: Start loads
// the room again, and from the frame that loads it every frame's device state
// goes into the replay, until Stop writes it into the user folder as
// "Replay_<n>.replay" (the first number not taken). Tick once a frame, after
// the scene manager has run. The live game's frame time is not fixed, so a
// recording made this way may drift from its playback; RecordReplay is exact.
class RoomRecording {
public:
    // False outside a room of the gameplay scene.
    bool Start();
    void Tick();
    // The file written, or empty with one line in `error`.
    std::string Stop(std::string& error);
    bool Active() const { return m_recorder.active || m_starting; }
    const ReplayRecorder& recorder() const { return m_recorder; }

private:
    ReplayRecorder m_recorder;
    bool m_starting = false;
    std::string m_room;
    uint64_t m_reachedAt = 0;
};

ReplayFacts ReadReplayFacts();
// A replay header for the running game: the current room, window size, frame
// time and the settings that change play.
Replay ReplayHeaderHere(double frameTime);
// The expectation a recording ends with: reaching the room it ended in (when
// it left its first room) by the frame it first got there, and the clone.
void ExpectWhatHappened(Replay& replay, const ReplayFacts& end, uint64_t reachedAt);
// One line per part of the expectation the run did not meet.
std::vector<std::string> UnmetExpectations(const ReplayExpectation& expect, const ReplayOutcome& outcome);
