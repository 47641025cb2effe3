#include "core/EngineSystem.h"
#include "core/Engine.h"
#include "core/Game.h"
#include "core/Input.h"
#include "core/Scene.h"
#include "ecs/Message.h"
#include "platform/Window.h"
#include <cstdio>

namespace {
// Steps into input, and requests of the game above the engine (sounds, the UI).
void TellInputKeyboardMouseInUse() {
    if (Input* input = GetEngine().input)
        input->KeyboardMouseUsed();
}
void PassToInput(const PlatformEvent& event) {
    if (Input* input = GetEngine().input)
        input->ProcessEvent(event);
}
void SuspendGamepad(bool suspend) {
    Input* input = GetEngine().input;
    if (!input)
        return;
    if (suspend)
        input->SuspendGamepad();
    else
        input->ResumeGamepad();
}
void PlaySound(const char* name) {
    if (Game* game = GetEngine().game())
        game->PlaySound(name);
}
bool UISequencePanelOpen() {
    Game* game = GetEngine().game();
    return game && game->UISequencePanelOpen();
}
void ClearUISequencePanel() {
    if (Game* game = GetEngine().game())
        game->ClearUISequencePanel();
}
void ShowQuitConfirmation() {
    if (Game* game = GetEngine().game())
        game->ShowQuitConfirmation();
}
void PassToOverlay(const PlatformEvent& event) {
    if (Game* game = GetEngine().game())
        game->OverlayEvent(event);
}
// The input events: into the devices, with the window's own reactions to a
// key press (Escape toggles pause) and to any key or pointer move (the
// keyboard-and-mouse mode). False for every other event.
bool RouteInputEvent(const PlatformEvent& event) {
    Engine& engine = GetEngine();
    switch (event.type) {
    case EventType::MouseMove:
        PassToInput(event);
        TellInputKeyboardMouseInUse();
        return true;
    case EventType::KeyDown:
        if (event.key == 27 && !event.repeat) // Escape toggles pause
            engine.SetPaused(!(engine.stateFlags & Paused), true);
        TellInputKeyboardMouseInUse();
        PassToInput(event);
        return true;
    case EventType::KeyUp:
    case EventType::MouseButtonDown:
    case EventType::MouseButtonUp:
    case EventType::MouseWheel:
    case EventType::PadAdded:
    case EventType::PadRemoved:
    case EventType::PadButtonDown:
    case EventType::PadButtonUp:
    case EventType::PadAxis:
        PassToInput(event);
        return true;
    default: return false;
    }
}
bool SavedSetting(bool (Game::*setting)()) {
    Game* game = GetEngine().game();
    return game && (game->*setting)();
}
} // namespace

EngineSystem::EngineSystem() : m_window(CreateSystemWindow()) {}
EngineSystem::~EngineSystem() = default;

bool EngineSystem::Init() {
    const EngineConfig& config = GetEngine().config;
    bool openGL = !config.nullGraphics && !config.offscreenGraphics;
    if (!m_window->Create(static_cast<int>(width), static_cast<int>(height), caption, "./icon.ico", openGL)) {
        std::printf("Engine System: cannot open a window of %d x %d\n", static_cast<int>(width),
                    static_cast<int>(height));
        return false;
    }
    if (SavedSetting(&Game::FullScreenSetting))
        ToggleFullscreen();
    return true;
}

int EngineSystem::ToggleFullscreen() {
    fullscreen = !fullscreen;
    return m_window->SetFullscreen(fullscreen);
}

int EngineSystem::GetMonitorWidth() const { return m_window->GetMonitorWidth(); }

void EngineSystem::HandleEvent(const PlatformEvent& event) {
    Engine& engine = GetEngine();
    PassToOverlay(event);
    // A replay is the same run whatever the window goes through: it keeps the
    // game active, and while it plays it alone feeds the devices.
    ReplayMode replay = engine.config.replay;
    if (replay != ReplayMode::Playing && RouteInputEvent(event))
        return;
    if (replay != ReplayMode::Off && (event.type == EventType::FocusLost || event.type == EventType::FocusGained))
        return;
    if (replay != ReplayMode::Off && event.type == EventType::CloseRequest) {
        m_window->PostQuit();
        return;
    }
    switch (event.type) {
    case EventType::Resized: {
        // The frame follows the window (F11, "FullScreen", a new resolution)
        // before the observers look at the new size.
        int w = event.x, h = event.y;
        if (w <= 0 || h <= 0)
            m_window->GetClientSize(w, h);
        if (Game* game = engine.game())
            game->ResizeFrame(w, h);
        static const Message resized(MsgWindowResized);
        observers.Notify(resized);
        break;
    }
    case EventType::FocusLost: HandleFocus(false); break;
    case EventType::FocusGained: HandleFocus(true); break;
    case EventType::CloseRequest: HandleClose(); break;
    case EventType::MoveResizeEnd:
        // The drag would otherwise arrive as one huge frame time.
        if (engine.timer)
            engine.timer->ResetCounter();
        break;
    default: break; // the input events were routed above (or left to a replay)
    }
}

void EngineSystem::HandleFocus(bool gained) {
    Engine& engine = GetEngine();
    if (!gained && !(engine.stateFlags & WindowInactive)) {
        engine.systemMask &= ~MaskGroup::Focus;
        if (!(engine.stateFlags & (Paused | SequenceActive)) &&
            engine.GetCurrentSceneIndex() == SceneIndexGameplay)
            engine.SetPaused(true, true);
        SuspendGamepad(true);
        engine.stateFlags |= WindowInactive;
    } else if (gained && (engine.stateFlags & WindowInactive)) {
        if (SavedSetting(&Game::ControllerSetting))
            SuspendGamepad(false);
        engine.systemMask |= MaskGroup::Focus;
        if ((engine.stateFlags & SequenceActive) && (engine.stateFlags & Paused))
            engine.SetPaused(false, false);
        engine.stateFlags &= ~WindowInactive;
    }
}

void EngineSystem::HandleClose() {
    Engine& engine = GetEngine();
    if (engine.GetCurrentSceneIndex() == SceneIndexLogo) {
        m_window->PostQuit();
        return;
    }
    if (UISequencePanelOpen() && (engine.stateFlags & SequenceActive)) {
        ClearUISequencePanel();
        return;
    }
    PlaySound("uiPageBackward");
    engine.SetPaused(true, false);
    ShowQuitConfirmation();
}
