// Room entry and exit walks, the gauntlet at its pedestal, the ending.
//
//   messages       what starts each sequence, what a level load refreshes
//   Update         the exit once grounded, the grab key at the pedestal, the bob
//   sequences      one coroutine body each, in the order a game meets them
//   the player     lookups and the poses the sequences give the character
#include "gameplay/TransitSystem.h"
#include "audio/AudioSystem.h"
#include "content/LevelLoader.h"
#include "core/CameraList.h"
#include "core/Engine.h"
#include "core/Input.h"
#include "core/Noise2D.h"
#include "core/Scene.h"
#include "core/SceneManager.h"
#include "ecs/Message.h"
#include "ecs/MessageSystem.h"
#include "ecs/TransformManager.h"
#include "ecs/World.h"
#include "gameplay/CameraSystem.h"
#include "gameplay/Door.h"
#include "gameplay/LevelGroups.h"
#include "gameplay/Player.h"
#include "gameplay/PlayerSystem.h"
#include "physics/AABBTree.h"
#include "physics/RigidBody.h"
#include "platform/spine/AnimationState.h"
#include "platform/spine/Bone.h"
#include "platform/spine/Skeleton.h"
#include "platform/spine/SkeletonData.h"
#include "platform/spine/TrackEntry.h"
#include "platform/StableMath.h"
#include "render/Graphics.h"
#include "render/LightingSystem.h"
#include "render/ParticleEmitter.h"
#include "render/ParticleSystem.h"
#include "render/SpineAnimation.h"
#include "render/Sprite.h"
#include "render/UVAnimation.h"
#include "settings/SettingsLoader.h"
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace {
// Sounds and music (Play takes a reference: no string is built per frame).
const std::string SoundTwitch = "ShortTwitch";
const std::string SoundGauntlet = "GetGauntlet";
const std::string SoundFusion = "Fusion";
const std::string MusicEnding = "CaveTrack1";
const std::string MusicMenuAfterCorruption = "NightJungle";

// Entities the sequences look up by name.
const std::string NameGauntlet = "Gauntlet";
const std::string NamePedestal = "Pedestal";
const std::string NameHint = "TutorialPressE";
const std::string NameQuestionMark = "QuestionMark";
const std::string NameQuestionMarkSmall = "QuestionMarkSmall";
const std::string NameCreditBackground = "CreditSceneBackground";
const std::string MenuLevel = "MainMenu";

constexpr const char* RunPlain = "character_Run";
constexpr const char* RunGloved = "character_Run_Gloved";
constexpr const char* IdlePlain = "character_Idle";
constexpr const char* IdleGloved = "character_Idle_Gloved";
constexpr const char* HandBone = "character_left_hand";
constexpr const char* ShoulderBone = "character_left_shoulder";
constexpr const char* EyeBones[] = {"character_left_eye", "character_right_eye"};

constexpr int32_t EmitterPedestal = 17;

// Camera close-up at the pedestal.
constexpr int CloseUpMode = 2;
constexpr float CloseUpZoom = 2.0f;
constexpr float CloseUpLead = 100.0f; // the view sits this far from the shoulder toward the pedestal
// Standing closer than StepBackReach to the pedestal, the player first backs off to StepBackTo.
constexpr float StepBackReach = 40.0f, StepBackTo = 65.0f, StepBackSpeed = 90.0f;

// The ending.
constexpr float EndingDrop = 1100.0f;     // the view sinks this far while the player walks off
constexpr float EndingWalkShare = 0.85f;  // of the player's run speed
// The aberration pass shifts colours by 2 % of the screen per unit of strength;
// the sequences' distortions are given as fractions of the screen.
constexpr float AberrationPerDistortion = 50.0f;

const Vec4 White{1, 1, 1, 1}, Black{0, 0, 0, 1};
const Vec4 GauntletFlash{1, 1, 1, 0.7f};

bool Finishing(const FrameTimeSource& source) { return source.get() == FLT_MAX; }

// Calls step(t, dt) at once and then once a frame until `seconds` have passed,
// t clamped to `seconds` on the last call (a coroutine being finished gets there
// in one step).
template <typename Step>
void Phase(FrameTimeSource& source, float seconds, Step step) {
    float t = 0, last = 0;
    for (;;) {
        float now = std::min(t, seconds);
        step(now, now - last);
        last = now;
        if (t >= seconds)
            return;
        source();
        t += source.get();
    }
}

// A draw of the C library's generator cut to 15 bits (0 to 32767, what the
// flickers' divisors are made for) over `divisor`, whatever RAND_MAX is here.
float Random01(float divisor) { return static_cast<float>(std::rand() & 0x7FFF) / divisor; }

void Post(const Message& message) {
    if (MessageSystem* messages = GetEngine().messageSystem)
        messages->Post(message);
}

void PlaySound(const std::string& name) {
    if (AudioSystem* audio = GetEngine().audio)
        audio->Play(name, NoEntity, false);
}
} // namespace

TransitSystem::TransitSystem() = default;

bool TransitSystem::Init() {
    Engine& engine = GetEngine();
    engine.transit = this;
    if (engine.messageSystem)
        engine.messageSystem->AddListener(this);
    if (engine.player)
        Subscribe(*engine.player);
    corruption = engine.settings ? engine.settings->corruption : 0;
    return true;
}

void TransitSystem::Shutdown() { DestroyAll(); }

// ---- messages -----------------------------------------------------------------------

void TransitSystem::Receive(const Message& message) {
    switch (message.id) {
    case MsgSceneStarted: OnSceneStarted(); break;
    case MsgLevelLoaded: OnLevelLoaded(); break;
    case MsgRoomExitAnim: {
        const auto& exit = As<RoomTransitAnimMessage>(message);
        targetX = exit.x;
        player = exit.entity;
        exitPending = true;
        break;
    }
    case MsgPlayerSignal:
        if (GetEngine().GetCurrentSceneIndex() == SceneIndexGameplay) {
            player = message.entity;
            Entity who = player;
            StartCoroutine([this, who](FrameTimeSource& s) { EntryWalk(s, who, EntrySeconds, WalkSpeed); });
        }
        break;
    case MsgGetGauntlet:
    case MsgReturnGauntlet: OnPedestal(As<GetGauntletAnimMessage>(message)); break;
    case MsgPlayerSignalDirect:
        if (endingPending)
            break; // one ending a game
        player = message.entity;
        endingPending = true;
        {
            Entity who = player;
            StartCoroutine([this, who](FrameTimeSource& s) { Ending(s, who, EndingWalkSeconds); });
        }
        break;
    case MsgUISequenceDone: OnUISequenceDone(); break;
    default: break;
    }
}

void TransitSystem::OnSceneStarted() {
    pedestalState = 0;
    exitPending = false;
    Abandon();
}

// A sequence still running when a scene or a room starts (a room reloaded in
// the middle of one) belongs to a player and a room that are gone: it is
// dropped, and what it held is given back.
void TransitSystem::Abandon() {
    DestroyAll();
    HoldSequence(false);
    HoldControls(false);
    endingPending = false;
}

void TransitSystem::HoldControls(bool on) {
    PlayerSystem* ps = Players();
    if (ps && (on || m_holdsControls))
        ps->m_controlsEnabled = !on;
    m_holdsControls = on;
}

void TransitSystem::HoldSequence(bool on) {
    Engine& engine = GetEngine();
    if (on)
        engine.stateFlags |= SequenceActive;
    else if (m_holdsSequence)
        engine.stateFlags &= ~SequenceActive;
    m_holdsSequence = on;
}

void TransitSystem::OnLevelLoaded() {
    Abandon();
    Engine& engine = GetEngine();
    corruption = engine.settings ? engine.settings->corruption : 0;
    World* world = engine.world;
    gauntlet = world ? world->FindEntityByName(NameGauntlet) : NoEntity;
    Transform* t = TransformOf(gauntlet);
    if (!t) {
        gauntlet = NoEntity;
    } else {
        gauntletRest = t->position;
        bobTime = 0;
        pedestal = world->FindEntityByName(NamePedestal);
        Sprite* sprite = SpriteOf(gauntlet);
        auto* emitter = Find<ParticleEmitter>(pedestal, CParticleEmitter);
        if (sprite && !sprite->active && emitter)
            ParticleSystem::StopEmitter(*emitter, EmitterPedestal); // taken already
    }
    // The last room's exit walk left the player faded out.
    if (PlayerSystem* ps = Players(); ps && ps->m_player) {
        SetAlpha(ps->m_player, 1);
        RestCorruptionParameter(ps->m_player);
    }
}

void TransitSystem::OnPedestal(const GetGauntletAnimMessage& message) {
    targetX = message.x;
    pedestal = message.other;
    player = message.entity;
    pedestalState = !message.flag ? 0 : message.id == MsgGetGauntlet ? 1 : 2;
    if (World* world = GetEngine().world)
        if (Entity hint = PedestalHint(pedestal))
            world->SetActive(hint, message.flag);
}

// The pedestal's own "Press E" when its group has one, else the room's.
Entity TransitSystem::PedestalHint(Entity at) const {
    World* world = GetEngine().world;
    if (!world)
        return NoEntity;
    if (const std::vector<Entity>* group = GroupMembers(at))
        for (Entity e : *group)
            if (EntityRecord* r = world->GetRecord(e); r && r->name == NameHint)
                return e;
    return world->FindEntityByName(NameHint);
}

void TransitSystem::OnUISequenceDone() {
    Engine& engine = GetEngine();
    engine.stateFlags &= ~SequenceActive;
    m_holdsSequence = false;
    SetPlayerControl(true);
    if (!endingPending)
        return;
    endingPending = false;
    if (m_blurAdvanced && engine.graphics) {
        engine.graphics->blurStep = m_blurStep;
        m_blurAdvanced = false;
    }
    if (engine.sceneManager)
        engine.sceneManager->RequestScene(SceneIndexMain);
}

// ---- the frame ----------------------------------------------------------------------

void TransitSystem::Update(float dt) {
    Engine& engine = GetEngine();
    // Paused, the room stands still: no walk goes on, no key starts one.
    if (engine.stateFlags & Paused)
        return;
    ResumeAll(dt);
    // Whatever turned the player system back on meanwhile (the end of a pause),
    // a walk or the ending under way keeps it off.
    if (m_holdsControls && CoroutineCount() > 0)
        engine.systemMask &= ~(1u << BitPlayerSystem);

    if (exitPending && Grounded(player)) {
        engine.systemMask &= ~ExitMask;
        HoldSequence(true);
        Entity who = player;
        float x = targetX;
        StartCoroutine([this, who, x](FrameTimeSource& s) { ExitWalk(s, who, x, WalkSpeed); });
        exitPending = false;
    }

    const bool grab = engine.input && (engine.input->pressed & PressedGrab);
    if (pedestalState != 0 && grab && Grounded(player)) {
        if (RigidBody* body = Find<RigidBody>(player, CRigidBody))
            body->Velocity.x = 0;
        HoldControls(true);
        if (engine.aabbTree)
            engine.aabbTree->DisableEntity(pedestal);
        Entity who = player, at = pedestal;
        float x = targetX;
        bool take = pedestalState == 1;
        StartCoroutine([this, who, at, x, take](FrameTimeSource& s) {
            GauntletSequence(s, who, at, x, take, GauntletSeconds);
        });
        pedestalState = 0;
    }

    if (Transform* t = TransformOf(gauntlet)) {
        bobTime += dt;
        t->position = {gauntletRest.x, gauntletRest.y + BobOffset(bobTime)};
        t->dirty = true;
        if (bobTime >= BobTurn)
            bobTime = -bobTime;
    }
}

// ---- sequences ----------------------------------------------------------------------

void TransitSystem::EntryWalk(FrameTimeSource& source, Entity who, float seconds, float speed) {
    ShowHud(false);
    SetPlayerControl(false);
    HoldControls(true); // a pause may hand the player system back its bit for a frame
    Play(who, Gloved(RunPlain, RunGloved), false);
    RestCorruptionParameter(who);
    Transform* start = TransformOf(who);
    const float spawnX = start ? start->position.x : 0;
    Phase(source, seconds, [&](float t, float) {
        if (Transform* tr = TransformOf(who)) {
            tr->position.x = spawnX + speed * t; // y is the physics'
            tr->dirty = true;
        }
        SetAlpha(who, seconds > 0 ? t / seconds : 1);
        Pose(who, nullptr, {});
    });
    if (corruption >= 1 && corruption <= 3) {
        PlaySound(SoundTwitch);
        Phase(source, 0.5f, [&](float, float) { SetCorruptionParameter(who, Random01(32767.0f)); });
    }
    RestCorruptionParameter(who);
    WaitUntilGrounded(source, who);
    ShowHud(true);
    SetAlpha(who, 1);
    HoldControls(false);
    SetPlayerControl(true);
}

void TransitSystem::ExitWalk(FrameTimeSource& source, Entity who, float exitX, float speed) {
    ShowHud(false);
    PlayerSystem* ps = Players();
    Transform* t = TransformOf(who);
    if (!ps || !t) {
        ExitCancelled(who);
        return;
    }
    const float d = t->position.x - exitX;
    ps->SetFacing(who, d <= 0);
    if (std::fabs(d) < ExitIdleReach) {
        Play(who, Gloved(IdlePlain, IdleGloved), false);
        if (SpineAnimation* a = Find<SpineAnimation>(who, CSpineAnimation); a && a->state)
            if (skel::TrackEntry* e = a->state->current(0))
                e->mixDuration = 0.4f;
        Entity clone = ps->m_clone;
        Phase(source, 0.5f, [&](float s, float) { SetAlpha(clone, 1 - s / 0.5f); });
    }
    ps->FinishAll(); // a recall under way ends now: the clone stays behind

    const float distance = std::fabs(d), direction = d > 0 ? -1.0f : 1.0f;
    const float v = std::min(distance, speed);
    Player* p = ps->PlayerOf(who);
    const float runSpeed = p && p->RunSpeed > 0 ? p->RunSpeed : 260.0f;
    Play(who, Gloved(RunPlain, RunGloved), true, std::clamp(1.75f * v / runSpeed, 0.5f, 1.75f));
    const float startX = t->position.x;
    if (v > 0)
        Phase(source, distance / v, [&](float s, float) {
            float covered = std::min(v * s, distance);
            if (Transform* tr = TransformOf(who)) {
                tr->position.x = startX + direction * covered;
                tr->dirty = true;
            }
            float c = 1 - covered / distance;
            SetAlpha(who, 1 - (1 - c) * (1 - c) * (1 - c));
        });
    SetAlpha(who, 0);
    if (Sprite* sprite = SpriteOf(who))
        sprite->active = false;
    LevelLoader* levels = GetEngine().levelLoader;
    if (!levels || !levels->StartTransit()) {
        ExitCancelled(who);
        return;
    }
    m_holdsSequence = false; // the transition's now: the camera's pan clears the flag
}

// No next room to build: the player steps back out of the exit.
void TransitSystem::ExitCancelled(Entity who) {
    Engine& engine = GetEngine();
    if (Sprite* sprite = SpriteOf(who))
        sprite->active = true;
    SetAlpha(who, 1);
    engine.systemMask |= ExitMask;
    HoldSequence(false);
    ShowHud(true);
}

void TransitSystem::GauntletSequence(FrameTimeSource& source, Entity who, Entity at, float pedestalX, bool take,
                                     float seconds) {
    Engine& engine = GetEngine();
    PlayerSystem* ps = Players();
    if (!ps || !TransformOf(who))
        return;
    HoldSequence(true);
    ShowHud(false);
    SetPlayerControl(false);
    ps->m_grabMode = false; // the key that started this also toggled the grab

    // Right at the pedestal, the player first backs off a step.
    const char* idle = take ? IdlePlain : IdleGloved;
    if (std::fabs(TransformOf(who)->position.x - pedestalX) < StepBackReach) {
        const bool awayRight = TransformOf(who)->position.x >= pedestalX;
        ps->SetFacing(who, awayRight);
        Play(who, take ? RunPlain : RunGloved, false);
        Queue(who, idle, true, 0.1f, 0.8f);
        while (Transform* tr = TransformOf(who)) {
            if (std::fabs(tr->position.x - pedestalX) >= StepBackTo || Finishing(source))
                break;
            tr->position.x += (awayRight ? 1 : -1) * StepBackSpeed * source.get();
            tr->dirty = true;
            source();
        }
    }

    // Face the pedestal; the camera closes in beside the shoulder.
    Transform* tr = TransformOf(who);
    if (!tr)
        return;
    const bool right = pedestalX >= tr->position.x;
    const float toward = right ? 1.0f : -1.0f;
    ps->SetFacing(who, right);
    Vec2 shoulder = tr->position + Vec2{0, 40};
    if (SpineAnimation* a = Find<SpineAnimation>(who, CSpineAnimation); a && a->skeleton)
        if (skel::Bone* b = a->skeleton->findBone(ShoulderBone))
            shoulder = {b->worldX, b->worldY};
    if (CameraSystem* camera = engine.camera) {
        CameraMode close;
        close.position = {shoulder.x + toward * CloseUpLead, shoulder.y, 0};
        close.zoom = CloseUpZoom;
        close.edge = {1, 1}; // no target: the gains are never used
        Vec2 size = engine.levelLoader ? engine.levelLoader->GetCurrentLevelSize() : Vec2{};
        close.bounds = {size.x / 2, size.y / 2};
        camera->SetModeRecord(close, CloseUpMode);
        camera->SetMode(CloseUpMode, 2 * seconds);
    }

    // The reach: arm and eyes sweep up over the gauntlet.
    const float baseY = shoulder.y;
    Vec3 aim{pedestalX, baseY, 0};
    Phase(source, seconds, [&](float t, float) {
        float s = seconds > 0 ? t / seconds : 1;
        aim = {pedestalX, baseY + 45 * stable::Tan((s - 0.5f) * 2.2f), 0};
        Pose(who, &aim, {1.5f, 2.5f * (s - 0.5f)});
    });

    if (take) {
        Play(who, IdleGloved, true);
    } else {
        Play(who, IdlePlain, true);
        if (ps->RecallClone()) {
            // Given back while a clone is out: the gauntlet leaves something behind.
            RaiseCorruption();
            PlaySound(SoundTwitch);
            Phase(source, 0.5f, [&](float, float) {
                Pose(who, &aim, {Random01(16383.5f) - 1, Random01(16383.5f) - 1});
                SetCorruptionParameter(who, Random01(36407.777f));
            });
            RestCorruptionParameter(who);
            ps->FinishAll();
            OpenDoorOfGroup(at);
            if (engine.camera)
                engine.camera->Shake(3, 20, 10, 0.1f, 9.5f);
        }
    }

    PlaySound(SoundGauntlet);
    if (ui.flash)
        ui.flash(GauntletFlash, 1.0f);
    if (Sprite* sprite = SpriteOf(gauntlet))
        sprite->active = !take;
    if (Component* glow = Find<Component>(gauntlet, CLight))
        glow->active = !take;
    ps->SetGauntlet(take);
    if (auto* emitter = Find<ParticleEmitter>(at, CParticleEmitter)) {
        if (take)
            ParticleSystem::StopEmitter(*emitter, EmitterPedestal);
        else
            ParticleSystem::StartEmitter(*emitter, EmitterPedestal);
    }

    // Arm and eyes ease back down to rest.
    const Vec3 reached = aim;
    Phase(source, 2 * seconds, [&](float t, float) {
        float x = seconds > 0 ? std::min(t / (2 * seconds), 1.0f) : 1;
        float u = x * (2 - x);
        Transform* now = TransformOf(who);
        if (!now)
            return;
        Vec3 rest{now->position.x + toward * 40, now->position.y - 120, 0};
        Vec3 point = reached + (rest - reached) * u;
        if (u < 1)
            Pose(who, &point, {1.5f * (1 - u), 1.25f * (1 - u)});
        else
            Pose(who, nullptr, {});
    });

    ShowHud(true);
    if (engine.camera)
        engine.camera->ReturnToRoomMode(1); // the wide room's view follows the player again
    HoldControls(false);
    SetPlayerControl(true);
    Post(Message(take ? MsgGauntletTaken : MsgGauntletReturned, 0));
    HoldSequence(false);
}

void TransitSystem::RaiseCorruption() {
    corruption = std::min(corruption + 1, MaxCorruption);
    if (SettingsLoader* settings = GetEngine().settings) {
        settings->corruption = corruption;
        settings->Save(); // the story's state survives quitting before the next room
    }
}

// The first door of the group the pedestal was placed in creeps open.
void TransitSystem::OpenDoorOfGroup(Entity member) {
    const std::vector<Entity>* group = GroupMembers(member);
    if (!group)
        return;
    for (Entity e : *group)
        if (Door* door = Find<Door>(e, CDoor)) {
            door->pressCount += 1;
            door->TimeScale = 90;
            return;
        }
}

void TransitSystem::Ending(FrameTimeSource& source, Entity who, float walkSeconds) {
    Engine& engine = GetEngine();
    ShowHud(false);
    SetPlayerControl(false);
    HoldControls(true); // for good: the main menu follows
    if (engine.camera)
        engine.camera->SetMode(0, 0);
    if (RigidBody* body = Find<RigidBody>(who, CRigidBody))
        body->Velocity.x = 0; // the run that brought the player here stops
    WaitUntilGrounded(source, who);
    PlayerSystem* ps = Players();
    Player* p = ps ? ps->PlayerOf(who) : nullptr;
    const float speed = EndingWalkShare * (p ? p->RunSpeed : 0);
    Camera* view = engine.cameras ? engine.cameras->View() : nullptr;
    const Vec3 viewEnd = view ? view->position - Vec3{0, EndingDrop, 0} : Vec3{};
    const bool corrupted = corruption != 0;
    if (corrupted)
        CorruptedInterlude(source, who, speed);

    Play(who, Gloved(RunPlain, RunGloved), true, 1.4f);
    if (SpineAnimation* a = Find<SpineAnimation>(who, CSpineAnimation); a && a->state)
        if (skel::TrackEntry* e = a->state->current(0))
            e->mixDuration = 0.7f;
    Transform* t = TransformOf(who);
    const float startX = t ? t->position.x : 0;
    const Vec3 viewStart = view ? view->position : Vec3{};
    auto walk = [&](float s) {
        if (Transform* tr = TransformOf(who)) {
            tr->position.x = startX + speed * s;
            tr->dirty = true;
        }
    };
    if (corrupted) {
        bool faded = false;
        Phase(source, walkSeconds + 1.5f, [&](float s, float dt) {
            walk(s);
            if (s >= 1.5f && !faded && ui.fade) {
                ui.fade({0, 0, 0, 0.6f}, 1.5f);
                faded = true;
            }
            if (s > 1 && s < 3 && engine.graphics) {
                if (!m_blurAdvanced) {
                    m_blurStep = engine.graphics->blurStep;
                    m_blurAdvanced = true;
                }
                engine.graphics->AdvanceBlur(dt * 3, 10);
            }
        });
    } else {
        // Out of the ruins into the open: the room's gloom lifts as the view sinks.
        const Vec4 gloom = LightingSystem::EnvironmentColour();
        Phase(source, walkSeconds, [&](float s, float) {
            walk(s);
            float k = walkSeconds > 0 ? s / walkSeconds : 1;
            if (view) {
                view->position = viewStart + (viewEnd - viewStart) * k;
                view->dirty = true;
            }
            LightingSystem::SetEnvironmentColour({gloom.x + (1 - gloom.x) * k, gloom.y + (1 - gloom.y) * k,
                                                  gloom.z + (1 - gloom.z) * k, 1});
        });
    }
    if (SpineAnimation* a = Find<SpineAnimation>(who, CSpineAnimation); a && a->state)
        a->state->clearTracks(); // the character stands as it last was
    if (view) {
        view->position = viewEnd;
        view->dirty = true;
    }

    if (corrupted) {
        if (engine.camera)
            engine.camera->SetMode(0, 0);
        World* world = engine.world;
        Entity background = world ? world->FindEntityByName(NameCreditBackground) : NoEntity;
        if (auto* scroll = Find<UVAnimation>(background, CUVAnimation))
            scroll->vDeltaOffset = 0.02f;
        if (ui.fade)
            ui.fade(Black, 2);
        if (engine.levelLoader)
            if (auto it = engine.levelLoader->levels.find(MenuLevel); it != engine.levelLoader->levels.end())
                it->second.song = MusicMenuAfterCorruption;
    } else if (ui.fade) {
        ui.fade(White, 0.2f);
    }

    if (AudioSystem* audio = engine.audio) {
        audio->Play(MusicEnding, NoEntity, false);
        audio->FadeIn(MusicEnding, 3);
    }
    HoldSequence(true); // until the credits have rolled (message 20)
    Post(Message(MsgEndingDone, static_cast<uint32_t>(corruption)));
    if (ui.credits)
        ui.credits(corrupted ? White : Black);
    else
        Post(Message(MsgUISequenceDone)); // no credits to roll
}

// The corrupted ending's stop on the way: the question marks gather over the player.
void TransitSystem::CorruptedInterlude(FrameTimeSource& source, Entity who, float speed) {
    Engine& engine = GetEngine();
    World* world = engine.world;
    const Entity big = world ? world->FindEntityByName(NameQuestionMark) : NoEntity;
    const Entity small = world ? world->FindEntityByName(NameQuestionMarkSmall) : NoEntity;
    auto move = [&](float distance) {
        if (Transform* tr = TransformOf(who)) {
            tr->position.x += distance;
            tr->dirty = true;
        }
    };
    auto place = [&](Entity mark, Vec2 offset, float alpha) {
        Transform* m = TransformOf(mark);
        Transform* tr = TransformOf(who);
        if (!m || !tr)
            return;
        if (world->GetRecord(mark))
            world->SetActive(mark, true);
        m->position = tr->position + offset;
        m->dirty = true;
        SetAlpha(mark, alpha);
    };

    Play(who, Gloved(RunPlain, RunGloved), true, 1.4f);
    Phase(source, 0.5f, [&](float, float dt) { move(speed * dt); });
    if (engine.audio)
        engine.audio->PauseMusic(true);
    PlaySound(SoundTwitch);
    const int32_t mode = engine.lighting ? engine.lighting->postMode : 0;
    if (engine.lighting)
        engine.lighting->postMode = PostAberration;
    Phase(source, 0.45f, [&](float, float dt) {
        move(speed * dt);
        ScreenDistortion(Random01(32767.0f) * 0.08f);
    });
    ScreenDistortion(0);

    Play(who, Gloved(IdlePlain, IdleGloved), true, 0.7f);
    if (engine.camera)
        engine.camera->SetMode(1, 0);
    Camera* view = engine.cameras ? engine.cameras->View() : nullptr;
    Phase(source, 2.6f, [&](float s, float dt) {
        move(speed * (1 - s / 2.6f) * dt);
        if (view) {
            view->zoom = 1 + s / 2;
            view->dirty = true;
        }
        place(big, {50, 100}, s / 2.6f);
    });
    PlaySound(SoundFusion);
    Phase(source, 0.5f, [&](float, float) { place(big, {50, 100}, 1); });
    Phase(source, 4.0f, [&](float s, float) {
        float flicker = (Noise2D(s, s, 12.5f) + 1) / 2;
        place(big, {50, 100}, 1);
        place(small, {30, 130}, flicker);
        ScreenDistortion(0.03f * std::fabs(Noise2D(s, 2 * s, 2.5f)));
    });
    ScreenDistortion(0);
    if (engine.lighting)
        engine.lighting->postMode = mode;
    Phase(source, 3.0f, [&](float s, float) {
        place(big, {50, 100}, 1 - s / 3);
        place(small, {30, 130}, 1 - s / 3);
    });
    Phase(source, 1.0f, [](float, float) {});
    if (engine.lighting) {
        engine.lighting->postMode = PostBlur;
        // Every blur pass takes the environment colour again: a room's gloom
        // would darken the picture to black within the passes.
        LightingSystem::SetEnvironmentColour(White);
    }
}

// ---- the player ---------------------------------------------------------------------

PlayerSystem* TransitSystem::Players() const { return GetEngine().player; }

template <typename T>
T* TransitSystem::Find(Entity e, int type) const {
    World* world = GetEngine().world;
    BaseComponentManager* manager = world && e ? world->GetManager(0, type) : nullptr;
    return manager ? static_cast<T*>(manager->Find(e)) : nullptr;
}

Transform* TransitSystem::TransformOf(Entity e) const { return Find<Transform>(e, CTransform); }
Sprite* TransitSystem::SpriteOf(Entity e) const { return Find<Sprite>(e, CSprite); }

bool TransitSystem::Grounded(Entity who) const {
    RigidBody* body = Find<RigidBody>(who, CRigidBody);
    return body && body->Has(RigidBody::BlockedBottom);
}

void TransitSystem::WaitUntilGrounded(FrameTimeSource& source, Entity who) const {
    // No ground to wait for once the player is gone.
    while (Find<RigidBody>(who, CRigidBody) && !Grounded(who)) {
        source();
        if (Finishing(source))
            return;
    }
}

void TransitSystem::SetAlpha(Entity who, float alpha) const {
    if (Sprite* sprite = SpriteOf(who))
        sprite->colour.w = alpha;
}

void TransitSystem::SetCorruptionParameter(Entity who, float value) const {
    if (Sprite* sprite = SpriteOf(who))
        sprite->parameter = value;
}

void TransitSystem::Play(Entity who, const char* animation, bool loop, float timeScale) const {
    auto* a = Find<SpineAnimation>(who, CSpineAnimation);
    if (!a || !a->state)
        return;
    if (skel::TrackEntry* entry = a->state->setAnimation(0, animation, loop))
        entry->timeScale = timeScale;
}

void TransitSystem::Queue(Entity who, const char* animation, bool loop, float mix, float timeScale) const {
    auto* a = Find<SpineAnimation>(who, CSpineAnimation);
    if (!a || !a->state)
        return;
    if (skel::TrackEntry* entry = a->state->addAnimation(0, animation, loop, 0)) {
        entry->mixDuration = mix;
        entry->timeScale = timeScale;
    }
}

void TransitSystem::Pose(Entity who, const Vec3* aim, Vec2 eyes) const {
    PlayerSystem* ps = Players();
    if (!ps || who != ps->m_player)
        return;
    ps->LinkHand();
    if (!aim)
        return;
    ps->AimAt(*aim);
    auto* a = Find<SpineAnimation>(who, CSpineAnimation);
    if (!a || !a->skeleton)
        return;
    for (const char* name : EyeBones)
        if (skel::Bone* eye = a->skeleton->findBone(name))
            a->OverrideBone(eye, eye->data.rotation, eye->data.x + eyes.y, eye->data.y + eyes.x);
}

const char* TransitSystem::Gloved(const char* plain, const char* gloved) const {
    PlayerSystem* ps = Players();
    return ps && ps->m_hasGauntlet ? gloved : plain;
}

void TransitSystem::SetPlayerControl(bool on) const {
    Engine& engine = GetEngine();
    if (on) {
        // A pause restores the bit itself when it ends.
        if (!(engine.stateFlags & Paused))
            engine.systemMask |= 1u << BitPlayerSystem;
    } else {
        engine.systemMask &= ~(1u << BitPlayerSystem);
    }
}

void TransitSystem::ShowHud(bool shown) const {
    if (ui.hud)
        ui.hud(shown);
}

void TransitSystem::ScreenDistortion(float amount) const {
    if (Graphics* graphics = GetEngine().graphics)
        graphics->aberrationStrength = amount * AberrationPerDistortion;
}
