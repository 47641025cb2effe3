/*
 * Connects ImGui to the window through one of two back ends. The factory tries SDL with OpenGL
 * when it has a window and openGL is set, and falls back to the headless one if that fails to
 * start. Both work on ImGui's current context, which must exist before the factory is called.
 */
#include "platform/OverlayBackend.h"
#include "platform/Window.h"
#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

namespace {
// The font atlas built on the CPU and a display size: enough for ImGui to lay
// windows out where nothing can be drawn.
class HeadlessOverlayBackend final : public OverlayBackend {
public:
    explicit HeadlessOverlayBackend(Window* window) : m_window(window) {
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        // Called for its side effect: it builds the atlas that ImGui needs before a frame; the
        // pixels go unused.
        ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    void ProcessEvent(const PlatformEvent&) override {}
    void NewFrame(float dt) override {
        int w = 0, h = 0;
        if (m_window)
            m_window->GetClientSize(w, h);
        ImGuiIO& io = ImGui::GetIO();
        // A missing window leaves 0 by 0, which becomes 1280 by 720; a time step of 0 becomes a
        // sixtieth of a second, as ImGui wants it positive.
        io.DisplaySize = ImVec2(w > 0 ? float(w) : 1280.0f, h > 0 ? float(h) : 720.0f);
        io.DeltaTime = dt > 0 ? dt : 1.0f / 60;
    }
    void Render() override {}

private:
    Window* m_window;
};

class SdlGlOverlayBackend final : public OverlayBackend {
public:
    bool Init(Window& window) {
        auto* sdl = static_cast<SDL_Window*>(window.NativeHandle());
        if (!sdl || !SDL_GL_GetCurrentContext())
            return false;
        m_platform = ImGui_ImplSDL2_InitForOpenGL(sdl, SDL_GL_GetCurrentContext());
        // The two flags record what started, so the destructor shuts down just that, even after a
        // half-finished Init.
        m_renderer = m_platform && ImGui_ImplOpenGL3_Init("#version 330 core");
        return m_renderer;
    }
    ~SdlGlOverlayBackend() override {
        if (m_renderer)
            ImGui_ImplOpenGL3_Shutdown();
        if (m_platform)
            ImGui_ImplSDL2_Shutdown();
    }
    void ProcessEvent(const PlatformEvent& event) override {
        if (event.native)
            ImGui_ImplSDL2_ProcessEvent(static_cast<const SDL_Event*>(event.native));
    }
    void NewFrame(float) override {
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL2_NewFrame();
    }
    void Render() override { ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData()); }

private:
    bool m_platform = false, m_renderer = false;
};
} // namespace

std::unique_ptr<OverlayBackend> CreateOverlayBackend(Window* window, bool openGL) {
    if (window && openGL) {
        auto gl = std::make_unique<SdlGlOverlayBackend>();
        if (gl->Init(*window))
            return gl;
    }
    return std::make_unique<HeadlessOverlayBackend>(window);
}
