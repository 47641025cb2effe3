#include "core/SceneManager.h"
#include "core/Engine.h"
#include "core/scenes/SceneEditor.h"
#include "core/scenes/SceneGameplay.h"
#include "core/scenes/SceneLogo.h"
#include "core/scenes/SceneMain.h"
#include "ecs/Message.h"
#include "ecs/MessageSystem.h"

SceneManager::~SceneManager() {
    for (Scene* s : scenes)
        delete s;
}

void SceneManager::CreateScenes() {
    auto* menu = new SceneMain();
    scenes = {new SceneEditor(), menu, new SceneGameplay(), new SceneLogo()};
    Engine& engine = GetEngine();
    if (MessageSystem* messages = engine.messageSystem)
        messages->AddListener(menu);
}

bool SceneManager::Init() {
    CreateScenes();
    RequestScene(SceneIndexLogo);
    return true;
}

void SceneManager::RequestScene(int index) {
    if (index < 0 || index >= static_cast<int>(scenes.size()))
        return;
    if (scenes[index] == next)
        reload = true;
    else
        next = scenes[index];
    sceneIndex = index;
}

void SceneManager::Update(float dt) {
    if (next != current || reload) {
        if (current)
            current->Unload();
        if (reload) {
            reload = false;
        } else {
            if (current)
                current->Free();
            previous = current;
            current = next;
            current->Enter();
            if (sceneIndex != SceneIndexLogo) {
                Message changed(MsgSceneChanged);
                observers.Notify(changed);
            }
        }
        current->Load();
    }
    if (current)
        current->Update(dt);
}
