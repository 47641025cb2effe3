// Replays through the whole game: every replay kept with the content meets its
// expectation, a replay runs the same every time, what is recorded from the
// real window plays back to the same frame, and the device layer takes the
// replayed state as if its events had come in.
#include "content/LevelLoader.h"
#include "core/Engine.h"
#include "core/Input.h"
#include "scenes/GameSceneManager.h"
#include "scenes/ReplayRun.h"
#include "support/EngineDriver.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>

namespace {

const std::string ContentReplays = std::string(VARNHOLD_SOURCE_DIR) + "/Assets/Replays";

Replay Read(const std::string& path) {
    Replay r;
    std::string error;
    EXPECT_TRUE(ReadReplayFile(path, r, error)) << path << ": " << error;
    return r;
}

ReplayOutcome Play(const Replay& replay) {
    ReplayOutcome outcome;
    std::string error;
    EXPECT_TRUE(PlayReplay(replay, {}, outcome, error)) << error;
    return outcome;
}

// The whole game's runs, one per ending, have tests of their own below: they
// take as long as every room's replay together.
bool IsChain(const std::filesystem::path& file) { return file.filename().string().rfind("Chain-", 0) == 0; }

TEST(ReplayPlaybackTest, EveryReplayKeptWithTheContentMeetsItsExpectation) {
    int played = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ContentReplays)) {
        if (entry.path().extension() != ".replay" || IsChain(entry.path()))
            continue;
        Replay replay = Read(entry.path().string());
        EXPECT_TRUE(replay.expect.Any()) << entry.path() << " proves nothing: it has no expectation";
        ReplayOutcome outcome = Play(replay);
        for (const std::string& line : outcome.unmet)
            ADD_FAILURE() << entry.path().filename() << ": " << line;
        ++played;
    }
    EXPECT_GE(played, 1);
}

// The whole game in one run, from the first room to the credits, each room by
// its own replay: the chain reaches the menu with the ending's corruption stage.
class WholeGame : public ::testing::TestWithParam<const char*> {};

TEST_P(WholeGame, PlaysEveryRoomToTheEnding) {
    Replay replay = Read(ContentReplays + "/" + GetParam());
    ASSERT_EQ(replay.room, "Level 01");
    ASSERT_GE(replay.expect.corruption, 0) << "a chain says which ending it ends in";
    for (const std::string& line : Play(replay).unmet)
        ADD_FAILURE() << GetParam() << ": " << line;
}

INSTANTIATE_TEST_SUITE_P(ReplayPlaybackTest, WholeGame,
                         ::testing::Values("Chain-clean.replay", "Chain-corrupted.replay"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return info.index ? "Corrupted" : "Clean";
                         });

// Real solutions, twice: pushing, climbing, the walk out and the pan into the
// next room; and the gauntlet's take sequence on the way out of a test room.
class SameTwice : public ::testing::TestWithParam<const char*> {};

TEST_P(SameTwice, TheSameReplayTwiceGivesTheSameTransformHash) {
    Replay replay = Read(std::string(VARNHOLD_SOURCE_DIR) + "/" + GetParam());
    ReplayOutcome first = Play(replay), second = Play(replay);
    EXPECT_EQ(first.frames, replay.FrameCount());
    EXPECT_EQ(first.frames, second.frames);
    EXPECT_EQ(first.reachedAt, second.reachedAt);
    EXPECT_EQ(first.end.room, replay.expect.room);
    EXPECT_EQ(first.end.transformHash, second.end.transformHash);

    // The hash sees the difference a replay makes: without D the player never gets near the exit.
    for (ReplaySegment& s : replay.segments)
        s.state.keys.down.reset(size_t(Key::D));
    ReplayOutcome stayed = Play(replay);
    EXPECT_EQ(stayed.end.room, replay.room);
    EXPECT_NE(stayed.end.transformHash, first.end.transformHash);
    ASSERT_EQ(stayed.unmet.size(), 1u);
    EXPECT_EQ(stayed.unmet[0], "never reached " + replay.expect.room + " (the run ended in " + replay.room +
                                   " after " + std::to_string(replay.FrameCount()) + " frames)");
}

INSTANTIATE_TEST_SUITE_P(ReplayPlaybackTest, SameTwice,
                         ::testing::Values("Assets/Replays/Level01.replay", "tests/replay/fixtures/PedestalHall.replay"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return info.index ? "Take" : "Level01"; });

TEST(ReplayPlaybackTest, AnExpectationReachedTooLateOrAtTheWrongEndIsNotMet) {
    Replay replay = Read(ContentReplays + "/Level01-ShiftN.replay");
    replay.expect.within = 40; // the shortcut takes effect in frame 41
    replay.expect.cloneOut = 1;
    replay.expect.corruption = 2;
    ReplayOutcome outcome = Play(replay);
    ASSERT_EQ(outcome.unmet.size(), 3u);
    EXPECT_EQ(outcome.unmet[0], "reached Level 02 at frame 41, later than frame 40");
    EXPECT_EQ(outcome.unmet[1], "the clone is in at the end, not out");
    EXPECT_EQ(outcome.unmet[2], "the corruption stage is 0 at the end, not 2");
}

TEST(ReplayPlaybackTest, TheSettingsOfTheHeaderAreTheRunsSettings) {
    Replay replay = Read(ContentReplays + "/Level01-ShiftN.replay");
    replay.corruption = 3;
    replay.expect = ReplayExpectation();
    replay.expect.corruption = 3;
    replay.segments.resize(1);
    EXPECT_TRUE(Play(replay).Met());
}

TEST(ReplayPlaybackTest, ARoomThatDoesNotExistFailsWithOneLine) {
    Replay replay;
    replay.room = "Level 99";
    replay.segments.push_back({10, DeviceFrame()});
    ReplayOutcome outcome;
    std::string error;
    EXPECT_FALSE(PlayReplay(replay, {}, outcome, error));
    EXPECT_EQ(error, "no room \"Level 99\" in the level list");
    EXPECT_EQ(outcome.frames, 0u);

    replay.room = "Level 01";
    replay.levels = "/nowhere/Levels.json";
    EXPECT_FALSE(PlayReplay(replay, {}, outcome, error));
    EXPECT_EQ(error, "cannot read the level list /nowhere/Levels.json");
}

// The window's events, through the real window procedure, with every frame's
// device state recorded as the replay tool's record does; the recording played
// back ends on the same frame.
TEST(ReplayPlaybackTest, WhatIsRecordedFromTheWindowPlaysBackToTheSameFrame) {
    Replay recorded;
    ReplayFacts live;
    {
        EngineDriver driver({.replay = ReplayMode::Recording});
        Engine& engine = GetEngine();
        ASSERT_TRUE(StartGameplayIn("Level 01"));
        std::srand(1);
        ReplayRecorder recorder;
        recorder.Start(ReplayHeaderHere(1.0 / 60));
        recorder.recording().room = "Level 01";
        auto frame = [&](int n = 1) {
            for (int i = 0; i < n; ++i) {
                driver.Step();
                recorder.Add(engine.input->Frame());
            }
        };
        frame(10);
        driver.MoveMouse(200, 40);
        driver.PressKey(SDLK_d);
        frame(5);
        // A tap within one frame, as a quick finger gives at a low frame rate.
        driver.PressKey(SDLK_SPACE);
        driver.ReleaseKey(SDLK_SPACE);
        driver.MouseButton(SDL_BUTTON_LEFT, true);
        frame(3);
        driver.MouseButton(SDL_BUTTON_LEFT, false);
        driver.ReleaseKey(SDLK_d);
        driver.PressKey(SDLK_LSHIFT);
        frame(2);
        driver.PressKey(SDLK_n);
        frame(1);
        driver.ReleaseKey(SDLK_n);
        frame(19);
        live = ReadReplayFacts();
        recorded = recorder.recording();
    }
    ASSERT_EQ(live.room, "Level 02") << "the shortcut skipped to the next room";
    std::string text = FormatReplay(recorded);
    EXPECT_NE(text.find("tap:Space"), std::string::npos) << text;
    Replay read;
    std::string error;
    ASSERT_TRUE(ParseReplay(text, read, error)) << error;
    ReplayOutcome played = Play(read);
    EXPECT_EQ(played.frames, 40u);
    EXPECT_EQ(played.end.room, live.room);
    EXPECT_EQ(played.end.transformHash, live.transformHash) << text;
}

// A fed frame reaches the actions as the window's events would.
TEST(ReplayPlaybackTest, AFedFrameIsReadAsTheDevicesWould) {
    EngineDriver driver({.replay = ReplayMode::Playing});
    Engine& engine = GetEngine();
    ASSERT_TRUE(StartGameplayIn("Level 01"));
    Input& input = *engine.input;
    driver.Step(2);

    DeviceFrame frame;
    frame.keys.down.set(size_t(Key::D));
    frame.tappedKeys.set(size_t(Key::Space));
    frame.mouse.x = 300, frame.mouse.y = 20; // 320 x 180: 140 right of the middle, 70 up
    input.Feed(frame);
    driver.PressKey(SDLK_a); // the window's own events are left out while a replay plays
    driver.Step();
    EXPECT_TRUE(input.held & HeldRight);
    EXPECT_FALSE(input.held & HeldLeft);
    EXPECT_TRUE(input.pressed & PressedJump) << "the tap is seen";
    EXPECT_FALSE(input.IsDown(27)) << "and is up again by now";
    EXPECT_EQ(input.pointer, (Vec2{140, 70}));
    EXPECT_TRUE(input.Frame() == frame) << "what is fed is what a recording of the frame holds";

    DeviceFrame escape;
    escape.keys.down.set(size_t(Key::Escape));
    input.Feed(escape);
    driver.Step();
    EXPECT_TRUE(engine.stateFlags & Paused) << "Escape pauses, as the window would have it";

    DeviceFrame pad;
    pad.pad.connected = true;
    pad.pad.buttons.set(size_t(PadButton::A));
    input.Feed(pad);
    driver.Step();
    EXPECT_TRUE(input.gamepadMode) << "a pad in use switches to gamepad mode";
}

} // namespace
