#pragma once
// Turns the keyboard, the mouse and one gamepad into the few actions gameplay and
// menus read each frame (held, pressed, released, pointer), decides which device
// family is active and says so with message 19, and answers key queries by
// action code. Frame system 1, right after the message system.
//
//   Update            devices -> F11 -> gamepad branch (Start, Back, actions,
//                     device switch, menu auto-repeat or right-stick pointer)
//                     -> keyboard-and-mouse actions unless in gamepad mode
//   IsDown/IsDownOnce action codes 0-70 (table in Input.cpp)
//   ProcessEvent      the window procedure's feed into the devices
//   Frame/Feed        a frame's device state, recorded and replayed
#include "core/ISystem.h"
#include "core/Math.h"
#include "platform/PlatformEvent.h"
#include "platform/input/DeviceFrame.h"
#include <array>
#include <cstdint>
#include <memory>

// Bits of Input::held.
enum HeldAction : uint8_t {
    HeldAim = 1 << 0,         // left button (not captured by the UI) / left trigger
    HeldTransferAim = 1 << 1, // right button / right trigger
    HeldUp = 1 << 2,
    HeldDown = 1 << 3,
    HeldLeft = 1 << 4,
    HeldRight = 1 << 5,
    HeldInteract = 1 << 6,    // E / B
    HeldPointer = 1 << 7,     // left button / A or B pressed this frame
};

// Bits of Input::pressed: what started (or ended) this frame.
enum PressedAction : uint16_t {
    PressedJump = 1 << 0,
    PressedRecall = 1 << 1,
    PressedFire = 1 << 2,
    PressedTransfer = 1 << 3,
    PressedCancelAim = 1 << 4,
    PressedGrab = 1 << 5,
    PressedNavigatePrevious = 1 << 6, // gamepad only
    PressedNavigateNext = 1 << 7,
    PressedNavigateLeft = 1 << 8,
    PressedNavigateRight = 1 << 9,
    PressedConfirm = 1 << 10,
};

class Input : public ISystem {
public:
    static constexpr int ActionCodeCount = 71;
    static constexpr float RepeatInterval = 0.2f; // menu stick auto-repeat, seconds
    static constexpr float PointerSpeed = 32.0f;  // right-stick pointer, pixels a frame
    static constexpr float StickThreshold = 0.5f;

    Input();
    ~Input() override;
    std::string GetName() override { return name; }
    // New device objects (any earlier ones replaced), latches cleared.
    bool Init() override;
    void Update(float dt) override;

    // Action code 0-70: keys and mouse buttons now, d-pad and held bits as of the
    // last Update. Codes without a source answer false.
    bool IsDown(int code) const;
    // IsDown once per press: true on the first query while the code is down,
    // then false until it has been seen up.
    bool IsDownOnce(int code);
    // Action code 0-70 as this frame saw it: also true for a key or button that
    // went down and up again between two frames (a tap shorter than a frame).
    bool WasDownThisFrame(int code) const;
    // Keys and pad buttons by name, as of the last Update: pressed this frame
    // (edge), or down at some point of this frame.
    bool KeyPressed(Key key) const { return m_keyTracker.IsKeyPressed(key); }
    bool KeyHeld(Key key) const { return m_keys.IsKeyDown(key); }
    bool PadPressed(PadButton button) const { return m_padTracker.IsPressed(button); }
    // A key press or mouse move: back to keyboard-and-mouse mode.
    void KeyboardMouseUsed();
    // The pointer in world units through the view (first camera).
    Vec3 GetPointerWorld() const;
    // The mouse in the 1920 x 1080 reference view, centred, y up.
    Vec3 GetMouseReference() const;

    // Window events for the keyboard, mouse and gamepad.
    void ProcessEvent(const PlatformEvent& event);
    // What the devices gave the last Update and hold now: a replay records this.
    DeviceFrame Frame() const;
    // A replayed frame for the next Update: the devices take this state, and
    // the window procedure's key and pointer reactions (Escape pauses, the
    // keyboard-and-mouse mode) follow as if its events had come in.
    void Feed(const DeviceFrame& frame);
    void SuspendGamepad();
    void ResumeGamepad();
    GamePad* GetGamePad() const { return m_gamePad.get(); }

    std::string name;
    bool controllerEnabled = true; // gamepad input allowed ("Controller")
    bool gamepadMode = false;      // the gamepad is the active device
    uint8_t held = 0;              // HeldAction bits
    uint16_t pressed = 0;          // PressedAction bits
    bool released = false;         // confirm button released this frame
    bool repeatOpen = true;        // menu auto-repeat gate
    float repeatTimer = 0;         // seconds since the last menu step
    Vec2 pointer;                  // pixels from the client centre, y up
    int32_t uiCapture = 0;         // non-zero while the UI owns the left button
    bool pointerShown = true;      // the UI pointer sprite is wanted
    std::array<bool, ActionCodeCount> latches{}; // IsDownOnce's debounce, per code

private:
    void UpdateGamepad(float dt);
    void UpdateKeyboardMouse();
    void SetGamepadMode(bool on);
    void ClientSize(int& width, int& height) const;

    std::unique_ptr<Keyboard> m_keyboard;
    std::unique_ptr<Mouse> m_mouse;
    std::unique_ptr<GamePad> m_gamePad;
    KeyboardState m_keys;
    MouseState m_mouseState;
    GamePadState m_pad;
    KeyboardStateTracker m_keyTracker;
    MouseButtonStateTracker m_mouseTracker;
    GamePadButtonStateTracker m_padTracker;
};
