#pragma once
// The main menu: the "MainMenu" room with the menu character standing in it.
// A new game plays the character's jump off the screen, then starts gameplay at
// "Level 01" (Shift+G starts one too). With a corruption stage of 1 to 3 the character twitches now and then.
#include "core/CoroBehaviour.h"
#include "core/Scene.h"
#include "scenes/SceneHooks.h"
#include "ecs/Observer.h"

class SceneMain : public Scene, public Listener, public CoroBehaviour {
public:
    SceneMain();
    void Enter() override;
    void Load() override;
    void Update(float dt) override;
    void Free() override;
    void Receive(const Message& message) override;

    // The coroutines; public so the UI and tests can start them.
    void StartNewGameSequence();
    void StartTwitch(float duration);

    Entity character = NoEntity; // the menu character (a player entity)
    bool newGame = false;        // the new-game sequence has started
    int32_t twitchLevel = 0;     // the corruption stage the menu shows
    float twitchTimer = 0;       // seconds to the next twitch
    SceneHooks hooks;

private:
    void SetCharacterParameter(float value);
    Entity FindMenuCharacter() const;
    bool DeveloperNewGame();
};
