// The player controller: set-up, the frame step, movement, the animation state
// machine, boxes and trigger regions. The clone's steps are in PlayerClone.cpp.
//
//   SpawnPlayer / ResetPlayers / message 7   what a scene and a level start do
//   Update                                   the frame step, in order
//   Move                                     run, jump, push and pull, the backwards run
//   StepAnimation                            request states -> animations, effects, sounds
//   Receive                                  contacts, triggers, box proximity, doors
//   footsteps                                the skeletons' events
#include "gameplay/PlayerSystem.h"
#include "audio/AudioSystem.h"
#include "content/LevelLoader.h"
#include "content/ObjectLoader.h"
#include "core/Engine.h"
#include "core/Input.h"
#include "ecs/Message.h"
#include "ecs/MessageSystem.h"
#include "ecs/TransformManager.h"
#include "ecs/World.h"
#include "gameplay/CameraSystem.h"
#include "gameplay/Player.h"
#include "gameplay/PlayerManager.h"
#include "physics/Collider.h"
#include "physics/CollisionDetection.h"
#include "physics/RigidBody.h"
#include "platform/spine/AnimationState.h"
#include "platform/spine/SkeletonData.h"
#include "platform/spine/Skeleton.h"
#include "platform/spine/TrackEntry.h"
#include "render/ParticleEmitter.h"
#include "render/ParticleSystem.h"
#include "render/SpineAnimManager.h"
#include "render/Sprite.h"
#include "settings/SettingsLoader.h"
#include <algorithm>
#include <cstring>

namespace {
// Sound names the controller plays (held as strings: Play takes a reference).
const std::string SoundJump = "PlayerJump";
const std::string SoundLand = "PlayerLand";
const std::string SoundPushBox = "PushBox";
const std::string SoundCloneWall = "CloneWallSound";
const std::string SoundAiming = "PlayerAiming";

// Compared with the names of the skeletons' events, so these must match the animation data
// exactly.
constexpr const char* PlayerFootsteps = "character_Footsteps";
constexpr const char* CloneFootsteps = "clone_Footsteps";
constexpr int KeyY = 25; // action code of the debug-flight key

// Particle event types of the characters and boxes.
constexpr int32_t EmitterFootstep = 1, EmitterJump = 2, EmitterLand = 3, EmitterGauntlet = 16;
constexpr int32_t EmitterBoxDust = 10, EmitterBoxHighlight = 12, EmitterBoxHighlightLight = 13;

// One animation in its three variants: the player's, the gloved player's and the clone's.
enum AnimationRow { RowIdle, RowRun, RowJump, RowFall, RowPush, RowPull, RowGrabIdle, RowRunBackwards };
// A null name means that the variant does not exist; PlayAnimation then leaves the current
// animation running.
struct AnimationNames {
    const char* plain;
    const char* gloved;
    const char* clone;
};
// Indexed by AnimationRow, so the rows must stay in the order of that enum.
constexpr AnimationNames Animations[] = {
    {"character_Idle", "character_Idle_Gloved", "clone_Idle"},
    {"character_Run", "character_Run_Gloved", "clone_Run"},
    {"character_Jump", "character_Jump_Gloved", "clone_Jump"},
    {"character_Fall", "character_Fall_Gloved", "clone_Fall"},
    {"character_Push", "character_Push_Gloved", "clone_Push"},
    {"character_Pull", "character_Pull_Gloved", "clone_Pull"},
    {"character_Idle_PushPull", "character_Idle_PushPull_Gloved", "clone_Idle_PushPull"},
    {"character_Run_Backwards_Gloved", "character_Run_Backwards_Gloved", nullptr}, // the player's only
};

// What a request state starts; the state then moves to the steady value after it.
struct StateAnimation {
    int32_t state;
    AnimationRow row;
    bool loop;
    float timeScale;
};
// LandStart and ProjectStart have no row, because StepAnimation deals with them itself. Each state
// listed here must have its steady state at the next number, such as PushStart 18 and Push 19.
constexpr StateAnimation StateAnimations[] = {
    {IdleStart, RowIdle, true, 1.0f},         {RunStart, RowRun, true, 1.75f},
    {JumpStart, RowJump, false, 1.0f},        {FallStart, RowFall, true, 1.0f},
    {PushStart, RowPush, true, 1.25f},        {PullStart, RowPull, true, 1.25f},
    {GrabIdleStart, RowGrabIdle, true, 1.0f}, {RunBackwardsStart, RowRunBackwards, true, 2.0f},
};

void PlayAnimation(SpineAnimation* animation, const char* name, bool loop, float timeScale) {
    if (!animation || !animation->state || !name)
        return;
    // Track 0 carries the whole-body animation, so a new one replaces what was playing there.
    if (skel::TrackEntry* entry = animation->state->setAnimation(0, name, loop))
        entry->timeScale = timeScale;
}

bool Is(const char* name, const char* expected) { return std::strcmp(name, expected) == 0; }
bool Contains(const char* name, const char* part) { return std::strstr(name, part) != nullptr; }
} // namespace

PlayerSystem::PlayerSystem() = default;

uint8_t PlayerSystem::Held() {
    Input* input = GetEngine().input;
    // Without input no bit is set, which reads as no key held.
    return input ? input->held : 0;
}

uint16_t PlayerSystem::Pressed() {
    Input* input = GetEngine().input;
    return input ? input->pressed : 0;
}

World* PlayerSystem::TheWorld() const { return GetEngine().world; }

// Null covers every way a part can be missing: no world, no entity, no manager or no component.
// The slot picks which of the two room sets is searched.
Component* PlayerSystem::FindPart(Entity entity, int type, int slot) const {
    World* world = TheWorld();
    if (!world || !entity)
        return nullptr;
    BaseComponentManager* manager = world->GetManager(slot, type);
    return manager ? manager->Find(entity) : nullptr;
}

ParticleEmitter* PlayerSystem::EmitterOf(Entity entity) const {
    return Find<ParticleEmitter>(entity, CParticleEmitter);
}

void PlayerSystem::StartEmitter(Entity entity, int32_t eventType) const {
    if (ParticleEmitter* emitter = EmitterOf(entity))
        ParticleSystem::StartEmitter(*emitter, eventType);
}

void PlayerSystem::StopEmitter(Entity entity, int32_t eventType) const {
    if (ParticleEmitter* emitter = EmitterOf(entity))
        ParticleSystem::StopEmitter(*emitter, eventType);
}

void PlayerSystem::SetEmitterSide(Entity entity, int32_t eventType, int32_t side) const {
    ParticleEmitter* emitter = EmitterOf(entity);
    // This only stores the side, so callers set it before they start the emitter.
    if (EmitterBehaviour* e = emitter ? emitter->Find(eventType) : nullptr)
        e->sideValue = side;
}

void PlayerSystem::PlaySound(const std::string& name, Entity owner, bool allowOverlap) const {
    if (AudioSystem* audio = GetEngine().audio)
        audio->Play(name, owner, allowOverlap);
}

void PlayerSystem::StopSound(const std::string& name, Entity owner) const {
    AudioSystem* audio = GetEngine().audio;
    if (audio && audio->IsPlaying(name)) // nothing to stop is not worth a line
        audio->Stop(name, owner);
}

void PlayerSystem::PostTelemetry(int32_t kind) const {
    if (MessageSystem* messages = GetEngine().messageSystem) {
        TelemetricMessage m;
        m.kind = kind;
        messages->Post(m);
    }
}

Player* PlayerSystem::PlayerOf(Entity character) const { return Find<Player>(character, CPlayer); }

bool PlayerSystem::PlayerExists() const {
    World* world = TheWorld();
    // A remembered id is not enough: the entity must still have its record and its Player
    // component.
    return m_player && world && world->GetRecord(m_player) && PlayerOf(m_player);
}

// Gathers the parts of one character for one step. Missing parts are null, so callers test valid()
// first and then the skeleton and emitter separately.
PlayerSystem::Character PlayerSystem::Parts(Entity entity) const {
    Character c;
    c.entity = entity;
    c.player = PlayerOf(entity);
    c.transform = Find<Transform>(entity, CTransform);
    c.body = Find<RigidBody>(entity, CRigidBody);
    c.collider = Find<Collider>(entity, CCollider);
    c.skeleton = Find<SpineAnimation>(entity, CSpineAnimation);
    c.emitter = EmitterOf(entity);
    return c;
}

bool PlayerSystem::Init() {
    Engine& engine = GetEngine();
    engine.player = this;
    // Registration is skipped silently when a system is not there yet, so both must exist before
    // Init for messages and contacts to arrive.
    if (engine.messageSystem)
        engine.messageSystem->AddListener(this);
    if (engine.collisionDetection)
        engine.collisionDetection->AddObserver(this);
    m_flying = false;
    return true;
}

// ---- set-up ---------------------------------------------------------------------------

void PlayerSystem::DestroyCompanions() {
    World* world = TheWorld();
    if (!world)
        return;
    bool destroyed = false;
    for (Entity e : {m_player, m_clone, m_projectile, m_beam, m_flare}) {
        // An entity may already have gone with its scene, so its record is checked before it is
        // destroyed.
        if (e && world->GetRecord(e)) {
            world->DestroyEntity(e);
            destroyed = true;
        }
    }
    if (destroyed)
        for (int slot = 0; slot < 2; ++slot) {
            // Done once after all five rather than after each, and for both room sets, because the
            // entities live in both.
            if (TransformManager* transforms = world->Transforms(slot))
                transforms->Compact();
            if (BaseComponentManager* sprites = world->GetManager(slot, CSprite))
                sprites->Compact();
        }
    // Cleared even when nothing was destroyed, so no stale id is left for the next spawn.
    m_player = m_clone = m_projectile = m_beam = m_flare = NoEntity;
}

// Builds the player and its companions, all hidden. OnLevelStarted later places and shows the
// player.
void PlayerSystem::SpawnPlayer() {
    Engine& engine = GetEngine();
    // The flag keeps the settings from being added as a listener again on each scene load.
    if (!m_settingsListening && engine.settings && engine.messageSystem) {
        engine.messageSystem->AddListener(engine.settings); // the settings record each level reached
        m_settingsListening = true;
    }
    // A scene reloaded in place made a player already: it goes with its companions.
    DestroyCompanions();
    DestroyAll();
    // A recall cut short by a reload does not reach the line that clears m_recalling; left true,
    // it would make RecallClone refuse every later call.
    m_recalling = m_aiming = m_grabMode = m_projectileInFlight = m_cloneActive = false;
    ObjectLoader* prefabs = engine.objectLoader;
    World* world = TheWorld();
    if (!prefabs || !world)
        return;
    SettingsLoader* settings = engine.settings;
    // A configured name wins if there is one; an empty player name gives "Player".
    auto name = [&](const std::string& configured, const char* fallback) {
        return settings && !configured.empty() ? configured : std::string(fallback);
    };

    m_player = prefabs->Instantiate(name(settings ? settings->playerName : "", "Player"), true, World::SlotBoth);
    Player* player = PlayerOf(m_player);
    if (!player) {
        // Without a Player component nothing further is spawned, and the cleared id makes
        // PlayerExists false.
        m_player = NoEntity;
        return;
    }
    // The store of slot 0 is enough, as one store serves both room sets.
    if (auto* players = world->Manager<PlayerManager>(0, CPlayer))
        players->player = m_player;
    // Hidden until ResetPlayers switches the sprite on in slot 0.
    for (int slot = 0; slot < 2; ++slot)
        Switch(m_player, PartSprite, false, slot);
    InstallFootsteps(m_player, PlayerFootsteps);

    if (!player->clone) {
        m_clone = prefabs->Instantiate(name(settings ? settings->cloneName : "", "Clone"), true, World::SlotBoth);
        player->clone = m_clone;
        HideClone();
        // The full height as the prefab gives it, read before any SpawnClone halves it.
        if (Collider* c = Find<Collider>(m_clone, CCollider))
            m_cloneHalfHeight = c->HalfHeight;
        InstallFootsteps(m_clone, CloneFootsteps);
    }
    if (!player->projectile) {
        m_projectile =
            prefabs->Instantiate(name(settings ? settings->projectileName : "", "PlayerProjectile"), true, World::SlotBoth);
        player->projectile = m_projectile;
        // Brings the new shot into its resting state: hidden, not in flight, with the idle tag.
        DespawnShot();
    }
    m_beam = player->beam = prefabs->Instantiate("PlayerAimingBeam", true, World::SlotBoth);
    m_flare = player->flare = prefabs->Instantiate("AimingFlare", true, World::SlotBoth);
    HideBeam();
    // ToggleFlight sets the weight to 0 and restores it from here.
    if (RigidBody* body = Find<RigidBody>(m_player, CRigidBody))
        m_savedWeight = body->Weight;
    // AimBones needs to know which way the last pose faced, even on the first frame.
    if (SpineAnimation* a = Find<SpineAnimation>(m_player, CSpineAnimation))
        m_posedMirrored = a->skeleton && a->skeleton->scaleX < 0;
}

void PlayerSystem::ResetPlayers() {
    World* world = TheWorld();
    auto* players = world ? world->Manager<PlayerManager>(0, CPlayer) : nullptr;
    if (!players)
        return;
    LevelLoader* levels = GetEngine().levelLoader;
    const LevelRecord* level = levels ? levels->Find(levels->currentLevel) : nullptr;
    // The clone's record is in the same store and is skipped; the clone is reset through HideClone
    // below.
    for (auto& [entity, player] : players->components) {
        if (!player.original)
            continue;
        Character c = Parts(entity);
        // Without a level record the player stays where it is, but everything else is still reset.
        if (c.transform && level) {
            c.transform->position = {level->spawn.x, level->spawn.y};
            // The spawn point's z is the depth, not a third coordinate of the position.
            c.transform->depth = level->spawn.z;
            c.transform->dirty = true;
        }
        if (c.body)
            c.body->Velocity = {};
        // Not an idle request: Move picks the first real state once it sees the ground or a
        // direction.
        player.state = Spawned;
        player.dead = false;
        player.facingRight = true;
        // May post a leave message if the clone stood in a region, so a button it held is told.
        HideClone();
        DespawnShot();
        Switch(entity, PartSprite | PartLight, true, 0);
        SetFacing(entity, true);
        SetFacing(m_clone, true);
        HideBeam();
        // 4 and 14 are the beam's wave and sparks, named EmitterBeamWave and EmitterBeamSparks in
        // PlayerClone.cpp.
        StopEmitter(m_beam, 4);
        StopEmitter(m_beam, 14);
        StopSound(SoundAiming, entity);
        m_aiming = false; // the beam is gone with the aim
    }
    // Posted after the loop, when the player already stands at the spawn point.
    if (level && level->isEnterAnimation && GetEngine().messageSystem)
        GetEngine().messageSystem->Post(Message(MsgPlayerSignal, m_player)); // the entry walk
}

void PlayerSystem::SetGauntlet(bool on) {
    // This flag gates aiming and firing, and it chooses the gloved animations. The animation now
    // playing is not changed; the next requested state picks up the new variant.
    m_hasGauntlet = on;
    if (on)
        StartEmitter(m_player, EmitterGauntlet);
    else
        StopEmitter(m_player, EmitterGauntlet);
}

void PlayerSystem::SetFacing(Entity character, bool right) {
    // The skeletons face +x as exported: mirrored means facing left.
    if (SpineAnimation* a = Find<SpineAnimation>(character, CSpineAnimation); a && a->skeleton) {
        // Negating keeps the size of the scale: -0.5 becomes 0.5. Testing first makes repeated
        // calls with the same side harmless.
        bool facesRight = a->skeleton->scaleX > 0;
        if (facesRight != right)
            a->skeleton->scaleX = -a->skeleton->scaleX;
    }
    // A mirrored mesh winds the other way round.
    for (int slot = 0; slot < 2; ++slot)
        if (Sprite* sprite = Find<Sprite>(character, CSprite, slot))
            sprite->flip = right ? FlipNone : FlipRasterizer;
    // Movement, grabbing and aiming read this field rather than the skeleton, so it has to change
    // together with it.
    if (Player* p = PlayerOf(character))
        p->facingRight = right;
}

void PlayerSystem::OnLevelStarted() {
    CameraSystem* camera = GetEngine().camera;
    // A level without a player gets camera mode 0 and no run speed, since there is nobody to
    // follow.
    if (!PlayerExists()) {
        if (camera) {
            camera->currentMode = 0;
            camera->runSpeed = 0;
        }
        return;
    }
    // A trigger remembered from the last level must not count in the new one.
    if (RigidBody* body = Find<RigidBody>(m_player, CRigidBody))
        body->previousInTrigger = false;
    Switch(m_player, PartSprite | PartLight, false, 1); // drawn once, in the current room
    // Runs before the gauntlet and camera are set, so both apply to a player already in place.
    ResetPlayers();
    LevelLoader* levels = GetEngine().levelLoader;
    const LevelRecord* level = levels ? levels->Find(levels->currentLevel) : nullptr;
    // With no level record the player has no gauntlet.
    SetGauntlet(level && level->canSpawnClone);
    // Mode 1 follows the player and is filled in only if the camera has it.
    if (camera && camera->modes.size() > 1) {
        camera->modes[1].target = m_player;
        Player* p = PlayerOf(m_player);
        camera->runSpeed = p ? p->RunSpeed : 0;
    }
}

// ---- the frame ------------------------------------------------------------------------

void PlayerSystem::Update(float dt) {
    // Coroutines go on even without a player. A recall that ends here has hidden the clone before
    // it would be updated below.
    ResumeAll(dt);
    if (!PlayerExists())
        return;
    // The player first, so that its aim and shots lead and the clone follows.
    UpdateCharacter(m_player);
    UpdateCharacter(m_clone);
    // Runs after both characters have moved, so a grab key pressed now changes movement from the
    // next frame on.
    UpdateGrab();
    if (SpineAnimation* a = Find<SpineAnimation>(m_player, CSpineAnimation))
        m_posedMirrored = a->skeleton && a->skeleton->scaleX < 0; // as the animation system poses it next
}

void PlayerSystem::UpdateCharacter(Entity entity) {
    Character c = Parts(entity);
    if (!c.valid())
        return;
    Player& p = *c.player;
    // A hidden clone stands where it was recalled: nothing of it moves, plays or emits.
    if (!p.original && !m_cloneActive)
        return;
    // The threshold is negative, so this means falling faster than it. Push and Pull are left
    // alone, so a character holding a box does not break into the fall animation. StepAnimation
    // turns FallStart into Fall in the same frame, so it is requested once per fall.
    if (c.body->Velocity.y < FallSpeed && p.state != Fall && p.state != Push && p.state != Pull)
        p.state = FallStart;
    ToggleFlight(c);
    // Only the player aims and fires; the clone goes straight to its movement.
    if (p.original)
        UpdateClone(c);
    if (m_flying)
        Fly(c);
    else
        Move(c);
    // Last, so that it sees the state Move has just requested.
    StepAnimation(c);
}

void PlayerSystem::ToggleFlight(Character& c) {
    Input* input = GetEngine().input;
    if (!input || !input->IsDown(KeyY)) {
        // Letting go of the key readies it for the next press.
        m_flightKeyLatch = false;
        return;
    }
    if (m_flightKeyLatch)
        return; // one toggle per press, for the first character visited
    // The player is visited first, so the clone finds the latch set and the mode is not toggled
    // back in the same frame.
    m_flightKeyLatch = true;
    m_flying = !m_flying;
    // Without weight the character hangs where it is when no direction is held.
    c.body->Weight = m_flying ? 0.0f : m_savedWeight;
}

void PlayerSystem::Fly(Character& c) {
    uint8_t held = Held();
    Vec3& v = c.body->Velocity;
    // Up wins over down and left wins over right. With neither held the speed is 0 at once.
    v.y = (held & HeldUp) ? FlightSpeed : (held & HeldDown) ? -FlightSpeed : 0.0f;
    v.x = (held & HeldLeft) ? -FlightSpeed : (held & HeldRight) ? FlightSpeed : 0.0f;
}

void PlayerSystem::Move(Character& c) {
    // With controls off the velocity is left untouched, so a sequence can drive the character.
    if (!m_controlsEnabled)
        return;
    RigidBody& body = *c.body;
    Player& p = *c.player;
    const uint8_t held = Held();
    const bool grounded = body.Has(RigidBody::BlockedBottom);
    // The sideways speed starts from 0 each frame: letting go of the key stops the character at
    // once. The vertical speed carries on.
    Vec3 v{0, body.Velocity.y, body.Velocity.z};
    const bool left = held & HeldLeft, right = held & HeldRight;

    // True for neither key and for both, so left and right together mean standing still.
    if (left == right) {
        if (m_grabMode) {
            // Requests the state once; repeating it each frame would restart the animation.
            if (p.state != GrabIdle)
                p.state = GrabIdleStart;
        } else if (grounded) {
            // Landing takes two frames: Fall (7) becomes LandStart (8), which StepAnimation turns
            // into Land (9). In the next frame Land becomes IdleStart and then Idle.
            if (p.state == Fall)
                p.state = LandStart;
            else if (p.state != Idle && p.state != LandStart)
                p.state = IdleStart;
        }
    } else {
        const bool toRight = right;
        // Applies in the air as well, where the state is left alone and only the speed changes.
        v.x = toRight ? p.RunSpeed : -p.RunSpeed;
        // A character facing left with right held moves to the right but not forward: with a box
        // it pulls, otherwise it may run backwards.
        const bool forward = toRight == p.facingRight;
        if (m_grabMode && (p.original || m_cloneActive)) {
            // Holding a box: forward pushes, backward pulls, and the character keeps its facing.
            if (forward && p.state != Push)
                p.state = PushStart;
            else if (!forward && p.state != Pull)
                p.state = PullStart;
        } else {
            if (grounded) {
                if (p.state == Fall) {
                    p.state = LandStart;
                } else if (p.state != Run && p.state != LandStart && p.state != RunBackwards) {
                    // Needs the aim key held and no clone out, the same conditions under which the
                    // beam can aim a new clone.
                    const bool backwards = !forward && (held & HeldAim) && m_hasGauntlet && !m_cloneActive;
                    p.state = backwards ? RunBackwardsStart : RunStart;
                }
            }
            // Aiming with the gauntlet, the character keeps facing its aim and walks backwards.
            if (!(m_hasGauntlet && m_aiming && !forward))
                SetFacing(c.entity, toRight);
        }
    }

    // Holding up counts as well as a press, so a held key jumps again on each landing.
    const bool jump = (held & HeldUp) || (Pressed() & PressedJump);
    if (jump && !m_grabMode && grounded) {
        if (p.original)
            PostTelemetry(0);
        // Replaces any idle, run or landing request made above in this frame.
        p.state = JumpStart;
        // Set, not added: each jump rises at the same speed.
        v.y = p.JumpSpeed;
    }
    body.Velocity = {v.x, v.y, body.Velocity.z};
}

// Works in two parts: the switch gives each state its effects, then the table starts the
// animation. Cases that return skip the table; those that break go on to it.
void PlayerSystem::StepAnimation(Character& c) {
    Player& p = *c.player;
    const Entity e = c.entity;
    switch (p.state) {
    case JumpStart:
        if (p.original) {
            // In water the player's jump makes neither particles nor sound.
            if (!inWater) {
                StartEmitter(e, EmitterJump);
                PlaySound(SoundJump, e, false);
            }
        } else {
            StartEmitter(e, EmitterJump);
            if (m_cloneActive)
                PlaySound(SoundJump, e, false);
        }
        break;
    case LandStart:
        if (!inWater) {
            StartEmitter(e, EmitterLand);
            PlaySound(SoundLand, e, false);
        }
        p.state = Land; // the fall animation plays on until the next state
        return;
    case ProjectStart:
        PlaySound(p.ProjectSound, NoEntity, false);
        // No animation of its own: the one that was playing goes on.
        p.state = Project;
        return;
    case PushStart:
    case PullStart:
        // Dust kicked up behind the box, mirrored with the character's facing.
        if (lastBox) {
            bool push = p.state == PushStart;
            // Pushing to the right and pulling while facing left give side 0; the other two
            // combinations give side 1.
            SetEmitterSide(lastBox, EmitterBoxDust, (push == p.facingRight) ? 0 : 1);
            StartEmitter(lastBox, EmitterBoxDust);
        }
        break;
    case GrabIdleStart:
        if (lastBox)
            StopEmitter(lastBox, EmitterBoxDust);
        break;
    case Push:
    case Pull: {
        const Vec3& before = c.body->PreviousPosition;
        // Silent while the character strains against a box that does not move, since its position
        // then equals the previous one.
        bool moved = c.transform->position.x != before.x || c.transform->position.y != before.y;
        if (moved && (p.original || m_cloneActive))
            PlaySound(SoundPushBox, e, false);
        return;
    }
    default: break;
    }

    // Steady states match no row, so a running animation is not restarted each frame.
    for (const StateAnimation& row : StateAnimations) {
        if (row.state != p.state)
            continue;
        const AnimationNames& names = Animations[row.row];
        const char* name = !p.original ? names.clone : m_hasGauntlet ? names.gloved : names.plain;
        // The clone has no aiming pose, so this replaces the player's idle only.
        if (row.state == IdleStart && p.original && m_aiming)
            name = IdleAimingAnimation;
        PlayAnimation(c.skeleton, name, row.loop, row.timeScale);
        // The steady value after the request: RunStart 2 becomes Run 3.
        p.state = row.state + 1;
        return;
    }
}

void PlayerSystem::UpdateGrab() {
    if (Pressed() & PressedGrab) {
        // A press with no box near is undone further down in this same call, because both counters
        // are below 1.
        m_grabMode = !m_grabMode;
        if (!m_grabMode && lastBox)
            StopEmitter(lastBox, EmitterBoxDust);
    }
    Player* player = PlayerOf(m_player);
    Player* clone = PlayerOf(m_clone);
    // Counts down once per frame and rests at -1. A counter filled to 3 goes 2, 1, 0, and at 0 the
    // box is let go unless a proximity message refilled it.
    for (Player* p : {player, clone})
        if (p)
            p->grabCounter = std::max(p->grabCounter - 1, -1);
    if (player && player->grabCounter < 1) {
        // Grab mode ends once neither character is near a box.
        if (!clone || clone->grabCounter < 1)
            m_grabMode = false;
        // Tested separately from the mode: the player lets go of its own box even while the clone
        // is still near one and the mode stays on.
        if (player->grabbedBox)
            ReleaseBox(*player);
    }
    if (clone && clone->grabCounter < 1 && clone->grabbedBox)
        ReleaseBox(*clone);
}

void PlayerSystem::SetGrabbedBox(Player& p, Entity box) {
    // Called for every proximity message. Highlights start on a new box or after the counter ran
    // out, not each time, or they would restart every frame.
    if (box != p.grabbedBox) {
        if (p.grabbedBox) {
            StopEmitter(p.grabbedBox, EmitterBoxHighlight);
            StopEmitter(p.grabbedBox, EmitterBoxHighlightLight);
        }
        StartEmitter(box, EmitterBoxHighlight);
        StartEmitter(box, EmitterBoxHighlightLight);
    } else if (p.grabCounter < 1) {
        StartEmitter(box, EmitterBoxHighlight);
        StartEmitter(box, EmitterBoxHighlightLight);
    }
    p.grabbedBox = box;
    // Refilling is what keeps the box held; when messages stop, UpdateGrab counts down to the
    // release.
    p.grabCounter = GrabFrames;
}

void PlayerSystem::ReleaseBox(Player& p) {
    // Expects a box in grabbedBox. The counter is left alone, as callers have already seen it run
    // out.
    StopEmitter(p.grabbedBox, EmitterBoxHighlight);
    StopEmitter(p.grabbedBox, EmitterBoxHighlightLight);
    p.grabbedBox = NoEntity;
}

// ---- messages -------------------------------------------------------------------------

void PlayerSystem::Receive(const Message& message) {
    // The id decides which type As casts to, so each case must name the type that is posted under
    // that id.
    switch (message.id) {
    case MsgPlayerContact:
        if (Is(As<PlayerCollision>(message).nameB, "Player"))
            RecallClone(); // the clone walked into the player
        break;
    case MsgLevelLoaded: OnLevelStarted(); break;
    case MsgTriggerChanged: OnTrigger(As<PlayerCollision>(message)); break;
    case MsgCollisionDetected: OnBoxProximity(As<PlayerCollision>(message)); break;
    case MsgCollisionResolved: {
        const auto& m = As<PlayerCollision>(message);
        // The name must match "Clone" exactly, while any name containing "Door" counts as a door.
        if (Contains(m.nameA, "Door") && m.entity != 0 && Is(m.nameB, "Clone"))
            RecallClone(); // a door closing on the clone
        break;
    }
    default: break;
    }
}

void PlayerSystem::OnTrigger(const PlayerCollision& m) {
    // The shot's own rules come first. A trigger they do not handle goes on to the general rules
    // below.
    if (Is(m.nameA, "PlayerProjectile") && OnShotTrigger(m))
        return;
    const bool isPlayer = Is(m.nameA, "Player");
    // True on entering and false on leaving, as in the leave message of HideClone.
    const bool entry = m.extra.b;
    Transform* region = Find<Transform>(m.other, CTransform);
    const float regionX = region ? region->position.x : 0.0f;
    if (isPlayer && Contains(m.nameB, "Goal") && entry) {
        // The clone does not come along, so its fade begins before the exit walk is announced.
        RecallClone();
        RoomTransitAnimMessage exit;
        exit.entity = m_player;
        exit.x = regionX;
        Notify(exit);
        return;
    }
    // Handled on entering and on leaving; the flag in the message tells the two apart.
    if (isPlayer && Contains(m.nameB, "Pedestal")) {
        GetGauntletAnimMessage pedestal;
        // Someone wearing the gauntlet gives it back at the pedestal; otherwise it is picked up.
        pedestal.id = m_hasGauntlet ? MsgReturnGauntlet : MsgGetGauntlet;
        pedestal.entity = m_player;
        pedestal.x = regionX;
        pedestal.other = m.other;
        pedestal.flag = entry;
        Notify(pedestal);
        return;
    }
    if (isPlayer && Contains(m.nameB, "Ending") && entry)
        Notify(Message(MsgPlayerSignalDirect, m_player));
    if (Is(m.nameB, "CLTrigger") && entry)
        PlaySound(SoundCloneWall, m.entity, true);
    if (Contains(m.nameB, "Wave")) {
        StopEmitter(m_player, EmitterFootstep);
        // One flag for both characters, read by the jump, landing and footstep effects.
        inWater = entry;
    }
}

void PlayerSystem::OnBoxProximity(const PlayerCollision& m) {
    if (!(Is(m.nameA, "Player") || Is(m.nameA, "Clone")) || !Contains(m.nameB, "Box"))
        return;
    // Set before the checks below, so the dust effects may use a box that turns out not to be in
    // front.
    lastBox = m.other;
    Character c = Parts(m.entity);
    Transform* boxTransform = Find<Transform>(m.other, CTransform);
    RigidBody* box = Find<RigidBody>(m.other, CRigidBody);
    if (!c.valid() || !boxTransform || !box)
        return;
    const float bx = boxTransform->position.x, cx = c.transform->position.x;
    // The comparison is strict: a box at exactly the character's x is not in front on either side.
    if (c.player->facingRight ? !(bx > cx) : !(bx < cx))
        return; // only a box in front is grabbed
    SetGrabbedBox(*c.player, m.other);
    // Keeps a character standing on top of the box from dragging it; one standing lower than the
    // box passes.
    const bool level = c.transform->position.y - boxTransform->position.y < GrabReach;
    if (m_grabMode && level && box->Velocity.y > FallSpeed) {
        box->Weight = HeldBoxWeight;
        // Copying the speed moves box and character together, for pushing and for pulling alike.
        box->Velocity.x = c.body->Velocity.x;
        return;
    }
    // Not held: the box will not budge, and one falling away stops the character.
    box->Weight = ParkedBoxWeight;
    // Cleared each time, so a box just let go does not slide on with the speed copied to it above.
    box->Velocity.x = 0;
    if (box->Velocity.y <= FallSpeed)
        c.body->Velocity.x = 0;
}

// ---- footsteps ------------------------------------------------------------------------

void PlayerSystem::InstallFootsteps(Entity character, const char* eventName) {
    SpineAnimation* a = Find<SpineAnimation>(character, CSpineAnimation);
    if (!a || !a->state)
        return;
    // Captures the entity id rather than pointers, so each step looks up the current components.
    // The event name is kept as a bare pointer and must outlive the skeleton, which string
    // constants do.
    a->state->setListener([this, character, eventName](skel::AnimationState&, skel::EventType type,
                                                       skel::TrackEntry&, const skel::Event* event) {
        if (type == skel::EventType::Event && event && event->data && event->data->name == eventName)
            OnFootstep(character);
    });
}

void PlayerSystem::OnFootstep(Entity character) {
    Player* p = PlayerOf(character);
    // The animation of a hidden clone may still raise events, and they must not be heard or seen.
    // In water, steps are left out too.
    if (!p || inWater || (!p->original && !m_cloneActive))
        return;
    SetEmitterSide(character, EmitterFootstep, p->facingRight ? 0 : 1);
    StartEmitter(character, EmitterFootstep);
    // Overlap is allowed, so a quick step does not wait for the sound of the one before.
    PlaySound(p->WalkSound, character, true);
}
