#include "core/scenes/SceneHooks.h"

namespace {
// Each becomes a call into its system when that system exists.
bool IsDown(int code) { return false; }
bool IsDownOnce(int code) { return false; }
bool PadStartOrAPressed() { return false; }
void PlaySound(const std::string& sound) {}
void FinishTextureLoading() {}
void SetUpPlayer() {}
void PlayAnimation(Entity entity, const std::string& animation, bool loop) {}
void QueueAnimation(Entity entity, const std::string& animation, bool loop, float mix) {}
bool NewGameStarted() { return false; }
void ToggleEditorWindows() {}
void ResetGlobalDistortion() {}
} // namespace

SceneHooks EngineSceneHooks() {
    return {IsDown,         IsDownOnce,     PadStartOrAPressed, PlaySound,           FinishTextureLoading,
            SetUpPlayer,    PlayAnimation,  QueueAnimation,     NewGameStarted,      ToggleEditorWindows,
            ResetGlobalDistortion};
}
