/*
 * Runs the level editor on the loader's current level. Load brings the level in and flips the
 * editor windows and mask bits, and Unload flips the same two back, so the calls must come in
 * pairs or the editor state ends up inverted. In between, Update either pans the view or hands the
 * level to the gameplay scene through the loader's startLevel.
 */
#include "scenes/SceneEditor.h"
#include "content/LevelLoader.h"
#include "core/CameraList.h"
#include "core/Engine.h"
#include "core/SceneManager.h"
#include "ecs/MessageSystem.h"
#include "ecs/World.h"
#include <cstdio>

SceneEditor::SceneEditor() : Scene("SceneEditor"), hooks(EngineSceneHooks()) {}

void SceneEditor::Enter() {
    Engine& engine = GetEngine();
    engine.stateFlags &= ~GameplayActive;
    engine.stateFlags |= EditorActive;
}

void SceneEditor::Load() {
    Engine& engine = GetEngine();
    std::printf("init level\n");
    if (LevelLoader* loader = engine.levelLoader)
        loader->LoadLevel(loader->currentLevel.empty() ? "Level 01" : loader->currentLevel, 0);
    if (engine.messageSystem)
        engine.messageSystem->Post(Message(MsgSceneStarted));
    if (hooks.toggleEditorWindows)
        hooks.toggleEditorWindows();
    // XOR, not set or clear: bits of the group that were on go off and the reverse, and the XOR in
    // Unload restores them.
    engine.systemMask ^= MaskGroup::EditorToggle;
    if (engine.messageSystem)
        engine.messageSystem->Post(Message(MsgLevelLoaded));
}

void SceneEditor::Update(float dt) {
    Engine& engine = GetEngine();
    if (!hooks.isDown)
        return;
    bool shift = hooks.isDown(KeyCode::LeftShift) || hooks.isDown(KeyCode::RightShift);
    bool play = hooks.isDownOnce && hooks.isDownOnce(KeyCode::E); // read every frame: re-armed when up
    if (shift && play) {
        // SceneGameplay::Load opens startLevel, not currentLevel, so without this copy play would
        // start in a different room.
        if (LevelLoader* loader = engine.levelLoader)
            loader->startLevel = loader->currentLevel;
        if (engine.sceneManager)
            engine.sceneManager->RequestScene(SceneIndexGameplay);
        return;
    }
    Camera* view = engine.cameras ? engine.cameras->View() : nullptr;
    if (!view || shift)
        return;
    // Dividing by the zoom keeps the pan speed on screen constant: 1200 units a second at dt 0.01
    // is 12 units at zoom 1 and 6 at zoom 2. A zoom of 0 or less counts as 1.
    float step = PanSpeed * dt / (view->zoom > 0 ? view->zoom : 1);
    float dx = (hooks.isDown(KeyCode::D) ? step : 0) - (hooks.isDown(KeyCode::A) ? step : 0);
    float dy = (hooks.isDown(KeyCode::W) ? step : 0) - (hooks.isDown(KeyCode::S) ? step : 0);
    if (dx != 0 || dy != 0) {
        view->position.x += dx;
        view->position.y += dy;
        view->dirty = true;
    }
}

void SceneEditor::Unload() {
    Engine& engine = GetEngine();
    engine.systemMask ^= MaskGroup::EditorToggle;
    if (LevelLoader* loader = engine.levelLoader) {
        if (loader->services.clearStatic)
            loader->services.clearStatic();
        loader->UnloadCurrentRoom();
    }
    if (hooks.toggleEditorWindows)
        hooks.toggleEditorWindows();
}

void SceneEditor::Free() { GetEngine().world->Clear(); }
