#pragma once
#include "core/SceneManager.h"

// The scene manager with the game's four scenes: editor, main menu, gameplay, logo.
class GameSceneManager : public SceneManager {
protected:
    void CreateScenes() override;
};
