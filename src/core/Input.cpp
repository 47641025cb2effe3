/*
 * Two stages feed this code: the window procedure, or a replay through Feed, fills the three
 * device objects, and Update then takes one state from each and turns it into the held, pressed
 * and released bits and the pointer. The gamepad and the keyboard-and-mouse branches write the
 * same fields, and gamepadMode decides whose values last. Code queries go through a fixed table
 * that names the source of each action code, either a device or a held bit. Sizes from ClientSize
 * tie pointer pixels to world units and to the 1920 x 1080 view. Devices must be fed before
 * Update, since edges come from comparing one Update's state with the next.
 */
#include "core/Input.h"
#include "core/CameraList.h"
#include "core/Engine.h"
#include "core/EngineSystem.h"
#include "core/Game.h"
#include "core/Scene.h"
#include "ecs/Message.h"
#include "ecs/MessageSystem.h"
#include "platform/Window.h"
#include <algorithm>

namespace {
// Requests of the game above the engine (the UI, sounds).
void SetUIPointerActive(bool active) {
    if (Game* game = GetEngine().game())
        game->SetUIPointerActive(active);
}
// With no game there are no panels, so the stack counts as empty.
bool UIPanelStackEmpty() {
    Game* game = GetEngine().game();
    return !game || game->UIPanelStackEmpty();
}
void PlaySound(const char* name) {
    if (Game* game = GetEngine().game())
        game->PlaySound(name);
}
// The "uiResetLevel.png" confirmation: yes restarts the level, no resumes.
void ShowResetLevelConfirmation() {
    if (Game* game = GetEngine().game())
        game->ShowResetLevelConfirmation();
}

// Where an action code reads from.
enum class Source : uint8_t { None, Key, EitherKey, Mouse, Pad, Held };
// The meaning of a and b depends on the source, and b is used by EitherKey alone. Both are single
// bytes, so a key or button whose value passes 255 would be cut short here.
struct ActionSource {
    Source source = Source::None;
    uint8_t a = 0, b = 0; // key(s), mouse button, pad button or held bit
};

constexpr ActionSource FromKey(Key k) { return {Source::Key, static_cast<uint8_t>(k), 0}; }
constexpr ActionSource FromKeys(Key k1, Key k2) {
    return {Source::EitherKey, static_cast<uint8_t>(k1), static_cast<uint8_t>(k2)};
}
constexpr ActionSource FromMouse(MouseButton m) { return {Source::Mouse, static_cast<uint8_t>(m), 0}; }
constexpr ActionSource FromPad(PadButton p) { return {Source::Pad, static_cast<uint8_t>(p), 0}; }
constexpr ActionSource FromHeld(uint8_t heldBit) { return {Source::Held, heldBit, 0}; }

// The 71 action codes. Letters and digits follow their labels: code k (1-26) is
// the letter A + k - 1, codes 30-38 the digits 1-9 and 39 the digit 0.
constexpr std::array<ActionSource, Input::ActionCodeCount> MakeActionTable() {
    // Every entry starts as None. Codes 50-55, 57, 58, 60, 62-64 and 70 are not assigned below, so
    // they answer false.
    std::array<ActionSource, Input::ActionCodeCount> t{};
    t[0] = FromKey(Key::Escape);
    for (int k = 1; k <= 26; ++k)
        t[k] = FromKey(static_cast<Key>(static_cast<int>(Key::A) + k - 1));
    t[27] = FromKey(Key::Space);
    t[28] = FromKey(Key::LeftShift);
    t[29] = FromKey(Key::RightShift);
    // d = 1 fills code 30 and d = 9 fills code 38. The digit 0 needs its own line, because 29 + 0
    // is the right shift's code.
    for (int d = 1; d <= 9; ++d)
        t[29 + d] = FromKey(static_cast<Key>(static_cast<int>(Key::Digit0) + d));
    t[39] = FromKey(Key::Digit0);
    t[40] = FromKey(Key::F9);
    t[41] = FromKey(Key::F10);
    t[42] = FromKey(Key::F11);
    t[43] = FromMouse(MouseButton::Left);
    t[44] = FromMouse(MouseButton::Right);
    t[45] = FromKeys(Key::LeftCtrl, Key::RightCtrl);
    t[46] = FromKeys(Key::LeftAlt, Key::RightAlt);
    t[47] = FromKey(Key::Delete);
    t[48] = FromPad(PadButton::DPadLeft);
    t[49] = FromPad(PadButton::DPadRight);
    t[56] = FromHeld(HeldPointer);
    t[59] = FromHeld(HeldAim);
    t[61] = FromHeld(HeldTransferAim);
    t[65] = FromHeld(HeldLeft);
    t[66] = FromHeld(HeldRight);
    t[67] = FromHeld(HeldUp);
    t[68] = FromHeld(HeldDown);
    t[69] = FromHeld(HeldInteract);
    return t;
}
// Built at compile time, so an index past the last code in MakeActionTable stops the build instead
// of writing out of bounds.
constexpr std::array<ActionSource, Input::ActionCodeCount> ActionTable = MakeActionTable();

// The four menu steps, tested together to close the auto-repeat gate.
constexpr uint16_t NavigateBits =
    PressedNavigatePrevious | PressedNavigateNext | PressedNavigateLeft | PressedNavigateRight;
} // namespace

// The devices exist from construction on, so an event or query that arrives before the engine's
// own Init call finds them. Init therefore runs twice and has to cope with devices already in
// place.
Input::Input() { Init(); }
Input::~Input() = default;

bool Input::Init() {
    // The old pad closes before the new one opens the same device.
    m_gamePad.reset();
    m_keyboard = std::make_unique<Keyboard>();
    m_mouse = std::make_unique<Mouse>();
    // make_unique finishes before the assignment frees the old object, so without the reset above
    // two pads would exist for a moment.
    m_gamePad = std::make_unique<GamePad>();
    latches.fill(false);
    // A saved "Controller": false must hold from the first frame, not only after
    // the options are applied.
    if (Game* game = GetEngine().game())
        controllerEnabled = game->ControllerSetting();
    return true;
}

void Input::ProcessEvent(const PlatformEvent& event) {
    m_keyboard->ProcessEvent(event);
    m_mouse->ProcessEvent(event);
    m_gamePad->ProcessEvent(event);
}

void Input::SuspendGamepad() { m_gamePad->Suspend(); }
void Input::ResumeGamepad() { m_gamePad->Resume(); }

// Actions for a frame are rebuilt from nothing here, so a pressed bit lasts until the next Update.
// The pad branch runs first and may switch the mode, which then decides whether the keyboard and
// mouse overwrite its result.
void Input::Update(float dt) {
    Engine& engine = GetEngine();
    m_keys = m_keyboard->TakeFrameState();
    m_mouseState = m_mouse->TakeFrameState();
    m_pad = m_gamePad->GetState();
    // Keys are not tracked during a sequence: no key starts or ends there, and a
    // press from before it does not repeat on every frame of it.
    if (engine.stateFlags & SequenceActive)
        m_keyTracker.ClearEdges();
    else
        m_keyTracker.Update(m_keys);
    // Unlike the keys, the mouse is tracked during a sequence too, so clicks still give edges
    // there.
    m_mouseTracker.Update(m_mouseState);

    // Tested before the device branches, so the key works in gamepad mode too.
    if (m_keyTracker.IsKeyPressed(Key::F11) && engine.window)
        engine.window->ToggleFullscreen();

    if (m_pad.connected && controllerEnabled) {
        UpdateGamepad(dt);
    } else {
        // The pad was unplugged or disabled while active. Leaving the mode here lets the keyboard
        // and mouse fill the actions in this same frame.
        if (gamepadMode)
            SetGamepadMode(false);
        m_padTracker.Reset();
        // With the gate shut, a stick already pushed when the pad comes back does not step a menu
        // on its first frame.
        repeatOpen = false;
    }
    // In gamepad mode the bits from UpdateGamepad stand. With an idle pad outside that mode,
    // UpdateKeyboardMouse replaces them.
    if (gamepadMode)
        return;
    UpdateKeyboardMouse();
}

void Input::UpdateGamepad(float dt) {
    Engine& engine = GetEngine();
    m_padTracker.Update(m_pad);
    auto down = [&](PadButton b) { return m_pad.IsDown(b); };
    auto pressedNow = [&](PadButton b) { return m_padTracker.IsPressed(b); };
    auto releasedNow = [&](PadButton b) { return m_padTracker.IsReleased(b); };

    if (pressedNow(PadButton::Start))
        engine.SetPaused(!(engine.stateFlags & Paused), true);
    // Back is ignored while a panel is open, so the confirmation does not stack on top of another
    // one.
    if (pressedNow(PadButton::Back) && UIPanelStackEmpty()) {
        PlaySound("uiPress");
        // Only a game that could be paused has a level to reset.
        if (engine.SetPaused(true, false))
            ShowResetLevelConfirmation();
    }

    const GamePadState& s = m_pad;
    // This is the press edge of A or B, so holding the button sets HeldPointer for one frame only,
    // whereas a held left mouse button keeps it set.
    bool confirm = pressedNow(PadButton::A) || pressedNow(PadButton::B);
    uint8_t h = 0;
    // Triggers and sticks count as held strictly beyond half way: 0.5 exactly is still up, 0.51 is
    // down.
    if (s.leftTrigger > StickThreshold) h |= HeldAim;
    if (s.rightTrigger > StickThreshold) h |= HeldTransferAim;
    if (s.leftY > StickThreshold) h |= HeldUp;
    if (s.leftY < -StickThreshold) h |= HeldDown;
    if (s.leftX < -StickThreshold) h |= HeldLeft;
    if (s.leftX > StickThreshold) h |= HeldRight;
    if (down(PadButton::B)) h |= HeldInteract;
    if (confirm) h |= HeldPointer;

    // Either stick steps through a menu while the repeat gate is open.
    auto stick = [&](float left, float right, bool positive) {
        // Positive means up or right. The gate limits the sticks alone; the d-pad steps on each
        // press, whatever the gate's state.
        return repeatOpen && (positive ? (left > StickThreshold || right > StickThreshold)
                                       : (left < -StickThreshold || right < -StickThreshold));
    };
    uint16_t p = 0;
    if (confirm) p |= PressedJump | PressedConfirm;
    // The triggers split what the left mouse button does alone: the left one recalls on press and
    // cancels the aim on release, the right one fires on press and transfers on release.
    if (pressedNow(PadButton::LeftTrigger)) p |= PressedRecall;
    if (pressedNow(PadButton::RightTrigger)) p |= PressedFire;
    if (releasedNow(PadButton::RightTrigger)) p |= PressedTransfer;
    if (releasedNow(PadButton::LeftTrigger)) p |= PressedCancelAim;
    if (pressedNow(PadButton::X)) p |= PressedGrab;
    if (pressedNow(PadButton::DPadUp) || stick(s.leftY, s.rightY, true)) p |= PressedNavigatePrevious;
    if (pressedNow(PadButton::DPadDown) || stick(s.leftY, s.rightY, false)) p |= PressedNavigateNext;
    if (pressedNow(PadButton::DPadLeft) || stick(s.leftX, s.rightX, false)) p |= PressedNavigateLeft;
    if (pressedNow(PadButton::DPadRight) || stick(s.leftX, s.rightX, true)) p |= PressedNavigateRight;

    held = h;
    pressed = p;
    released = releasedNow(PadButton::A) || releasedNow(PadButton::B);
    // Any action makes the pad the active device. Switching before Update tests the mode keeps
    // this frame's bits, so the press that wakes the pad also counts.
    if (!gamepadMode && (held || pressed || released))
        SetGamepadMode(true);

    bool inMenu = (engine.stateFlags & Paused) || engine.GetCurrentSceneIndex() == SceneIndexMain;
    if (inMenu) {
        // A held stick steps at once, then again each time the gate reopens.
        if (pressed & NavigateBits) {
            // Any menu step, the d-pad's included, shuts the gate and restarts the wait.
            repeatOpen = false;
            // The wait starts at dt, not 0, so this frame counts towards it. At dt = 0.06 the
            // timer reads 0.06, 0.12, 0.18, then 0.24, which passes 0.2 and opens the gate; the
            // stick steps again on the fifth frame.
            repeatTimer = dt;
        } else if (!repeatOpen) {
            repeatTimer += dt;
        }
        // The gate opens after this frame's bits were built, so a held stick is seen in the next
        // Update. A frame longer than 0.2 s reopens it at once, giving a step every frame.
        if (repeatTimer > RepeatInterval) {
            repeatTimer = 0;
            repeatOpen = true;
        }
    } else {
        // The right stick drives the pointer by a fixed step a frame.
        int w = 0, hgt = 0;
        ClientSize(w, hgt);
        float halfW = w / 2.0f, halfH = hgt / 2.0f;
        // The clamp keeps the pointer inside the client area. In a 1280-pixel window a pointer at
        // 630 with rightX at 1 would reach 662 and stops at 640.
        pointer.x = std::clamp(pointer.x + s.rightX * PointerSpeed, -halfW, halfW);
        pointer.y = std::clamp(pointer.y + s.rightY * PointerSpeed, -halfH, halfH);
    }
}

void Input::UpdateKeyboardMouse() {
    int w = 0, h = 0;
    ClientSize(w, h);
    const MouseState& m = m_mouseState;
    // Moves the origin from the top left corner to the centre and turns y upwards. In a 1280 x 720
    // window the mouse at (0, 0) becomes (-640, 360).
    pointer = {static_cast<float>(m.x - w / 2), static_cast<float>(h / 2 - m.y)};

    bool left = m.IsDown(MouseButton::Left);
    bool leftPressed = m_mouseTracker.IsPressed(MouseButton::Left);
    bool leftReleased = m_mouseTracker.IsReleased(MouseButton::Left);
    bool free = uiCapture == 0; // a click the UI took is not a shot
    auto key = [&](Key k) { return m_keys.IsKeyDown(k); };
    auto keyPressed = [&](Key k) { return m_keyTracker.IsKeyPressed(k); };

    uint8_t hb = 0;
    // Aiming respects the UI's capture, while HeldPointer below does not, so the UI still sees its
    // own click held.
    if (left && free) hb |= HeldAim;
    if (m.IsDown(MouseButton::Right)) hb |= HeldTransferAim;
    if (key(Key::W)) hb |= HeldUp;
    if (key(Key::S)) hb |= HeldDown;
    if (key(Key::A)) hb |= HeldLeft;
    if (key(Key::D)) hb |= HeldRight;
    if (key(Key::E)) hb |= HeldInteract;
    if (left) hb |= HeldPointer;

    uint16_t p = 0;
    if (keyPressed(Key::W) || keyPressed(Key::Space)) p |= PressedJump;
    // The left button recalls on press and fires on release, both only when the UI has not taken
    // the click. The release cancels the aim and the press confirms in either case.
    if (leftPressed && free) p |= PressedRecall;
    if (leftReleased && free) p |= PressedFire;
    if (m_mouseTracker.IsReleased(MouseButton::Right)) p |= PressedTransfer;
    if (leftReleased) p |= PressedCancelAim;
    if (keyPressed(Key::E)) p |= PressedGrab;
    if (leftPressed) p |= PressedConfirm;

    held = hb;
    pressed = p;
    released = leftReleased;
    // The capture ends with the release, but free was read before this, so the release that closes
    // a UI click does not fire.
    if (uiCapture != 0 && leftReleased)
        uiCapture = 0;
}

// Callers test gamepadMode first, so the UI call and the message go out only on a real change. The
// message carries 1 for the gamepad and 0 for keyboard and mouse.
void Input::SetGamepadMode(bool on) {
    gamepadMode = on;
    pointerShown = !on;
    SetUIPointerActive(!on);
    if (MessageSystem* messages = GetEngine().messageSystem)
        messages->Post(Message(MsgInputDevice, on ? 1u : 0u));
}

DeviceFrame Input::Frame() const {
    DeviceFrame frame;
    frame.keys = m_keyboard->GetState();
    // Keys the last Update saw down that are up by now. Without them a tap shorter than a frame
    // would vanish from a recording; clickedButtons does the same for the mouse.
    frame.tappedKeys = m_keys.down & ~frame.keys.down;
    frame.mouse = m_mouse->GetState();
    frame.clickedButtons = m_mouseState.buttons & ~frame.mouse.buttons;
    frame.pad = m_pad;
    return frame;
}

void Input::Feed(const DeviceFrame& frame) {
    // What the window procedure does on a key press and on a pointer move.
    KeyboardState was = m_keyboard->GetState();
    MouseState mouseWas = m_mouse->GetState();
    // Only new presses: a key that was already down is masked out, while a tapped key counts
    // although it is up in frame.keys. The old states must be read before the devices are fed, or
    // nothing would differ.
    std::bitset<KeyCount> pressed = (frame.keys.down | frame.tappedKeys) & ~was.down;
    if (pressed.test(static_cast<size_t>(Key::Escape))) {
        Engine& engine = GetEngine();
        engine.SetPaused(!(engine.stateFlags & Paused), true);
    }
    // Mouse buttons alone do not leave gamepad mode; a key press or a pointer move does.
    if (pressed.any() || frame.mouse.x != mouseWas.x || frame.mouse.y != mouseWas.y)
        KeyboardMouseUsed();
    m_keyboard->Feed(frame.keys, frame.tappedKeys);
    m_mouse->Feed(frame.mouse, frame.clickedButtons);
    m_gamePad->Feed(frame.pad);
}

void Input::KeyboardMouseUsed() {
    // Runs on every key press and mouse move, so the test stops a message being posted for each
    // one.
    if (gamepadMode)
        SetGamepadMode(false);
}

bool Input::IsDown(int code) const {
    if (code < 0 || code >= ActionCodeCount)
        return false;
    const ActionSource& s = ActionTable[code];
    switch (s.source) {
    case Source::Key: return m_keyboard->GetState().IsKeyDown(static_cast<Key>(s.a));
    case Source::EitherKey: {
        KeyboardState k = m_keyboard->GetState();
        return k.IsKeyDown(static_cast<Key>(s.a)) || k.IsKeyDown(static_cast<Key>(s.b));
    }
    case Source::Mouse: return m_mouse->GetState().IsDown(static_cast<MouseButton>(s.a));
    case Source::Pad: return m_gamePad->GetState().IsDown(static_cast<PadButton>(s.a));
    // Held codes go through the active device's bits, so code 65 answers for the A key or the left
    // stick, whichever filled held.
    case Source::Held: return (held & s.a) != 0;
    case Source::None: break;
    }
    return false;
}

bool Input::WasDownThisFrame(int code) const {
    if (code < 0 || code >= ActionCodeCount)
        return false;
    const ActionSource& s = ActionTable[code];
    switch (s.source) {
    case Source::Key: return m_keys.IsKeyDown(static_cast<Key>(s.a));
    case Source::EitherKey: return m_keys.IsKeyDown(static_cast<Key>(s.a)) || m_keys.IsKeyDown(static_cast<Key>(s.b));
    case Source::Mouse: return m_mouseState.IsDown(static_cast<MouseButton>(s.a));
    // Held bits already belong to this frame, as Update built them, so IsDown's answer serves for
    // them, for the pad and for codes without a source.
    default: return IsDown(code);
    }
}

bool Input::IsDownOnce(int code) {
    if (code < 0 || code >= ActionCodeCount)
        return false;
    if (!IsDown(code)) {
        latches[code] = false; // re-armed once the key is seen up
        return false;
    }
    // One latch serves every caller of a code: the first query takes the press, and a second
    // caller in the same frame gets false.
    if (latches[code])
        return false;
    latches[code] = true;
    return true;
}

// Tries the window's client area, then the engine's stored size, then 1920 x 1080. The results are
// above zero in every case, which the callers rely on when they divide by them.
void Input::ClientSize(int& width, int& height) const {
    width = height = 0;
    EngineSystem* system = GetEngine().window;
    if (Window* w = system ? system->GetWindow() : nullptr)
        w->GetClientSize(width, height);
    if ((width <= 0 || height <= 0) && system) {
        width = static_cast<int>(system->width);
        height = static_cast<int>(system->height);
    }
    if (width <= 0 || height <= 0) {
        width = 1920;
        height = 1080;
    }
}

Vec3 Input::GetPointerWorld() const {
    // The mapping is cheap, so it is worked out on every call: caching it on the
    // camera's dirty flag would take that flag from the view matrix, and a resize
    // would leave the cache stale.
    int w = 0, h = 0;
    ClientSize(w, h);
    CameraList* cameras = GetEngine().cameras;
    const Camera* view = cameras ? cameras->View() : nullptr;
    // A zoom of zero would divide by zero below, so it counts as 1, as does a missing camera.
    float zoom = view && view->zoom != 0 ? view->zoom : 1.0f;
    Vec3 offset = view ? view->position : Vec3{};
    // In a 1280-pixel window at zoom 1 a pixel is 1.5 units, so a pointer at 640 lies 960 units
    // right of the camera. At zoom 2 it lies 480 units away.
    float scaleX = 1920.0f / static_cast<float>(w) / zoom;
    float scaleY = 1080.0f / static_cast<float>(h) / zoom;
    return {offset.x + pointer.x * scaleX, offset.y + pointer.y * scaleY, 0.0f};
}

// Reads the mouse itself, not pointer, so the stick does not move it, and camera position and zoom
// play no part. In a 1280 x 720 window the mouse at (960, 180) gives (480, 270).
Vec3 Input::GetMouseReference() const {
    int w = 0, h = 0;
    ClientSize(w, h);
    MouseState m = m_mouse->GetState();
    return {static_cast<float>(m.x - w / 2) * 1920.0f / static_cast<float>(w),
            static_cast<float>(h / 2 - m.y) * 1080.0f / static_cast<float>(h), 0.0f};
}
