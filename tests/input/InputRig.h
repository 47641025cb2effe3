#pragma once
// Drives the real input system through the real window: events are pushed into
// SDL's queue, drained through the window procedure as the frame loop does, and
// the input system is stepped one frame at a time. A virtual game controller
// stands in for a plugged-in pad.
#include "core/Engine.h"
#include "core/EngineSystem.h"
#include "core/Input.h"
#include "ecs/Observer.h"
#include <SDL.h>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// A virtual XInput-class pad with the standard buttons and axes.
class VirtualPad {
public:
    VirtualPad();
    ~VirtualPad();
    void Button(SDL_GameControllerButton button, bool down);
    void Axis(SDL_GameControllerAxis axis, int16_t value);
    // 0 rest to 1 fully pulled.
    void Trigger(SDL_GameControllerAxis axis, float amount);
    void Unplug();
    bool Plugged() const { return m_joystick != nullptr; }

    uint16_t rumbleLow = 0, rumbleHigh = 0; // last rumble the game asked for
    int rumbleCalls = 0;

private:
    SDL_Joystick* m_joystick = nullptr;
    SDL_JoystickID m_instance = -1;
};

class InputTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

public:
    // One frame: drain pending events through the window procedure, update the
    // input system, then deliver the messages it posted.
    void Frame(float dt = 1.0f / 64.0f);
    void Key(SDL_Keycode key, bool down, SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN);
    void MouseButton(int button, bool down);
    void MouseMove(int x, int y);
    // Ids 19 delivered since SetUp: the entity field of each, in order.
    std::vector<uint32_t> DeviceMessages() const;
    void ClientSize(int& w, int& h) const;
    static Engine& engine() { return GetEngine(); }

    Input* input = nullptr;       // a fresh input system for this test
    Input* engineInput = nullptr; // the one the engine built
    int mouseX = 0, mouseY = 0;

private:
    std::unique_ptr<Input> m_input;
    Input* m_engineInput = nullptr;
    uint8_t m_flags = 0;
    int m_scene = 0;
};
