#pragma once
// The moments the player is not in control: walking into a room when a level
// starts, walking out through a room exit, taking or returning the gauntlet at
// its pedestal, and the ending. Each is a coroutine on this system's host that
// moves the player's transform directly, plays the skeleton's animations and
// switches frame systems through the mask. The gauntlet bobs over its pedestal.
// Frame system 11, right after the player system.
//
//   Receive    2 a scene started, 7 a level loaded: a sequence still running is
//              dropped; the corruption stage, the room's gauntlet and pedestal
//              20 a timed UI sequence ended: the ending goes on to the main menu
//              22 room exit / 24, 25 pedestal / 28 ending (the player system's subject)
//              23 the entry walk (the player system, after a level reset)
//   Update     (nothing while paused) coroutines -> the exit walk once grounded
//              -> the grab key at the pedestal -> the gauntlet's bob
//   Sequences  EntryWalk, ExitWalk, GauntletSequence (take or return), Ending
//
// The corruption stage ("Corruption" in the settings) is the story's state:
// returning the gauntlet while a clone is out raises it (saved at once), the
// player's sprite shows it through its shader parameter, and it picks the ending.
#include "core/CoroBehaviour.h"
#include "core/ISystem.h"
#include "core/Math.h"
#include "ecs/Component.h"
#include "ecs/Observer.h"
#include <cstdint>
#include <functional>
#include <string>

struct GetGauntletAnimMessage;
struct Sprite;
struct Transform;
class PlayerSystem;

// What the sequences ask of the UI system, connected by the game's composition
// once the UI exists. Each call is optional; unconnected, a call does nothing,
// except `credits`: with no credits to roll the ending goes straight on to the
// main menu (message 20 is posted in their place).
struct SequenceUI {
    // The in-game HUD panel (panel list entry 0) on or off.
    std::function<void(bool shown)> hud;
    // The fade overlay from its current colour to `colour` (alpha included) over `seconds`.
    std::function<void(Vec4 colour, float seconds)> fade;
    // The fade overlay up to `colour` and back to clear over `seconds` (alpha -t(t - 2), t from 0 to 2).
    std::function<void(Vec4 colour, float seconds)> flash;
    // The ending's credits: the credits content switched on and scrolled with the
    // fade band -350 to 350, the texts in `textColour`, the HUD off; the next
    // scene fade-in starts from light grey. Their end posts message 20.
    std::function<void(Vec4 textColour)> credits;
};

class TransitSystem : public ISystem, public Listener, public CoroBehaviour, public Subject {
public:
    static constexpr float EntrySeconds = 0.7f;    // the entry walk, at WalkSpeed
    static constexpr float WalkSpeed = 128.0f;     // units per second of the entry and exit walks
    static constexpr float ExitIdleReach = 64.0f;  // this close to the exit the player idles first
    static constexpr float GauntletSeconds = 2.0f; // the reach for the gauntlet; the rest is twice as long
    static constexpr float EndingWalkSeconds = 3.0f;
    static constexpr float BobTurn = 2.45f;        // the bob's clock runs from -2.45 to 2.45 and jumps back
    static constexpr int32_t MaxCorruption = 4;
    static constexpr uint32_t ExitMask = 0x2770;   // physics, doors, tutorials, player and water

    TransitSystem();
    std::string GetName() override { return "Button System"; }
    // Listens to the queue and to the player system's subject; copies the corruption stage.
    bool Init() override;
    void Update(float dt) override;
    // Drops every sequence where it stands (a walk may be waiting for ground no
    // physics will bring).
    void Shutdown() override;
    void Receive(const Message& message) override;

    // The gauntlet's height over its rest position at bob time t: extremes of
    // about 4.71 at t = -+sqrt(2), close to 0 at both ends of the clock.
    static float BobOffset(float t) { return 5 * t * (1 - t * t / 6); }

    SequenceUI ui;
    bool exitPending = false;   // the player entered a room exit; the walk starts once grounded
    int32_t pedestalState = 0;  // 0 away, 1 at the pedestal without the gauntlet, 2 with it
    Entity pedestal = NoEntity; // the room's "Pedestal", or the pedestal last touched
    float targetX = 0;          // x of the exit region or of the pedestal
    Entity player = NoEntity;
    Entity gauntlet = NoEntity; // the room's "Gauntlet"; its transform is looked up each frame
    Vec2 gauntletRest;          // its position when the level loaded
    float bobTime = 0;
    int32_t corruption = 0;     // the setting, refreshed at Init and at every level load
    bool endingPending = false; // the ending started; message 20 then goes to the main menu

private:
    // Sequences, each the body of one coroutine.
    void EntryWalk(FrameTimeSource& source, Entity who, float seconds, float speed);
    void ExitWalk(FrameTimeSource& source, Entity who, float exitX, float speed);
    void GauntletSequence(FrameTimeSource& source, Entity who, Entity at, float pedestalX, bool take, float seconds);
    void Ending(FrameTimeSource& source, Entity who, float walkSeconds);
    void CorruptedInterlude(FrameTimeSource& source, Entity who, float speed);

    void OnSceneStarted();
    void Abandon();
    // SequenceActive set, or cleared when one of ours set it.
    void HoldSequence(bool on);
    // The player's controls off while a sequence moves it (and back on after).
    void HoldControls(bool on);
    void OnLevelLoaded();
    void OnPedestal(const GetGauntletAnimMessage& message);
    void OnUISequenceDone();
    void ExitCancelled(Entity who);
    void RaiseCorruption();
    void OpenDoorOfGroup(Entity member);
    Entity PedestalHint(Entity at) const;

    // The player's parts and the poses the sequences give it.
    bool Grounded(Entity who) const;
    void WaitUntilGrounded(FrameTimeSource& source, Entity who) const;
    void SetAlpha(Entity who, float alpha) const;
    void SetCorruptionParameter(Entity who, float value) const;
    void RestCorruptionParameter(Entity who) const { SetCorruptionParameter(who, corruption * 0.25f); }
    void Play(Entity who, const char* animation, bool loop, float timeScale = 1) const;
    void Queue(Entity who, const char* animation, bool loop, float mix, float timeScale) const;
    // The gauntlet's glow follows the hand; `aim` (when given) points the arm and
    // the eyes at a world point this frame.
    void Pose(Entity who, const Vec3* aim, Vec2 eyes) const;
    const char* Gloved(const char* plain, const char* gloved) const;
    void SetPlayerControl(bool on) const; // the player system's mask bit
    void ShowHud(bool shown) const;
    void ScreenDistortion(float amount) const;

    PlayerSystem* Players() const;
    Transform* TransformOf(Entity e) const;
    Sprite* SpriteOf(Entity e) const;
    template <typename T>
    T* Find(Entity e, int type) const;

    bool m_holdsSequence = false;  // a sequence of ours set SequenceActive and has not cleared it
    bool m_holdsControls = false;  // a sequence switched the player's controls (and system) off
    Vec2 m_blurStep;               // the blur's step before the corrupted ending advanced it
    bool m_blurAdvanced = false;
};
