// The debug overlay where Dear ImGui is not part of the build (Windows): the
// system keeps its place in the frame and its interface, stays hidden, and
// the key that would open it says once that it is not there.
#include "core/Engine.h"
#include "core/Input.h"
#include "core/Scene.h"
#include "platform/OverlayBackend.h"
#include "settings/ImGUISystem.h"
#include <cstdio>

ImGUISystem::ImGUISystem() = default;
ImGUISystem::~ImGUISystem() { Shutdown(); }

bool ImGUISystem::Init() { return true; }

void ImGUISystem::Shutdown() { m_drawn = false; }

void ImGUISystem::AddWindow(std::unique_ptr<DebugWindow> window) { windows.push_back(std::move(window)); }

void ImGUISystem::ProcessEvent(const PlatformEvent&) {}

void ImGUISystem::SetVisible(bool) {}

bool ImGUISystem::TogglePressed() {
    Input* input = GetEngine().input;
    if (!input || !input->IsDownOnce(ToggleCode))
        return false;
    int scene = GetEngine().GetCurrentSceneIndex();
    bool shift = input->IsDown(28) || input->IsDown(29);
    return scene == SceneIndexEditor || ((scene == SceneIndexGameplay || scene == SceneIndexMain) && shift);
}

void ImGUISystem::Update(float) {
    if (TogglePressed() && !m_context) {
        std::printf("Debug overlay: not available in this build (Dear ImGui is not part of it)\n");
        m_context = true; // said once
    }
    for (auto& w : windows)
        w->Tick();
}

void ImGUISystem::BuildFrame(float) {}

void ImGUISystem::RenderDrawData() {}
