/*
 * Implements the device side of GamePad on SDL's game controllers. The first pad that opens
 * becomes player 0 and stays so until its removal event, when the search starts again. Plug events
 * only change which pad is open; buttons and axes are polled in GetState. The rumble request lives
 * in GamePad, not in the device, so it survives a change of pad.
 */
#include "platform/input/GamePad.h"
#include "platform/input/DeadZone.h"
#include <SDL.h>
#include <algorithm>

namespace {
// Longest rumble the controller layer accepts; a request lasts that long.
constexpr Uint32 RumbleMs = 0xFFFF;

struct ButtonMap {
    PadButton pad;
    SDL_GameControllerButton sdl;
};
constexpr ButtonMap Buttons[] = {
    {PadButton::A, SDL_CONTROLLER_BUTTON_A},
    {PadButton::B, SDL_CONTROLLER_BUTTON_B},
    {PadButton::X, SDL_CONTROLLER_BUTTON_X},
    {PadButton::Y, SDL_CONTROLLER_BUTTON_Y},
    {PadButton::Back, SDL_CONTROLLER_BUTTON_BACK},
    {PadButton::Start, SDL_CONTROLLER_BUTTON_START},
    {PadButton::LeftStick, SDL_CONTROLLER_BUTTON_LEFTSTICK},
    {PadButton::RightStick, SDL_CONTROLLER_BUTTON_RIGHTSTICK},
    {PadButton::LeftShoulder, SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
    {PadButton::RightShoulder, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
    {PadButton::DPadUp, SDL_CONTROLLER_BUTTON_DPAD_UP},
    {PadButton::DPadDown, SDL_CONTROLLER_BUTTON_DPAD_DOWN},
    {PadButton::DPadLeft, SDL_CONTROLLER_BUTTON_DPAD_LEFT},
    {PadButton::DPadRight, SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
};

// Flips in int, where the lowest 16-bit value, -32768, can become 32768 without overflow.
float ReadAxis(SDL_GameController* c, SDL_GameControllerAxis axis, int deadZone, bool flip) {
    int raw = SDL_GameControllerGetAxis(c, axis);
    return ApplyDeadZone(flip ? -raw : raw, deadZone);
}
} // namespace

// The instance id stays with an opened pad, whereas a device index can shift as pads come and go.
struct GamePad::Device {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID instance = -1;
};

GamePad::GamePad() { OpenFirstConnected(); }

GamePad::~GamePad() { Close(); }

void GamePad::Open(int deviceIndex) {
    // A pad plugged in while another is open is left alone.
    if (m_device || !SDL_IsGameController(deviceIndex))
        return;
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller)
        return;
    m_device = std::make_unique<Device>();
    m_device->controller = controller;
    m_device->instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    // Passes on the rumble requested before this pad was there; while suspended, that waits for
    // Resume.
    if (!m_suspended)
        ApplyVibration(m_low, m_high);
}

void GamePad::OpenFirstConnected() {
    // Without the controller subsystem there is nothing to list, and the pad simply starts as not
    // connected.
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER))
        return;
    for (int i = 0, n = SDL_NumJoysticks(); i < n && !m_device; ++i)
        Open(i);
}

void GamePad::Close() {
    if (!m_device)
        return;
    SDL_GameControllerClose(m_device->controller);
    m_device.reset();
}

void GamePad::ProcessEvent(const PlatformEvent& event) {
    if (event.type == EventType::PadAdded) {
        // An added event carries a device index and a removed one an instance id, so only the
        // latter can be compared with the open pad.
        Open(event.device);
    } else if (event.type == EventType::PadRemoved) {
        if (m_device && m_device->instance == event.device) {
            Close();
            OpenFirstConnected(); // a second pad becomes player 0
        }
    }
}

bool GamePad::IsConnected() const {
    if (m_fed)
        return m_fedState.connected;
    return m_device && SDL_GameControllerGetAttached(m_device->controller);
}

GamePadState GamePad::GetState() const {
    // A fed state wins over everything below, including suspension and a missing device.
    if (m_fed)
        return m_fedState;
    GamePadState s;
    if (!IsConnected())
        return s;
    s.connected = true;
    if (m_suspended)
        return s; // neutral, as a pad reads while the game is in the background
    SDL_GameController* c = m_device->controller;
    for (const ButtonMap& b : Buttons)
        s.buttons.set(static_cast<size_t>(b.pad), SDL_GameControllerGetButton(c, b.sdl) != 0);
    // The controller layer's y axes point down; ours point up.
    s.leftX = ReadAxis(c, SDL_CONTROLLER_AXIS_LEFTX, LeftStickDeadZone, false);
    s.leftY = ReadAxis(c, SDL_CONTROLLER_AXIS_LEFTY, LeftStickDeadZone, true);
    s.rightX = ReadAxis(c, SDL_CONTROLLER_AXIS_RIGHTX, RightStickDeadZone, false);
    s.rightY = ReadAxis(c, SDL_CONTROLLER_AXIS_RIGHTY, RightStickDeadZone, true);
    s.leftTrigger = ReadAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT, TriggerDeadZone, false);
    s.rightTrigger = ReadAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, TriggerDeadZone, false);
    // Read from the scaled triggers, so these two lines must come after the axes.
    s.buttons.set(static_cast<size_t>(PadButton::LeftTrigger), s.leftTrigger > TriggerDownThreshold);
    s.buttons.set(static_cast<size_t>(PadButton::RightTrigger), s.rightTrigger > TriggerDownThreshold);
    return s;
}

void GamePad::ApplyVibration(float low, float high) const {
    if (!m_device)
        return;
    // Clamps before scaling, as a value past 1 would not fit 16 bits: 1.5 gives 65535, and 0.5
    // gives 32767 with the fraction cut.
    auto motor = [](float v) { return static_cast<Uint16>(std::clamp(v, 0.0f, 1.0f) * 0xFFFF); };
    // Pads without motors refuse; that is not worth a line.
    SDL_GameControllerRumble(m_device->controller, motor(low), motor(high), RumbleMs);
}
