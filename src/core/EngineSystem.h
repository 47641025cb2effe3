#pragma once
// The window system: creates the one window, switches it between windowed and
// borderless fullscreen, and routes the window's events (the window procedure)
// to input, pausing, the quit confirmation and the resize observers.
#include "core/ISystem.h"
#include "ecs/Observer.h"
#include "platform/PlatformEvent.h"
#include <memory>

class Window;

class EngineSystem : public ISystem {
public:
    EngineSystem();
    ~EngineSystem() override;
    std::string GetName() override { return "Engine System"; }
    // Creates the window; false (with a line) when none opens.
    bool Init() override;

    int ToggleFullscreen();
    int GetMonitorWidth() const;
    // The window procedure: one event, routed as the window table says.
    void HandleEvent(const PlatformEvent& event);
    Window* GetWindow() const { return m_window.get(); }

    Subject observers;      // told of resizes (id 5)
    float width = 800.0f;   // requested client size; the settings overwrite it
    float height = 600.0f;
    bool fullscreen = false;
    const char* caption = " Varnhold ";

private:
    void HandleFocus(bool gained);
    void HandleClose();
    std::unique_ptr<Window> m_window;
};
