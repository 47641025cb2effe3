#pragma once
// What the scenes ask of systems that are still being written (input, audio,
// the texture loader threads, the player, skeletons, the UI, the overlay). Each
// scene holds one of these, so tests can stand in for a system that is missing.
#include "ecs/Component.h"
#include <functional>
#include <string>

struct SceneHooks {
    // Input by action code (Escape 0, letters A-Z 1-26, Space 27, Shift 28/29,
    // mouse buttons 43/44); IsDownOnce is edge-triggered per code.
    std::function<bool(int code)> isDown;
    std::function<bool(int code)> isDownOnce;
    std::function<bool()> padStartOrAPressed; // this frame
    std::function<void(const std::string& sound)> playSound;
    // Joins the texture loader threads and finishes every texture on this thread.
    std::function<void()> finishTextureLoading;
    std::function<void()> setUpPlayer;
    // A skeletal animation on an entity; `mix` is the cross-fade when queued.
    std::function<void(Entity entity, const std::string& animation, bool loop)> playAnimation;
    std::function<void(Entity entity, const std::string& animation, bool loop, float mix)> queueAnimation;
    std::function<bool()> newGameStarted; // the UI's new-game action was taken
    std::function<void()> toggleEditorWindows;
    std::function<void()> resetGlobalDistortion;
};

// Input action codes the scenes read.
namespace KeyCode {
constexpr int Escape = 0;
constexpr int A = 1;
constexpr int B = 2;
constexpr int D = 4;
constexpr int E = 5;
constexpr int G = 7;
constexpr int N = 14;
constexpr int S = 19;
constexpr int W = 23;
constexpr int Space = 27;
constexpr int LeftShift = 28;
constexpr int RightShift = 29;
constexpr int LeftMouse = 43;
constexpr int RightMouse = 44;
} // namespace KeyCode

SceneHooks EngineSceneHooks();

// What has to be in before the first room loads: every texture, then the
// prefabs that refer to them. Blocks until the texture loaders are done.
void FinishContentLoading(const SceneHooks& hooks);
