/*
 * Runs the main menu room and the way out of it into a new game. Enter makes the player and Load
 * then finds it as the menu character, so the order matters. Update resumes the running
 * coroutines, starts the new-game sequence at most once per load, and times the twitches. The
 * sequence ends by naming the start level and requesting gameplay, and Free takes down room, world
 * and queue.
 */
#include "scenes/SceneMain.h"
#include "content/LevelLoader.h"
#include "core/CameraList.h"
#include "core/Engine.h"
#include "core/Noise2D.h"
#include "core/SceneManager.h"
#include "ecs/MessageSystem.h"
#include "ecs/TransformManager.h"
#include "ecs/World.h"
#include "gameplay/Player.h"
#include "render/ParticleEmitter.h"
#include "render/ParticleSystem.h"
#include "render/Sprite.h"
#include "settings/SettingsLoader.h"
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {
void Post(int32_t id) {
    if (MessageSystem* m = GetEngine().messageSystem)
        m->Post(Message(id));
}

float SecondsSinceStart() {
    uint64_t now = static_cast<uint64_t>(
        std::chrono::steady_clock::now().time_since_epoch() / std::chrono::milliseconds(1));
    // The difference is taken before the conversion, because a float can't hold a large
    // millisecond count exactly.
    return static_cast<float>(now - GetEngine().startTime) / 1000.0f;
}
} // namespace

SceneMain::SceneMain() : Scene("SceneMain"), hooks(EngineSceneHooks()) {}

void SceneMain::Enter() {
    Post(MsgSceneStarted);
    GetEngine().systemMask &= ~MaskGroup::Menu;
    if (hooks.setUpPlayer)
        hooks.setUpPlayer();
}

Entity SceneMain::FindMenuCharacter() const {
    // The first player made: the lowest serial among the originals of room slot 0.
    auto* players = dynamic_cast<NodeComponentManager<Player>*>(GetEngine().world->GetManager(0, CPlayer));
    // Comparing serials makes the result independent of the order of the container: with originals
    // of serial 12 and 7, 7 wins. Stays NoEntity when there is no player manager or no original.
    Entity best = NoEntity;
    if (players)
        for (const auto& [entity, player] : players->components)
            if (player.original && (!best || EntitySerial(entity) < EntitySerial(best)))
                best = entity;
    return best;
}

void SceneMain::Load() {
    Engine& engine = GetEngine();
    if (Camera* view = engine.cameras ? engine.cameras->View() : nullptr) {
        view->position = {0, 0, 0};
        view->zoom = 1;
        view->dirty = true;
    }
    if (engine.levelLoader)
        engine.levelLoader->LoadLevel("MainMenu", 0);
    Post(MsgLevelLoaded);
    character = FindMenuCharacter();
    if (character && hooks.playAnimation)
        hooks.playAnimation(character, "character_Idle", true);
    // Re-arms the menu, so coming back to it allows another new game.
    newGame = false;
    twitchLevel = engine.settings ? engine.settings->corruption : 0;
}

void SceneMain::Update(float dt) {
    // Comes first, so a coroutine started further down isn't stepped by this frame's ResumeAll as
    // well.
    ResumeAll(dt);
    // newGame guards against a second start, since the UI's request may still read true on later
    // frames.
    if (!newGame && ((hooks.newGameStarted && hooks.newGameStarted()) || DeveloperNewGame())) {
        StartNewGameSequence();
        newGame = true;
    }
    if (twitchLevel >= 1 && twitchLevel <= 3) {
        twitchTimer -= dt;
        if (twitchTimer < 0) {
            // The remainder is 0 to 32767, which gives a wait of 1 to 6 seconds; 16384 gives about
            // 3.5. The timer starts at 0, so the first twitch comes on the first update with a
            // positive dt.
            twitchTimer = static_cast<float>(std::rand() % 32768) / 6553.4f + 1;
            // Shorter than the shortest wait of 1 second, so one timed twitch ends before the next
            // begins.
            StartTwitch(0.6f);
        }
    }
}

// Shift+G: a new game without the menu, for developers (and players until the
// menu's buttons are in).
bool SceneMain::DeveloperNewGame() {
    if (!hooks.isDown || !hooks.isDownOnce)
        return false;
    bool shift = hooks.isDown(KeyCode::LeftShift) || hooks.isDown(KeyCode::RightShift);
    // The latch is on the left of && so that it is read even without Shift; the other way round, G
    // would not be re-armed while Shift is up.
    return hooks.isDownOnce(KeyCode::G) && shift;
}

void SceneMain::Receive(const Message& message) {
    if (message.id == MsgEndingDone)
        twitchLevel = static_cast<int32_t>(message.entity);
}

void SceneMain::Free() {
    Engine& engine = GetEngine();
    if (engine.levelLoader) {
        if (engine.levelLoader->services.clearStatic)
            engine.levelLoader->services.clearStatic();
        // The room is unloaded while its entities still exist; the world is cleared after that.
        engine.levelLoader->UnloadCurrentRoom();
    }
    engine.world->Clear();
    if (engine.messageSystem)
        engine.messageSystem->queue.Reset();
    Post(MsgSceneFreed);
    engine.systemMask |= MaskGroup::Menu | (1u << BitInput);
}

void SceneMain::SetCharacterParameter(float value) {
    auto* sprites = GetEngine().world->Manager<SpriteManager>(0, CSprite);
    if (Sprite* s = sprites ? sprites->Find(character) : nullptr)
        s->parameter = value;
}

void SceneMain::StartNewGameSequence() {
    Entity e = character;
    // The entity is captured by value, so the sequence keeps its character even if the field
    // changes. The scene is captured by pointer and must outlive the coroutine.
    StartCoroutine([this, e](FrameTimeSource& source) {
        float waited = 0;
        // Waits a second of frame time. When the coroutine is driven to the end with the largest
        // float as dt, one resume is enough.
        while (waited < 1.0f) {
            source();
            waited += source.get();
        }
        if (hooks.playAnimation)
            hooks.playAnimation(e, "character_Jump", false);
        if (hooks.queueAnimation)
            hooks.queueAnimation(e, "character_Fall", true, 0.6f);
        if (hooks.playSound)
            hooks.playSound("PlayerJump");
        World& world = *GetEngine().world;
        if (auto* emitter = static_cast<ParticleEmitter*>(world.GetComponent(e, CParticleEmitter)))
            ParticleSystem::StartEmitter(*emitter, 2);
        // The jump: up, a hang near the top, then down off the screen.
        float m = -0.6f;
        while (true) {
            source();
            float dt = source.get();
            // Such a step would wreck the position, so the movement is dropped, but the scene
            // change below still happens.
            if (dt == std::numeric_limits<float>::max())
                break; // driven to the end
            // Fetched again after every resume, since components may move or vanish between
            // frames.
            TransformManager* transforms = world.Transforms(0);
            Transform* t = transforms ? transforms->Find(e) : nullptr;
            m += dt;
            // m is the jump's own time. It rises from -0.6 to -0.25 in about 0.35 seconds, then
            // skips to 0.45, and the fall lasts about another second until 1.5.
            if (m > -0.25f && m < 0.1f)
                m = 0.45f;
            if (t) {
                t->position.x += 150 * dt;
                float m4 = m * m * m * m;
                // The fourth power makes the speed fade towards the top and grow again: about 1296
                // units a second upwards at -0.6, 39 at -0.25, then 82 downwards at 0.45 and over
                // 10000 at 1.5.
                t->position.y += m > 0 ? -2000 * m4 * dt : 10000 * m4 * dt;
                t->dirty = true;
                // The children's own values don't change, but they hang on the moved parent and
                // must be marked too. This reaches direct children only.
                for (Entity child : t->children)
                    if (Transform* c = transforms->Find(child))
                        c->dirty = true;
            }
            if (m > 1.5f)
                break;
        }
        Engine& engine = GetEngine();
        // Must be set by the time SceneGameplay::Load runs, as that is where it is read.
        if (engine.levelLoader)
            engine.levelLoader->startLevel = "Level 01";
        if (engine.sceneManager)
            engine.sceneManager->RequestScene(SceneIndexGameplay);
        // A pause left on would carry over into gameplay, where Update ignores its shortcuts while
        // Paused is set.
        if (engine.stateFlags & Paused)
            engine.SetPaused(false, false);
    });
}

void SceneMain::StartTwitch(float duration) {
    if (hooks.playSound)
        hooks.playSound("ShortTwitch");
    StartCoroutine([this, duration](FrameTimeSource& source) {
        float s = 0;
        while (s < duration) {
            source();
            float dt = source.get();
            // Leaves only the loop, so the reset below runs however the twitch ends.
            if (dt == std::numeric_limits<float>::max())
                break;
            s += dt;
            // The first 0.14 seconds leave the sprite alone. After that (n + 1) / 2 shifts the
            // noise upwards, so a noise value of 0 gives 0.5.
            if (s > 0.14f && s < duration)
                SetCharacterParameter((Noise2D(2 * s, SecondsSinceStart(), 4.6f) + 1) / 2);
        }
        Engine& engine = GetEngine();
        // Settles on the look of the saved corruption stage: stage 2 gives 0.5, and missing
        // settings give 0. It reads the settings, not twitchLevel, which a message may have
        // changed.
        SetCharacterParameter(static_cast<float>(engine.settings ? engine.settings->corruption : 0) * 0.25f);
        if (hooks.resetGlobalDistortion)
            hooks.resetGlobalDistortion();
    });
}
