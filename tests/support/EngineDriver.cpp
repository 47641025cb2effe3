#include "support/EngineDriver.h"
#include "core/Engine.h"
#include "core/EngineSystem.h"
#include "ecs/World.h"
#include "platform/Window.h"
#include "render/Sprite.h"
#include "render/Text.h"

namespace {
bool g_pushing = false; // inside EngineDriver::Push: the event is the test's own

// A windowed test shares its display with other tests' windows: the focus they
// take would pause the game mid-test, and the server's own pointer and key
// events (a window appearing under the pointer) would move the test's pointer.
// Only what the test pushes reaches the game; pads are virtual and stay.
int KeepTestsOwnInput(void*, SDL_Event* event) {
    switch (event->type) {
    case SDL_WINDOWEVENT: return event->window.event != SDL_WINDOWEVENT_FOCUS_LOST;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL: return g_pushing;
    default: return 1;
    }
}
} // namespace

EngineDriver::EngineDriver(DriverOptions options) : SteppedGame(std::move(options)) {
    if (!this->options().headless && this->options().holdFocus)
        SDL_SetEventFilter(KeepTestsOwnInput, nullptr);
}

EngineDriver::~EngineDriver() {
    DetachGamepad();
    End();
    SDL_SetEventFilter(nullptr, nullptr);
}

void EngineDriver::BeforeFrame() {
    if (options().headless || !options().holdFocus)
        return;
    // The window may never have had the focus: it is given once a frame.
    SDL_Event focus;
    SDL_zero(focus);
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    Push(focus);
}

void EngineDriver::Push(SDL_Event& event) {
    g_pushing = true;
    SDL_PushEvent(&event);
    g_pushing = false;
}

static SDL_Window* NativeWindow() {
    Engine& engine = GetEngine();
    Window* w = engine.window ? engine.window->GetWindow() : nullptr;
    return w ? static_cast<SDL_Window*>(w->NativeHandle()) : nullptr;
}

static void KeyEvent(SDL_Event& e, Uint32 type, SDL_Keycode key) {
    SDL_zero(e);
    e.type = type;
    e.key.windowID = NativeWindow() ? SDL_GetWindowID(NativeWindow()) : 0;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
}

void EngineDriver::PressKey(SDL_Keycode key) {
    SDL_Event e;
    KeyEvent(e, SDL_KEYDOWN, key);
    Push(e);
}

void EngineDriver::ReleaseKey(SDL_Keycode key) {
    SDL_Event e;
    KeyEvent(e, SDL_KEYUP, key);
    Push(e);
}

void EngineDriver::TapKey(SDL_Keycode key) {
    PressKey(key);
    Step();
    ReleaseKey(key);
}

void EngineDriver::MoveMouse(int x, int y) {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    m_mouseX = x;
    m_mouseY = y;
    Push(e);
}

void EngineDriver::MouseButton(int button, bool down) {
    SDL_Event e;
    SDL_zero(e);
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = static_cast<Uint8>(button);
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    // A click happens where the pointer is, as the platform reports it.
    e.button.x = m_mouseX;
    e.button.y = m_mouseY;
    Push(e);
}

void EngineDriver::CloseWindow() {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    e.window.windowID = NativeWindow() ? SDL_GetWindowID(NativeWindow()) : 0;
    Push(e);
}

bool EngineDriver::AttachGamepad() {
    if (m_pad)
        return true;
    m_padIndex = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                           SDL_CONTROLLER_BUTTON_MAX, 0);
    if (m_padIndex < 0)
        return false;
    m_pad = SDL_JoystickOpen(m_padIndex);
    return m_pad != nullptr;
}

void EngineDriver::DetachGamepad() {
    if (!m_pad)
        return;
    SDL_JoystickClose(m_pad);
    SDL_JoystickDetachVirtual(m_padIndex);
    m_pad = nullptr;
    m_padIndex = -1;
}

void EngineDriver::PadButton(SDL_GameControllerButton button, bool down) {
    if (m_pad)
        SDL_JoystickSetVirtualButton(m_pad, button, down ? SDL_PRESSED : SDL_RELEASED);
}

void EngineDriver::PadAxis(SDL_GameControllerAxis axis, int16_t value) {
    if (m_pad)
        SDL_JoystickSetVirtualAxis(m_pad, axis, value);
}

EngineDriver::Image EngineDriver::RoomScreenshot() {
    World& world = *GetEngine().world;
    for (Sprite& s : world.Manager<SpriteManager>(0, CUISprite)->Sprites())
        s.active = false;
    for (Text& t : world.Manager<ComponentManager<Text>>(0, CText)->components)
        t.active = false;
    return Screenshot();
}
