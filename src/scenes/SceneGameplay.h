#pragma once
// Gameplay: the level loader's start level in room slot 0. With Shift held, N
// skips to the next room, B jumps to the successor of "Level 20" and E opens
// the current room in the level editor.
#include "core/Scene.h"
#include "scenes/SceneHooks.h"

class SceneGameplay : public Scene {
public:
    SceneGameplay();
    void Enter() override;
    void Load() override;
    void Update(float dt) override;
    void Unload() override;
    void Free() override;

    SceneHooks hooks;
};
