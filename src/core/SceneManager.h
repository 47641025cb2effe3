#pragma once
// Owns the four scenes and switches between them at the start of its update
// when a switch was requested; then updates the current scene. The scenes are
// game code: the game's manager (scenes/GameSceneManager) creates them.
#include "core/ISystem.h"
#include "core/Scene.h"
#include "ecs/Observer.h"
#include <vector>

class SceneManager : public ISystem {
public:
    ~SceneManager() override;
    std::string GetName() override { return "SceneManager"; }
    bool Init() override;
    void Update(float dt) override;
    void RequestScene(int index);

    Subject observers;        // told of scene changes (id 3)
    bool reload = false;
    Scene* current = nullptr;
    Scene* previous = nullptr;
    Scene* next = nullptr;
    std::vector<Scene*> scenes; // in index order
    int32_t sceneIndex = -1;    // most recently requested scene

protected:
    // Builds the four scenes in index order; the game's own manager does.
    virtual void CreateScenes() {}
};
