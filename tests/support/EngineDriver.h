#pragma once
// Starts the real engine inside a test, injects SDL events, steps frames with a
// fixed frame time and shuts down. The engine is one per process; CTest runs
// every test case in a process of its own.
//
//   EngineDriver driver({.headless = true});   // dummy video, null graphics
//   driver.PressKey(SDLK_j);  driver.Step(3);
#include "support/FixedClock.h"
#include <SDL.h>
#include <functional>
#include <string>
#include <vector>

struct DriverOptions {
    bool headless = true;        // SDL's dummy video driver and the null graphics device
    // A real window keeps the focus: other tests' windows on the same display
    // would otherwise take it, and an inactive window holds scenes and input.
    bool holdFocus = true;
    double frameTime = 1.0 / 60; // seconds each Step advances the clock
    int width = 320, height = 180;
    std::string userFolder;      // where settings are written; a fresh temp folder if empty
};

class EngineDriver {
public:
    explicit EngineDriver(DriverOptions options = {});
    ~EngineDriver();

    // Runs n passes of the frame loop; false once the game has quit.
    bool Step(int frames = 1);
    // Steps until `done` holds or `seconds` of real time have passed (the texture
    // loaders run on real time, however fast the frames are stepped).
    bool StepUntil(const std::function<bool()>& done, double seconds = 60);
    bool running() const { return m_running; }

    void PressKey(SDL_Keycode key);
    void ReleaseKey(SDL_Keycode key);
    void TapKey(SDL_Keycode key); // down now, up after one frame
    void MoveMouse(int x, int y);
    void MouseButton(int button, bool down); // at the last MoveMouse position, as SDL reports it
    void CloseWindow();

    // A virtual XInput-class pad; returns false when SDL cannot attach one.
    bool AttachGamepad();
    void DetachGamepad();
    void PadButton(SDL_GameControllerButton button, bool down);
    void PadAxis(SDL_GameControllerAxis axis, int16_t value);

    // Draws one more frame and returns its pixels (RGBA, top row first); empty
    // with the null graphics device.
    struct Image {
        int width = 0, height = 0;
        std::vector<uint8_t> rgba;
        const uint8_t* At(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
        bool SavePng(const std::string& path) const;
    };
    Image Screenshot();

    const std::string& UserFolder() const { return m_options.userFolder; }
    FixedClock clock;

private:
    void Push(SDL_Event& event);
    DriverOptions m_options;
    bool m_running = true;
    SDL_Joystick* m_pad = nullptr;
    int m_padIndex = -1;
    int m_mouseX = 0, m_mouseY = 0;
};

// A fresh empty folder under the system's temp directory, with a trailing slash.
std::string MakeTempFolder(const std::string& tag);
