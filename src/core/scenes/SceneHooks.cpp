/*
 * Supplies a table of plain functions over the engine's input, audio and texture systems. Those
 * functions look their system up on every call, so while it is null a query answers false and an
 * action does nothing.
 */
#include "core/scenes/SceneHooks.h"
#include "audio/AudioSystem.h"
#include "core/Engine.h"
#include "core/Input.h"
#include "render/TextureLoader.h"

namespace {
bool IsDown(int code) {
    Input* input = GetEngine().input;
    return input && input->IsDown(code);
}
bool IsDownOnce(int code) {
    Input* input = GetEngine().input;
    return input && input->IsDownOnce(code);
}
// The gamepad's confirm press (A) this frame.
bool PadStartOrAPressed() {
    Input* input = GetEngine().input;
    // The bit counts only in gamepad mode; with that off the result is false even when the bit is
    // set.
    return input && input->gamepadMode && (input->pressed & PressedConfirm);
}
void PlaySound(const std::string& sound) {
    if (AudioSystem* audio = GetEngine().audio)
        audio->Play(sound, NoEntity, false);
}
void FinishTextureLoading() {
    if (TextureLoader* textures = GetEngine().textures) {
        textures->FinishLoading();
        textures->BuildPairs();
    }
}
// Each becomes a call into its system when that system exists.
void SetUpPlayer() {}
void PlayAnimation(Entity entity, const std::string& animation, bool loop) {}
void QueueAnimation(Entity entity, const std::string& animation, bool loop, float mix) {}
bool NewGameStarted() { return false; }
void ToggleEditorWindows() {}
void ResetGlobalDistortion() {}
} // namespace

SceneHooks EngineSceneHooks() {
    // Filled by position: IsDown and IsDownOnce share a signature, so swapping them would still
    // compile.
    return {IsDown,         IsDownOnce,     PadStartOrAPressed, PlaySound,           FinishTextureLoading,
            SetUpPlayer,    PlayAnimation,  QueueAnimation,     NewGameStarted,      ToggleEditorWindows,
            ResetGlobalDistortion};
}
