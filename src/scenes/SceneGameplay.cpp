/*
 * Runs play in room slot 0, from the loader's startLevel until another scene is requested. Enter
 * swaps the editor state flag for the gameplay one, and Load makes the player before the level.
 * Update only handles the Shift shortcuts, which either request the editor scene or have the
 * loader start a transit. Unload lets go of the room, then Free clears the world and announces it.
 */
#include "scenes/SceneGameplay.h"
#include "content/LevelLoader.h"
#include "core/Engine.h"
#include "core/SceneManager.h"
#include "ecs/MessageSystem.h"
#include "ecs/World.h"

SceneGameplay::SceneGameplay() : Scene("SceneGameplay"), hooks(EngineSceneHooks()) {}

void SceneGameplay::Enter() {
    Engine& engine = GetEngine();
    if (engine.messageSystem)
        engine.messageSystem->Post(Message(MsgSceneStarted));
    engine.stateFlags |= GameplayActive;
    engine.stateFlags &= ~EditorActive;
}

void SceneGameplay::Load() {
    Engine& engine = GetEngine();
    engine.systemMask &= ~MaskGroup::Simulation; // set again once the level has loaded
    if (hooks.setUpPlayer)
        hooks.setUpPlayer();
    if (LevelLoader* loader = engine.levelLoader)
        loader->LoadLevel(loader->startLevel.empty() ? "Level 01" : loader->startLevel, 0);
    if (engine.messageSystem)
        engine.messageSystem->Post(Message(MsgLevelLoaded));
}

void SceneGameplay::Update(float dt) {
    Engine& engine = GetEngine();
    LevelLoader* loader = engine.levelLoader;
    if (!loader || !hooks.isDown || !hooks.isDownOnce)
        return;
    // The latches are read every frame, so a key let go after Shift is re-armed.
    bool skip = hooks.isDownOnce(KeyCode::N);
    bool jump = hooks.isDownOnce(KeyCode::B);
    // Read before the Shift and pause checks, like the two above, because an early return would
    // leave the latch out of date.
    bool editor = hooks.isDownOnce(KeyCode::E);
    if (!hooks.isDown(KeyCode::LeftShift) && !hooks.isDown(KeyCode::RightShift))
        return;
    if (engine.stateFlags & Paused)
        return;
    // Refused while a sequence is active. E comes before N and B, so it wins when they are pressed
    // together.
    if (editor && !(engine.stateFlags & SequenceActive) && engine.sceneManager) {
        engine.sceneManager->RequestScene(SceneIndexEditor); // the editor opens the current level
        return;
    }
    if (!skip && !jump)
        return;
    if (engine.messageSystem)
        engine.messageSystem->queue.Reset();
    if (skip) {
        loader->StartTransit();
        return;
    }
    // The transit leads on from currentLevel, so naming "Level 20" as current makes its successor
    // the target. If a jump from "Level 03" is refused, "Level 03" is put back, or later loads and
    // skips would start from the wrong room.
    std::string was = loader->currentLevel;
    loader->currentLevel = "Level 20";
    if (!loader->StartTransit())
        loader->currentLevel = was; // refused: the room stays as it was
}

void SceneGameplay::Unload() {
    if (LevelLoader* loader = GetEngine().levelLoader) {
        if (loader->services.clearStatic)
            loader->services.clearStatic();
        loader->UnloadCurrentRoom();
    }
}

void SceneGameplay::Free() {
    Engine& engine = GetEngine();
    engine.world->Clear();
    if (engine.messageSystem) {
        // Emptied before the post, since a reset afterwards could throw MsgSceneFreed away with
        // the rest.
        engine.messageSystem->queue.Reset();
        engine.messageSystem->Post(Message(MsgSceneFreed));
    }
}
