#include "settings/ImGUISystem.h"
#include "core/Engine.h"
#include "core/EngineSystem.h"
#include "core/Input.h"
#include "core/Scene.h"
#include "platform/OverlayBackend.h"
#include "platform/Window.h"
#include <imgui.h>

ImGUISystem::ImGUISystem() = default;
ImGUISystem::~ImGUISystem() { Shutdown(); }

bool ImGUISystem::Init() {
    Engine& engine = GetEngine();
    if (!ImGui::GetCurrentContext()) {
        ImGui::CreateContext();
        m_context = true;
    }
    ImGui::StyleColorsDark();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // the game writes no layout file beside itself
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange; // the cursor is shown while the overlay is
    Window* window = engine.window ? engine.window->GetWindow() : nullptr;
    m_backend = CreateOverlayBackend(window, !engine.config.nullGraphics);
    return true;
}

void ImGUISystem::Shutdown() {
    m_backend.reset();
    if (m_context)
        ImGui::DestroyContext();
    m_context = false;
    m_drawn = false;
}

void ImGUISystem::AddWindow(std::unique_ptr<DebugWindow> window) { windows.push_back(std::move(window)); }

void ImGUISystem::ProcessEvent(const PlatformEvent& event) {
    // Hidden, the overlay keeps nothing: ImGui's input queues would only grow.
    if (Visible() && m_backend)
        m_backend->ProcessEvent(event);
}

void ImGUISystem::SetVisible(bool visible) {
    if (visible == Visible())
        return;
    stateFlags ^= ShowWindows;
    Engine& engine = GetEngine();
    if (Window* window = engine.window ? engine.window->GetWindow() : nullptr)
        window->ShowSystemCursor(visible); // the game draws its own pointer
    if (!visible)
        engine.timeSystems = false;
}

// M in the editor scene, Shift+M in the main menu and in gameplay. The latch
// is read every frame so that it re-arms whichever key is let go first.
bool ImGUISystem::TogglePressed() {
    Input* input = GetEngine().input;
    if (!input || !input->IsDownOnce(ToggleCode))
        return false;
    if (Visible() && ImGui::GetCurrentContext() && ImGui::GetIO().WantTextInput)
        return false; // an M typed into a field
    int scene = GetEngine().GetCurrentSceneIndex();
    bool shift = input->IsDown(28) || input->IsDown(29);
    return scene == SceneIndexEditor || ((scene == SceneIndexGameplay || scene == SceneIndexMain) && shift);
}

void ImGUISystem::Update(float dt) {
    m_drawn = false;
    if (TogglePressed())
        SetVisible(!Visible());
    for (auto& w : windows)
        w->Tick();
    if (Visible() && m_backend)
        BuildFrame(dt);
}

void ImGUISystem::BuildFrame(float dt) {
    GetEngine().timeSystems = false; // an open timings window asks again
    m_backend->NewFrame(dt);
    ImGui::NewFrame();
    if (ImGui::BeginMainMenuBar()) {
        ImGui::TextDisabled("Varnhold");
        for (auto& w : windows)
            ImGui::MenuItem(w->Title(), nullptr, &w->open);
        ImGui::TextDisabled("Shift+M hides");
        ImGui::EndMainMenuBar();
    }
    for (auto& w : windows) {
        if (!w->open)
            continue;
        ImVec2 display = ImGui::GetIO().DisplaySize;
        ImGui::SetNextWindowPos(ImVec2(w->x * display.x, w->y * display.y), ImGuiCond_FirstUseEver);
        ImGui::SetNextWindowSize(ImVec2(w->width * display.x, w->height * display.y), ImGuiCond_FirstUseEver);
        if (ImGui::Begin(w->Title(), &w->open))
            w->Show();
        ImGui::End();
    }
    ImGui::Render();
    m_drawn = true;
}

void ImGUISystem::RenderDrawData() {
    if (m_drawn && m_backend)
        m_backend->Render();
}
