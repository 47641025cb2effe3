#include "support/EngineDriver.h"
#include "core/Engine.h"
#include "core/EngineSystem.h"
#include "platform/GraphicsDevice.h"
#include "platform/Window.h"
#include "render/Graphics.h"
#include "scenes/GameComposition.h"
#include <stb_image_write.h>
#include "settings/SettingsLoader.h"
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

std::string MakeTempFolder(const std::string& tag) {
    auto path = std::filesystem::temp_directory_path() /
                ("varnhold-" + tag + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path.string() + "/";
}

EngineDriver::EngineDriver(DriverOptions options) : m_options(std::move(options)) {
    if (m_options.headless)
        setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("ALSOFT_DRIVERS", "null", 0);
    if (m_options.userFolder.empty())
        m_options.userFolder = MakeTempFolder("user");
    // The settings file the game reads and writes lives in the test's own folder.
    setenv("HOME", m_options.userFolder.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (m_options.userFolder + ".config").c_str(), 1);

    Engine& engine = GetEngine();
    engine.config.nullGraphics = m_options.headless;
    engine.config.clock = &clock;
    engine.SetGame(MakeGame());
    engine.Init();
    if (engine.window && engine.window->GetWindow())
        engine.window->GetWindow()->SetClientSize(m_options.width, m_options.height);
    if (engine.graphics)
        engine.graphics->Resize(m_options.width, m_options.height);
}

EngineDriver::~EngineDriver() {
    DetachGamepad();
    Engine& engine = GetEngine();
    engine.Shutdown();
    // Shutdown deleted the systems and their window; a test process may start
    // the engine again, so the registry starts empty.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    engine = Engine();
}

bool EngineDriver::Step(int frames) {
    for (int i = 0; i < frames && m_running; ++i) {
        if (!m_options.headless && m_options.holdFocus) {
            // What the server sent so far (another window taking the focus)
            // queues first; the focus event then comes after it.
            SDL_PumpEvents();
            SDL_Event focus;
            SDL_zero(focus);
            focus.type = SDL_WINDOWEVENT;
            focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
            Push(focus);
        }
        clock.Advance(m_options.frameTime);
        m_running = GetEngine().RunFrame();
    }
    return m_running;
}

bool EngineDriver::StepUntil(const std::function<bool()>& done, double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && m_running && std::chrono::steady_clock::now() < deadline)
        Step();
    return done();
}

void EngineDriver::Push(SDL_Event& event) { SDL_PushEvent(&event); }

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
    e.motion.x = m_mouseX = x;
    e.motion.y = m_mouseY = y;
    Push(e);
}

void EngineDriver::MouseButton(int button, bool down) {
    SDL_Event e;
    SDL_zero(e);
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = static_cast<Uint8>(button);
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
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

EngineDriver::Image EngineDriver::Screenshot() {
    Image image;
    Engine& engine = GetEngine();
    if (!engine.graphics || !engine.graphics->Device() || m_options.headless) {
        Step();
        return image;
    }
    engine.window->GetWindow()->GetClientSize(image.width, image.height);
    image.rgba.resize(size_t(image.width) * image.height * 4);
    engine.config.beforePresent = [&] {
        if (!engine.graphics->Device()->ReadBackBuffer(0, 0, image.width, image.height, image.rgba.data()))
            image = Image();
    };
    Step();
    engine.config.beforePresent = nullptr;
    return image;
}

bool EngineDriver::Image::SavePng(const std::string& path) const {
    return width > 0 && stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}
