/*
 * Connects the scenes to the running engine through a table of small functions. Each one fetches
 * its system from the engine at the moment of the call, so a table can be built before the systems
 * exist. When a system is absent, queries answer false and actions do nothing.
 * FinishContentLoading works on such a table and may be given one with empty entries.
 */
#include "scenes/SceneHooks.h"
#include "audio/AudioSystem.h"
#include "content/ObjectLoader.h"
#include "core/Engine.h"
#include "core/Input.h"
#include "ecs/World.h"
#include "gameplay/PlayerSystem.h"
#include "platform/spine/AnimationState.h"
#include "platform/spine/TrackEntry.h"
#include "render/SpineAnimation.h"
#include "render/Graphics.h"
#include "render/TextureLoader.h"
#include "settings/ImGUISystem.h"
#include "ui/UISystem.h"

namespace {
// As this frame saw it: a tap shorter than a frame still counts.
bool IsDown(int code) {
    Input* input = GetEngine().input;
    return input && input->WasDownThisFrame(code);
}
bool IsDownOnce(int code) {
    Input* input = GetEngine().input;
    return input && input->IsDownOnce(code);
}
// True for either button, and false when there is no input system.
bool PadStartOrAPressed() {
    Input* input = GetEngine().input;
    return input && (input->PadPressed(PadButton::Start) || input->PadPressed(PadButton::A));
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
void SetUpPlayer() {
    if (PlayerSystem* player = GetEngine().player)
        player->SpawnPlayer();
}
// Null when the world, the component or its state is missing. The component keeps ownership, so
// callers use the pointer at once and don't store it.
skel::AnimationState* StateOf(Entity entity) {
    World* world = GetEngine().world;
    auto* animation = world ? static_cast<SpineAnimation*>(world->GetComponent(entity, CSpineAnimation)) : nullptr;
    return animation ? animation->state.get() : nullptr;
}
void PlayAnimation(Entity entity, const std::string& animation, bool loop) {
    // Track 0 is also the one QueueAnimation appends to, which is why a queued animation follows
    // the one set here.
    if (skel::AnimationState* state = StateOf(entity))
        state->setAnimation(0, animation, loop);
}
// After the current animation, cross-fading over `mix` seconds.
void QueueAnimation(Entity entity, const std::string& animation, bool loop, float mix) {
    // The entry exists only after the add, so its cross-fade time is set on the returned entry,
    // and skipped if none came back.
    if (skel::AnimationState* state = StateOf(entity))
        if (skel::TrackEntry* entry = state->addAnimation(0, animation, loop, 0))
            entry->mixDuration = mix;
}
// Reads the request without clearing it, so it can stay true for many frames. The caller must
// remember that it has acted, as SceneMain does with newGame.
bool NewGameStarted() {
    UISystem* ui = GetUI();
    return ui && ui->newGameRequested;
}
void ToggleEditorWindows() {
    if (ImGUISystem* overlay = GetEngine().imgui)
        overlay->ToggleEditorWindows();
}
void ResetGlobalDistortion() {
    if (Graphics* graphics = GetEngine().graphics)
        graphics->aberrationStrength = 0;
}
} // namespace

SceneHooks EngineSceneHooks() {
    // Filled by position, so the order must match the fields of SceneHooks. Several share a type,
    // such as IsDown and IsDownOnce, and swapping those would still compile.
    return {IsDown,         IsDownOnce,     PadStartOrAPressed, PlaySound,           FinishTextureLoading,
            SetUpPlayer,    PlayAnimation,  QueueAnimation,     NewGameStarted,      ToggleEditorWindows,
            ResetGlobalDistortion};
}

// An empty hook skips just the texture step; the prefabs are loaded either way.
void FinishContentLoading(const SceneHooks& hooks) {
    if (hooks.finishTextureLoading)
        hooks.finishTextureLoading();
    if (ObjectLoader* prefabs = GetEngine().objectLoader)
        prefabs->LoadPrefabs();
}
