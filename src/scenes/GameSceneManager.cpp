/*
 * Builds the scene list and moves play to a named room by setting the level loader's start level,
 * then asking the scene manager for gameplay.
 */
#include "scenes/GameSceneManager.h"
#include "core/Engine.h"
#include "content/LevelLoader.h"
#include "ecs/MessageSystem.h"
#include "scenes/SceneEditor.h"
#include "scenes/SceneHooks.h"
#include "scenes/SceneGameplay.h"
#include "scenes/SceneLogo.h"
#include "scenes/SceneMain.h"

void GameSceneManager::CreateScenes() {
    auto* menu = new SceneMain();
    // A scene's position is its index: SceneGameplay must stay where SceneIndexGameplay points.
    scenes = {new SceneEditor(), menu, new SceneGameplay(), new SceneLogo()};
    if (MessageSystem* messages = GetEngine().messageSystem)
        messages->AddListener(menu);
}

bool JumpToRoom(const std::string& room) {
    Engine& engine = GetEngine();
    if (!engine.levelLoader || !engine.sceneManager || !engine.levelLoader->Find(room))
        return false;
    engine.levelLoader->startLevel = room;
    engine.sceneManager->RequestScene(SceneIndexGameplay);
    return true;
}

bool StartGameplayIn(const std::string& room) {
    Engine& engine = GetEngine();
    if (!engine.levelLoader || !engine.levelLoader->Find(room))
        return false;
    // Comes after the room check, so an unknown room leaves loading untouched.
    FinishContentLoading(EngineSceneHooks());
    return JumpToRoom(room);
}
