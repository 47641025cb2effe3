#pragma once
// The level editor: the current level with the overlay's editor windows and the
// editor's mask group switched. W, A, S and D move the view over the room;
// Shift+E plays the room again in the gameplay scene.
#include "core/Scene.h"
#include "scenes/SceneHooks.h"

class SceneEditor : public Scene {
public:
    SceneEditor();
    void Enter() override;
    void Load() override;
    void Update(float dt) override;
    void Unload() override;
    void Free() override;

    static constexpr float PanSpeed = 1200; // world units a second

    SceneHooks hooks;
};
