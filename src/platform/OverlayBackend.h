#pragma once
// Dear ImGui's platform and drawing back ends for the debug overlay, behind one
// interface: over a GL window, the SDL back end feeds ImGui the window's
// events, size and clock, and the OpenGL 3 back end draws ImGui's lists into
// the bound framebuffer. Without one (headless runs) only the font atlas is
// built, so windows can still be laid out, and nothing is drawn.
//
// The ImGui context itself belongs to the caller: created before the back end,
// destroyed after it.
#include "platform/PlatformEvent.h"
#include <memory>

class Window;

class OverlayBackend {
public:
    virtual ~OverlayBackend() = default;
    // One window event (its native event is read).
    virtual void ProcessEvent(const PlatformEvent& event) = 0;
    // Size, time and input for ImGui's next frame; call before ImGui::NewFrame.
    virtual void NewFrame(float dt) = 0;
    // The lists of the last ImGui::Render into the bound framebuffer.
    virtual void Render() = 0;
};

// The back ends for `window` when it has a GL context (`openGL`), else the
// headless stand-in.
std::unique_ptr<OverlayBackend> CreateOverlayBackend(Window* window, bool openGL);
