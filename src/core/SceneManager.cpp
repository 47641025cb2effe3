#include "core/SceneManager.h"
#include "ecs/Message.h"

SceneManager::~SceneManager() {
    for (Scene* s : scenes)
        delete s;
}

void SceneManager::CreateScenes() {
    scenes = {new Scene("SceneEditor"), new Scene("SceneMain"), new Scene("SceneGameplay"),
              new Scene("Logo")};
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
