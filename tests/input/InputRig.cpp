/*
 * Runs one engine for the whole test program and gives each test a new input system inside it.
 * SetUp starts the engine on first use, points engine.input at the test's own Input and clears the
 * shared message log; TearDown puts the engine's state back. In between, key, mouse and pad calls
 * queue events or set raw pad values, and Frame carries them through the window and the input
 * system. The messages it delivers last fill the log that DeviceMessages returns.
 */
#include "InputRig.h"
#include "core/CameraList.h"
#include "core/Engine.h"
#include "core/EngineSystem.h"
#include "core/SceneManager.h"
#include "scenes/GameComposition.h"
#include "ecs/Message.h"
#include "ecs/MessageSystem.h"
#include "platform/Window.h"
#include <cstdlib>
#include <filesystem>

namespace {
class MessageLog : public Listener {
public:
    void Receive(const Message& m) override {
        if (m.id == MsgInputDevice)
            deviceEntities.push_back(m.entity);
    }
    std::vector<uint32_t> deviceEntities;
};

// A function static lives until the program ends, as it must: the engine is given its address and
// the listener is not removed. All tests share it, which is why SetUp clears it.
MessageLog& Log() {
    static MessageLog log;
    return log;
}

int RumbleCallback(void* userdata, Uint16 low, Uint16 high) {
    auto* pad = static_cast<VirtualPad*>(userdata);
    pad->rumbleLow = low;
    pad->rumbleHigh = high;
    pad->rumbleCalls++;
    return 0;
}

// The engine starts once per test program: no display, no GPU, and a home
// folder of its own so that no player's settings leak in.
void StartEngineOnce() {
    static bool started = false;
    if (started)
        return;
    started = true;
    std::filesystem::path home = std::filesystem::temp_directory_path() / "varnhold-input-test";
    std::filesystem::create_directories(home);
    // The environment has to be set before Init, because SDL picks its video driver from it when
    // video starts.
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    Engine& engine = GetEngine();
    engine.config.nullGraphics = true;
    engine.SetGame(MakeGame());
    engine.Init();
    engine.messageSystem->AddListener(&Log());
}

void Drain() {
    Engine& engine = GetEngine();
    PlatformEvent event;
    while (engine.window->GetWindow()->PollEvent(event))
        engine.window->HandleEvent(event);
}
} // namespace

VirtualPad::VirtualPad() {
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // Sizes taken from the controller enums let Button and Axis pass an enum value straight
    // through as the raw index.
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Virtual Pad";
    // SDL hands this pointer back to RumbleCallback, so the pad must stay at the same address
    // while it is attached.
    desc.userdata = this;
    desc.Rumble = RumbleCallback;
    int index = SDL_JoystickAttachVirtualEx(&desc);
    EXPECT_GE(index, 0) << SDL_GetError();
    m_joystick = SDL_JoystickOpen(index);
    EXPECT_NE(m_joystick, nullptr) << SDL_GetError();
    m_instance = SDL_JoystickInstanceID(m_joystick);
    // A virtual axis starts at 0, which for a trigger is half pulled, so both are moved to rest
    // before a test reads them.
    Trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);
    Trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
}

VirtualPad::~VirtualPad() { Unplug(); }

void VirtualPad::Button(SDL_GameControllerButton button, bool down) {
    SDL_JoystickSetVirtualButton(m_joystick, button, down ? 1 : 0);
}

void VirtualPad::Axis(SDL_GameControllerAxis axis, int16_t value) {
    SDL_JoystickSetVirtualAxis(m_joystick, axis, value);
}

// 0 gives -32768, 0.5 gives 0 and 1 gives 32767. Keep amount within 0 to 1, as values beyond that
// leave the int16_t range.
void VirtualPad::Trigger(SDL_GameControllerAxis axis, float amount) {
    // A virtual trigger spans the whole axis range; its rest is the bottom.
    Axis(axis, static_cast<int16_t>(-32768 + amount * 65535.0f));
}

void VirtualPad::Unplug() {
    if (!m_joystick)
        return;
    SDL_JoystickClose(m_joystick);
    m_joystick = nullptr;
    // Detaching takes a device index, which can shift as pads come and go, so it is looked up
    // through the instance id, which stays the same.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == m_instance) {
            SDL_JoystickDetachVirtual(i);
            break;
        }
}

void InputTest::SetUp() {
    StartEngineOnce();
    Engine& engine = GetEngine();
    Drain();
    m_engineInput = engineInput = engine.input;
    m_flags = engine.stateFlags;
    m_scene = engine.sceneManager->sceneIndex;
    m_input = std::make_unique<Input>();
    engine.input = input = m_input.get();
    Log().deviceEntities.clear();
    mouseX = mouseY = 0;
}

void InputTest::TearDown() {
    Engine& engine = GetEngine();
    Drain();
    if (engine.window->fullscreen)
        engine.window->ToggleFullscreen();
    // The engine gets its own Input back before the test's one is destroyed, so engine.input is
    // not left dangling.
    engine.input = m_engineInput;
    m_input.reset();
    engine.stateFlags = m_flags;
    engine.sceneManager->sceneIndex = m_scene;
    engine.systemMask = 0xFFFFFFFF;
    engine.cameras->cameras.clear();
    engine.cameras->count = 0;
}

void InputTest::Frame(float dt) {
    Engine& engine = GetEngine();
    Drain();
    input->Update(dt);
    engine.messageSystem->Update(dt);
}

void InputTest::Key(SDL_Keycode key, bool down, SDL_Scancode scancode) {
    SDL_Event e;
    SDL_zero(e);
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = scancode != SDL_SCANCODE_UNKNOWN ? scancode : SDL_GetScancodeFromKey(key);
    SDL_PushEvent(&e);
}

void InputTest::MouseButton(int button, bool down) {
    SDL_Event e;
    SDL_zero(e);
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = static_cast<Uint8>(button);
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = mouseX;
    e.button.y = mouseY;
    SDL_PushEvent(&e);
}

void InputTest::MouseMove(int x, int y) {
    mouseX = x;
    mouseY = y;
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
}

std::vector<uint32_t> InputTest::DeviceMessages() const { return Log().deviceEntities; }

void InputTest::ClientSize(int& w, int& h) const {
    GetEngine().window->GetWindow()->GetClientSize(w, h);
}
