#include "scenes/SceneEditor.h"
#include "content/LevelLoader.h"
#include "core/Engine.h"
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
    engine.systemMask ^= MaskGroup::EditorToggle;
    if (engine.messageSystem)
        engine.messageSystem->Post(Message(MsgLevelLoaded));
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
