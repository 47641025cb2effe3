#pragma once
// The player character and its clone: input to movement, the animation state
// machine, boxes, the trigger regions a character walks into, and the player's
// set-up when a scene or a level starts. The clone's projection, the aiming beam
// and the swap are the same system's (PlayerClone.cpp). Frame system 10, after
// physics and doors: it sees this frame's contacts and sets the velocities that
// the next frame integrates.
//
//   SpawnPlayer    player, clone, shot, beam and flare, in both rooms (scenes call it)
//   Receive        1 the clone touches the player, 7 a level started (reset),
//                  8 trigger regions (the shot's rules first), 9 box proximity,
//                  10 a door pressing into the clone
//   Update         recall coroutine -> per character (player, then an active clone):
//                  fall check, debug flight, [player: aim, shots, clone, swap],
//                  Move, StepAnimation -> grab toggle -> grab counters
//   Subject        22 room exit, 24/25 pedestal, 28 ending: called at once
//
// Every component is read in room slot 0's manager set (the current room) unless
// said otherwise; the player, the clone and their companions live in both sets.
#include "core/CoroBehaviour.h"
#include "core/ISystem.h"
#include "core/Math.h"
#include "ecs/Component.h"
#include "ecs/Observer.h"
#include <cstdint>
#include <string>

struct Player;
struct PlayerCollision;
struct RigidBody;
struct Collider;
struct Transform;
struct Sprite;
struct SpineAnimation;
struct ParticleEmitter;
class World;
namespace skel {
class Bone;
}

class PlayerSystem : public ISystem, public Listener, public Subject, public CoroBehaviour {
public:
    // Movement.
    static constexpr float FallSpeed = -60.0f;   // falling faster than this starts the fall animation
    static constexpr float FlightSpeed = 400.0f; // debug flight, units per second
    static constexpr float GrabReach = 20.0f;    // a box follows while the character stands this close to its level
    static constexpr float HeldBoxWeight = 1.0f, ParkedBoxWeight = 9999.0f;
    static constexpr int32_t GrabFrames = 2;     // frames a grab lasts without a new proximity contact
    // Aiming and shots.
    static constexpr uint8_t AimMask = 0xEA;     // what stops the aiming beam: tags 1, 3, 5, 6, 7
    static constexpr uint8_t TransferMask = 0xEC; // what stops the transfer preview: tags 2, 3, 5, 6, 7
    static constexpr float ArmDeadRadius = 30.0f; // closer than this, aim from the body's centre
    static constexpr float SnapBand = 28.0f;     // a little behind the arm snaps straight up or down
    static constexpr float SnapLatch = 9.0f;
    static constexpr float BeamThickness = 35.0f;
    static constexpr float RecallSeconds = 0.3f;
    static constexpr int32_t IdleShotTag = 2, TransferShotTag = 5;
    static constexpr const char* IdleAimingAnimation = "character_Idle_Aiming";

    PlayerSystem();
    std::string GetName() override { return "Player System"; }
    bool Init() override;
    void Update(float dt) override;
    void Receive(const Message& message) override;

    // The gameplay and main-menu scenes call this when they load. A player made
    // by an earlier call is destroyed first: there is one player.
    void SpawnPlayer();
    // Every player back at the level's spawn, facing right, clone and shot hidden.
    void ResetPlayers();
    // Carrying the gauntlet: aiming allowed, gloved animations, the gauntlet's glow.
    void SetGauntlet(bool on);
    // Turns a character: mirrors its skeleton when it faces the other way.
    void SetFacing(Entity character, bool right);

    // --- the clone and its shot (PlayerClone.cpp) ---
    void FireShot(Vec3 origin, Vec3 velocity);
    void DespawnShot();
    void SpawnClone(Vec3 position, Vec3 velocity);
    void ShowClone();
    void HideClone();
    // Starts the 0.3 s fade; false while one runs or when no clone is out.
    bool RecallClone();
    void PlaceBeam(Vec3 start, Vec3 end, float angle, bool lit);
    void HideBeam();
    // For the scripted sequences, while this system is masked off: the particle
    // link points at the hand and the clone, and the arm, head and neck pointed
    // at a world point for this frame.
    void LinkHand();
    void AimAt(Vec3 end);

    bool PlayerExists() const;
    Player* PlayerOf(Entity character) const;

    Entity m_player = NoEntity;
    Entity m_clone = NoEntity;
    Entity m_beam = NoEntity;
    bool m_projectileInFlight = false;
    bool m_cloneActive = false;    // the clone is in the room
    bool m_flying = false;         // debug flight (key Y)
    bool m_grabMode = false;       // push and pull
    bool m_aiming = false;
    bool m_recalling = false;
    bool m_cloneShot = true;       // the flying shot makes a clone (true) or swaps (false)
    float m_savedWeight = 0;       // the player's weight at spawn, restored when flight ends
    float m_cloneHalfHeight = 0;   // the clone collider's half height as loaded
    bool m_hasGauntlet = false;
    bool m_controlsEnabled = true; // switched by the room-transition sequences
    Vec3 m_shotVelocity;
    bool m_aimUpLatch = false;     // which way a snapped aim points: up while set

    // Shared with the footstep callbacks.
    bool inWater = false;
    Entity lastBox = NoEntity;     // the last box that sent a proximity contact

private:
    // The components of one character in the current room.
    struct Character {
        Entity entity = NoEntity;
        Player* player = nullptr;
        Transform* transform = nullptr;
        RigidBody* body = nullptr;
        Collider* collider = nullptr;
        SpineAnimation* skeleton = nullptr;
        ParticleEmitter* emitter = nullptr;
        bool valid() const { return player && transform && body; }
    };
    Character Parts(Entity entity) const;

    void UpdateCharacter(Entity entity);
    void ToggleFlight(Character& c);
    void Fly(Character& c);
    void Move(Character& c);
    void StepAnimation(Character& c);
    void UpdateGrab();
    void OnLevelStarted();
    void OnTrigger(const PlayerCollision& m);
    bool OnShotTrigger(const PlayerCollision& m);
    void OnBoxProximity(const PlayerCollision& m);
    void SetGrabbedBox(Player& p, Entity box);
    void ReleaseBox(Player& p);
    void OnFootstep(Entity character);
    void InstallFootsteps(Entity character, const char* eventName);
    void DestroyCompanions();

    // Clone steps A to F, for the player, before it moves (PlayerClone.cpp).
    void UpdateClone(Character& player);
    Vec3 AimVector(const Character& player, Vec3 arm);
    void PreviewTransfer(Vec3 arm);
    void Aim(Character& player, Vec3 arm, Vec3 aim);
    void AimBones(Character& player, Vec3 end);
    void LinkHand(const Character& player);
    void ControlShot(Character& player, Vec3 arm, Vec3 aim);
    void Transfer(Character& player, Vec3 arm);
    void LandTransferShot(Character& player);
    void BurstShot(int32_t side);
    bool ArmPoint(const Character& player, Vec3& arm) const;

    // Switching an entity's parts on and off (PlayerClone.cpp).
    enum PartBits : unsigned {
        PartSprite = 1, PartBody = 2, PartCollider = 4, PartLight = 8, PartSkeleton = 16,
    };
    void Switch(Entity entity, unsigned parts, bool on, int slot) const;
    void SwitchBothRooms(Entity entity, unsigned parts, bool on) const;

    // Lookups in one room slot's manager set; null when missing.
    Component* FindPart(Entity entity, int type, int slot) const;
    template <typename T>
    T* Find(Entity entity, int type, int slot = 0) const {
        return static_cast<T*>(FindPart(entity, type, slot));
    }
    ParticleEmitter* EmitterOf(Entity entity) const;
    void StartEmitter(Entity entity, int32_t eventType) const;
    void StopEmitter(Entity entity, int32_t eventType) const;
    void SetEmitterSide(Entity entity, int32_t eventType, int32_t side) const;
    // The input's held and pressed action bits of this frame.
    static uint8_t Held();
    static uint16_t Pressed();
    void PlaySound(const std::string& name, Entity owner, bool allowOverlap) const;
    void StopSound(const std::string& name, Entity owner) const;
    void PostTelemetry(int32_t kind) const;
    World* TheWorld() const;

    Entity m_projectile = NoEntity;
    Entity m_flare = NoEntity;
    bool m_flightKeyLatch = false;  // one debug-flight toggle per press of Y
    bool m_settingsListening = false;
    bool m_posedMirrored = false;   // the player's skeleton as last posed: mirrored or not
};
