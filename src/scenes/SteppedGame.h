#pragma once
// The real game stepped one frame at a time on a fixed clock, in a user folder
// of its own: what the replay tool, the tests and the benchmarks run. The
// engine is one per process; another session may start once this one ends.
//
//   SteppedGame game({.headless = true});   // dummy video, null graphics
//   game.Step(60);  SteppedGame::Image shot = game.Screenshot();
#include "core/Engine.h"
#include "platform/FixedClock.h"
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct SteppedGameOptions {
    bool headless = true;        // the platform's dummy video driver and the null graphics device
    // A real window keeps the focus: other windows on the same display would
    // otherwise take it, and an inactive window holds scenes and input (the
    // test driver does this).
    bool holdFocus = true;
    double frameTime = 1.0 / 60; // seconds each Step advances the clock
    int width = 320, height = 180;
    std::string userFolder;      // the run's home folder; a fresh temp folder if empty
    ReplayMode replay = ReplayMode::Off;
    std::function<void()> beforeInit; // once the user folder is set, before the engine starts
};

class SteppedGame {
public:
    explicit SteppedGame(SteppedGameOptions options = {});
    virtual ~SteppedGame();
    SteppedGame(const SteppedGame&) = delete;
    SteppedGame& operator=(const SteppedGame&) = delete;

    // Runs n passes of the frame loop; false once the game has quit.
    bool Step(int frames = 1);
    // Steps until `done` holds or `seconds` of real time have passed (the texture
    // loaders run on real time, however fast the frames are stepped).
    bool StepUntil(const std::function<bool()>& done, double seconds = 60);
    bool running() const { return m_running; }
    // Shuts the engine down and leaves the registry empty; the destructor does
    // it when it has not been done.
    void End();

    // Pixels, RGBA, top row first.
    struct Image {
        int width = 0, height = 0;
        std::vector<uint8_t> rgba;
        const uint8_t* At(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
        bool SavePng(const std::string& path) const;
        // Every `factor` x `factor` block averaged into one pixel.
        Image Reduced(int factor) const;
    };
    // Steps one frame and returns its pixels; empty with the null graphics device.
    Image Screenshot();

    const std::string& UserFolder() const { return m_options.userFolder; }
    const SteppedGameOptions& options() const { return m_options; }
    FixedClock clock;

protected:
    // Before each frame (the test driver pushes its focus event here).
    virtual void BeforeFrame() {}

private:
    SteppedGameOptions m_options;
    bool m_running = true;
    bool m_ended = false;
};
