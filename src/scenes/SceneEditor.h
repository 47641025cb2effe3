#pragma once
// The level editor: the current level with the overlay's editor windows and the
// editor's mask group switched.
#include "core/Scene.h"
#include "scenes/SceneHooks.h"

class SceneEditor : public Scene {
public:
    SceneEditor();
    void Enter() override;
    void Load() override;
    void Unload() override;
    void Free() override;

    SceneHooks hooks;
};
