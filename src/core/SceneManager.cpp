/*
 * Records scene requests and carries them out at the next Update, so a scene is not replaced while
 * its own Update runs. A switch calls Unload and Free on the old scene, then Enter and Load on the
 * new one; a reload calls just Unload and Load.
 */
#include "core/SceneManager.h"
#include "core/Engine.h"
#include "ecs/Message.h"
#include "ecs/MessageSystem.h"

SceneManager::~SceneManager() {
    for (Scene* s : scenes)
        delete s;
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
            // Subscribers are told after Enter but before Load.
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
