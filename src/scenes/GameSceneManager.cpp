#include "scenes/GameSceneManager.h"
#include "core/Engine.h"
#include "ecs/MessageSystem.h"
#include "scenes/SceneEditor.h"
#include "scenes/SceneGameplay.h"
#include "scenes/SceneLogo.h"
#include "scenes/SceneMain.h"

void GameSceneManager::CreateScenes() {
    auto* menu = new SceneMain();
    scenes = {new SceneEditor(), menu, new SceneGameplay(), new SceneLogo()};
    if (MessageSystem* messages = GetEngine().messageSystem)
        messages->AddListener(menu);
}
