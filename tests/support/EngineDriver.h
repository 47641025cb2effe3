#pragma once
// Starts the real engine inside a test, injects SDL events, steps frames with a
// fixed frame time and shuts down. The engine is one per process; CTest runs
// every test case in a process of its own.
//
//   EngineDriver driver({.headless = true});   // dummy video, null graphics
//   driver.PressKey(SDLK_j);  driver.Step(3);
#include "platform/UserFolder.h" // MakeTempFolder
#include "scenes/SteppedGame.h"
#include <SDL.h>
#include <string>

using DriverOptions = SteppedGameOptions;

class EngineDriver : public SteppedGame {
public:
    explicit EngineDriver(DriverOptions options = {});
    ~EngineDriver() override;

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

    // A frame of the rooms alone: the menus, the HUD and the scene fades are
    // switched off first (they stay off).
    Image RoomScreenshot();

protected:
    void BeforeFrame() override;

private:
    void Push(SDL_Event& event);
    int m_mouseX = 0, m_mouseY = 0; // the last MoveMouse, where clicks happen
    SDL_Joystick* m_pad = nullptr;
    int m_padIndex = -1;
};
