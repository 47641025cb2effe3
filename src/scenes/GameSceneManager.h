#pragma once
#include "core/SceneManager.h"
#include <string>

// The scene manager with the game's four scenes: editor, main menu, gameplay, logo.
class GameSceneManager : public SceneManager {
protected:
    void CreateScenes() override;
};

// The gameplay scene in `room` from the next frame on (a reload when gameplay
// is already current); false, and nothing changed, when the level list has no
// such room. The debug overlay's level jump.
bool JumpToRoom(const std::string& room);
// Straight from start-up into `room`, as replays start: the content the logo
// scene would have finished loading is finished first, and neither the logo
// nor a menu is shown.
bool StartGameplayIn(const std::string& room);
