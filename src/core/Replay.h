#pragma once
// Input replays. A replay names the room it starts in, the frame time, the
// window size its pointer positions are pixels of, the settings that change
// play and what the run must show; then the device state held frame by frame,
// as run-length segments. The file is plain text, one segment a line, so a
// replay is written by hand as easily as it is recorded, and reads well in a diff:
//
//   varnhold-replay 1
//   room Level 01
//   frame-time 1/60
//   expect reaches Level 02 within 120
//   # frames, then what is held over them
//   30
//   10 Shift
//   1 Shift N
//   60
//
// A segment line is a frame count, then what is down over those frames: key
// names (A-Z, 0-9, Space, Escape, Enter, Shift, LeftShift, Ctrl, Up, F1, ...),
// mouse buttons (MouseLeft, MouseRight, ...), the pointer as @x,y in window
// pixels from the top left (it stays until the next @), pad buttons (PadA,
// PadStart, PadUp, ...), pad axes as LeftX=0.8 (LeftX, LeftY, RightX, RightY
// from -1 to 1, y up; LeftTrigger, RightTrigger from 0 to 1), "pad" for a pad
// plugged in with nothing held, and wheel=N. A recording may hold tap:N, a key
// (or mouse button) pressed and let go again within a frame. Everything after
// # is a comment.
//
// Version 3 strings rooms together: "include FILE" plays another replay's
// input (FILE relative to this one's folder) once that replay's room has
// started, which a whole game's run needs after every room transition, and is
// read as "await ROOM" followed by that file's segments. "await ROOM" holds
// nothing until ROOM starts (its level-loaded message), at most
// Replay::MaxAwaitFrames frames; the segments after it count from that start
// as a run's first segments count from the start of its first room, so the
// frames a room takes to start pass for them both ways.
//
//   ParseReplay / FormatReplay   the text
//   ReplayRecorder               frames in, segments out
//   ReplayCursor                 segments in, one frame's device state at a time out
#include "platform/input/DeviceFrame.h"
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ReplaySegment {
    uint32_t frames = 0; // at least 1; 0 for an await
    DeviceFrame state;   // held over every one of them
    std::string await;   // a room to wait for, holding nothing (state keeps the pointer)
};

// An "include" line not read yet: ReadReplayFile puts the file's segments in
// its place.
struct ReplayInclude {
    size_t before = 0; // index of the segment it comes before
    std::string file;  // as written
    int line = 0;
};

// What a run must show; each part is checked only when given.
struct ReplayExpectation {
    std::string room;       // becomes the current room at some frame ("reaches")
    uint32_t within = 0;    // ... by this frame at the latest; 0: any frame of the run
    int8_t cloneOut = -1;   // at the end: 1 the clone is out, 0 it is not
    int8_t corruption = -1; // at the end: the corruption stage, 0 to 4
    bool Any() const { return !room.empty() || cloneOut >= 0 || corruption >= 0; }
};

struct Replay {
    // Version 2 added "levels", version 3 "include" and "await"; older files
    // read as they always did.
    static constexpr int FormatVersion = 3;
    static constexpr int OldestVersion = 1;
    static constexpr uint64_t MaxFrames = 10000000; // a run of about two days at 60 frames a second
    static constexpr uint32_t MaxAwaitFrames = 1200; // a room transition takes a few seconds

    std::string room;               // the level the run starts in
    // A level list whose rooms join the game's for this run (test rooms), as
    // written: relative to the replay's folder; the rooms' files relative to it.
    std::string levels;
    std::string folder;             // where the file was read from; not written
    double frameTime = 1.0 / 60;    // seconds a frame
    int width = 1280, height = 720; // window client size
    // Settings that change play; those not given keep the shipped defaults.
    std::optional<float> gravity, friction;
    std::optional<int32_t> corruption;
    std::optional<bool> controller;
    std::optional<bool> telemetric; // the telemetry report of the run
    ReplayExpectation expect;
    std::vector<ReplaySegment> segments;
    std::vector<ReplayInclude> includes; // left after ParseReplay; ReadReplayFile reads them

    // The frames of the segments; awaits last as long as their rooms take.
    uint64_t FrameCount() const;
};

// The replay in `text`; false with one line in `error` ("line 7: ...").
bool ParseReplay(const std::string& text, Replay& replay, std::string& error);
std::string FormatReplay(const Replay& replay);
// A file is never trusted: a missing, damaged, oversized or newer file gives
// false and one line. Its includes are read too; an included file may not
// include another, and must run at the same frame time in the same window.
bool ReadReplayFile(const std::string& path, Replay& replay, std::string& error);
bool WriteReplayFile(const std::string& path, const Replay& replay, std::string& error);

// Collects a run frame by frame into run-length segments.
class ReplayRecorder {
public:
    // A new recording with `header`'s room, frame time, window and settings.
    void Start(const Replay& header);
    void Add(const DeviceFrame& frame);
    // The recording so far; Start clears it.
    Replay& recording() { return m_replay; }
    const Replay& recording() const { return m_replay; }
    uint64_t frames() const { return m_frames; }
    bool active = false;

private:
    Replay m_replay;
    uint64_t m_frames = 0;
};

// Plays a replay's segments back one frame at a time. The run tells it when a
// room starts, for the awaits.
class ReplayCursor {
public:
    explicit ReplayCursor(const Replay& replay) : m_replay(replay) {}
    // The next frame's device state; null once every segment has run, or when
    // an await has waited too long (TimedOut then names the room).
    const DeviceFrame* Next();
    // `room` started in the frame last handed out.
    void RoomStarted(const std::string& room);
    const std::string& TimedOut() const { return m_timedOut; }

private:
    void Skip(uint64_t frames);

    const Replay& m_replay;
    size_t m_segment = 0;
    uint32_t m_used = 0;        // frames of the current segment already handed out
    uint64_t m_handedOut = 0;   // frames handed out in all
    uint64_t m_firstStart = 0;  // the frame the run's first room started in
    bool m_firstStartSeen = false;
    bool m_started = false;     // the awaited room has started
    std::string m_timedOut;
};
