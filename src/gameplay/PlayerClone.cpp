// The clone, its shot and the aiming beam: the part of the player system that
// runs for the player before it moves (steps A to F), the shot's trigger rules,
// and showing and hiding the companions.
//
//   UpdateClone      link points -> A transfer preview | B aiming -> C half height
//                    -> D fire, recall, aim release, clone shot lands
//                    -> E transfer shot fired, lands -> F stalled shot
//   OnShotTrigger    fog swallows the shot; an invisible wall places the clone before it
//   Fire/Despawn, Spawn/Show/Hide, Recall, Place/HideBeam
#include "core/Engine.h"
#include "core/Input.h"
#include "ecs/Message.h"
#include "ecs/MessageSystem.h"
#include "ecs/TransformManager.h"
#include "ecs/World.h"
#include "gameplay/Player.h"
#include "gameplay/PlayerSystem.h"
#include "physics/Collider.h"
#include "physics/CollisionDetection.h"
#include "physics/RigidBody.h"
#include "platform/spine/AnimationState.h"
#include "platform/spine/Bone.h"
#include "platform/spine/Skeleton.h"
#include "platform/spine/SkeletonData.h"
#include "render/Light.h"
#include "render/ParticleEmitter.h"
#include "render/ParticleSystem.h"
#include "render/SpineAnimation.h"
#include "render/Sprite.h"
#include "platform/StableMath.h"
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
const std::string SoundCloneSpawn = "CloneSpawn";
const std::string SoundDespawnClone = "DespawnClone";
const std::string SoundSwapComplete = "SwapComplete";
const std::string SoundSwapFail = "SwapFail";
const std::string SoundShootFail = "ShootFail";
const std::string SoundAiming = "PlayerAiming";

// Particle event types.
constexpr int32_t EmitterBeamWave = 4, EmitterShotTrail = 5, EmitterShotBurst = 6, EmitterCloneSpawn = 7;
constexpr int32_t EmitterRecall = 8, EmitterSwap = 9, EmitterBeamSparks = 14, EmitterBeamEnd = 15;
// Where a burst of the shot flies: along the aim, or back toward the player.
constexpr int32_t BurstForward = 0, BurstBack = 3;

constexpr const char* ArmBone = "character_left_lower_arm"; // the beam starts at the elbow
constexpr const char* HandBone = "character_left_hand";
constexpr const char* ShoulderBone = "character_left_shoulder";
constexpr const char* HeadBone = "character_head";
constexpr const char* NeckBone = "character_Neck";
// Shares of the aim's elevation that these bones add to their setup rotation: with the aim 60
// degrees up, the neck turns 18 degrees and the head 30.
constexpr float HeadAimWeight = 0.5f, NeckAimWeight = 0.3f;

constexpr float Pi = 3.14159265358979f;
constexpr float Degrees = 180.0f / Pi;

// Distances here are flat: z is left out, as it is in Normalised.
float LengthSquared(Vec3 v) { return v.x * v.x + v.y * v.y; }
// A zero vector comes back as zero instead of dividing by zero, so a shot fired with no direction
// gets no speed.
Vec3 Normalised(Vec3 v) {
    float length = std::sqrt(LengthSquared(v));
    return length > 0 ? Vec3{v.x / length, v.y / length, 0} : Vec3{};
}
// Into -180..180 degrees.
float Wrapped(float degrees) {
    // 270 becomes -90 and -190 becomes 170. Both ends of the range stay as they are, so 180 and
    // -180 can each come out.
    while (degrees > 180)
        degrees -= 360;
    while (degrees < -180)
        degrees += 360;
    return degrees;
}
} // namespace

// ---- the steps ------------------------------------------------------------------------

bool PlayerSystem::ArmPoint(const Character& player, Vec3& arm) const {
    // The transform's position stands in when the skeleton or the bone is missing. The result
    // tells the two cases apart; UpdateClone ignores it and aims from whichever point it got.
    arm = {player.transform->position.x, player.transform->position.y, 0};
    skel::Skeleton* skeleton = player.skeleton ? player.skeleton->skeleton.get() : nullptr;
    skel::Bone* bone = skeleton ? skeleton->findBone(ArmBone) : nullptr;
    if (!bone)
        return false;
    arm = {bone->worldX, bone->worldY, 0};
    return true;
}

// Runs before Move in UpdateCharacter, so the facing and m_aiming set here are the ones Move reads
// in the same frame. The caller has tested valid(); the skeleton and the emitter are still tested
// one by one.
void PlayerSystem::UpdateClone(Character& player) {
    Vec3 arm;
    ArmPoint(player, arm);
    LinkHand(player);
    ParticleEmitter* beam = EmitterOf(m_beam);
    // Switched off at the start of each step. Aim, or a transfer preview with a clear line,
    // switches it on again, so it stops by itself in a frame where neither runs.
    if (EmitterBehaviour* end = beam ? beam->Find(EmitterBeamEnd) : nullptr)
        end->emitting = false;

    // Worked out every frame, aiming or not: the latch inside has to follow the cursor, and
    // ControlShot fires along this same vector.
    const Vec3 aim = AimVector(player, arm);
    const uint8_t held = Held();
    // m_cloneActive makes the two branches exclude each other: with a clone out the beam previews
    // a transfer, without one it aims a new clone.
    if ((held & HeldTransferAim) && m_cloneActive && !m_grabMode)
        PreviewTransfer(arm);
    else if ((held & HeldAim) && !m_cloneActive && !m_projectileInFlight && !m_grabMode && m_hasGauntlet)
        Aim(player, arm, aim);

    // A new clone collides with half its height for exactly one physics step.
    if (Collider* c = Find<Collider>(m_clone, CCollider); c && c->HalfHeight == m_cloneHalfHeight * 0.5f)
        c->HalfHeight = m_cloneHalfHeight;

    // Comes after Aim, so a fire press in the very first frame of aiming already finds m_aiming
    // set.
    if (m_projectile && m_clone)
        ControlShot(player, arm, aim);
    Transfer(player, arm);

    // Checked last: a shot whose landing was handled above is no longer in flight. What is left is
    // a shot without any speed, including one fired with a zero direction.
    RigidBody* shot = Find<RigidBody>(m_projectile, CRigidBody);
    if (m_projectileInFlight && shot && shot->Velocity.x == 0 && shot->Velocity.y == 0)
        BurstShot(BurstForward); // stopped dead
}

void PlayerSystem::LinkHand(const Character& player) {
    // The gauntlet's glow and the recall's particles run between the hand and the clone.
    if (!player.emitter)
        return;
    skel::Skeleton* skeleton = player.skeleton ? player.skeleton->skeleton.get() : nullptr;
    // A link keeps its last value when its bone or the clone is missing.
    if (skel::Bone* hand = skeleton ? skeleton->findBone(HandBone) : nullptr)
        player.emitter->firstLink = {hand->worldX, hand->worldY};
    if (Transform* clone = Find<Transform>(m_clone, CTransform))
        player.emitter->secondLink = clone->position;
}

// For callers that do not hold the player's parts.
void PlayerSystem::LinkHand() { LinkHand(Parts(m_player)); }

void PlayerSystem::AimAt(Vec3 end) {
    Character player = Parts(m_player);
    if (!player.valid())
        return;
    // Only the bones are turned: the beam, m_aiming and the facing stay as they are.
    AimBones(player, end);
    // This system is masked off while a sequence aims: the pose the animation
    // system makes next is the one the next aim starts from.
    if (player.skeleton && player.skeleton->skeleton)
        m_posedMirrored = player.skeleton->skeleton->scaleX < 0;
}

// Gives the vector from the arm to the cursor, not normalised, because Aim uses its length to end
// the beam at the cursor. It also updates m_aimUpLatch, so a call is not free of side effects.
Vec3 PlayerSystem::AimVector(const Character& player, Vec3 arm) {
    Input* input = GetEngine().input;
    Vec3 cursor = input ? input->GetPointerWorld() : Vec3{};
    Vec3 v{cursor.x - arm.x, cursor.y - arm.y, 0};
    // With the cursor almost on the arm, the direction would swing wildly with each small
    // movement, so it is measured from the character's position instead.
    if (LengthSquared(v) < ArmDeadRadius * ArmDeadRadius)
        v = {cursor.x - player.transform->position.x, cursor.y - player.transform->position.y, 0};
    // Just behind the arm the aim snaps straight up or down, so the character does
    // not flicker round; the latch keeps the side until the cursor clearly crosses.
    bool behind = player.player->facingRight ? (v.x > -SnapBand && v.x < 0) : (v.x > 0 && v.x < SnapBand);
    if (behind) {
        // Between -SnapLatch and SnapLatch the latch keeps its value. A cursor hovering at arm
        // height therefore does not make the aim jump between up and down.
        if (!m_aimUpLatch && v.y > SnapLatch)
            m_aimUpLatch = true;
        else if (m_aimUpLatch && v.y < -SnapLatch)
            m_aimUpLatch = false;
        // Now a unit vector: if the ray in Aim hits nothing, the beam is one unit long here
        // instead of reaching to the cursor.
        v = {0, m_aimUpLatch ? 1.0f : -1.0f, 0};
    }
    return v;
}

// Shows whether a transfer shot fired now would have a free line to the clone. Nothing is fired or
// swapped here.
void PlayerSystem::PreviewTransfer(Vec3 arm) {
    CollisionDetection* detection = GetEngine().collisionDetection;
    Transform* clone = Find<Transform>(m_clone, CTransform);
    if (!detection || !clone)
        return;
    const Vec3 target{clone->position.x, clone->position.y, 0};
    const Vec3 d = target - arm;
    Vec3 hit = detection->RayCast(arm, d, TransferMask);
    // Compares squared lengths, with 0.1 of slack for a hit on the clone itself. For a clone 5
    // units away, 25 - 0.1 = 24.9, so a hit beyond about 4.99 units counts as clear. A clone
    // nearer than about 0.32 units always does, as the right side is negative.
    if (LengthSquared(hit - arm) > LengthSquared(d) - 0.1f) {
        hit = target; // nothing in between: the line is clear
        ParticleEmitter* beam = EmitterOf(m_beam);
        if (EmitterBehaviour* end = beam ? beam->Find(EmitterBeamEnd) : nullptr)
            end->emitting = true;
    }
    // Unlit: the preview shows as the wave particles and leaves the beam's sprite and light alone.
    PlaceBeam(arm, hit, stable::Atan2(hit.y - arm.y, hit.x - arm.x), false);
}

void PlayerSystem::Aim(Character& player, Vec3 arm, Vec3 aim) {
    // The sound and the idle animation start on the first frame of an aim; later frames only move
    // the beam and the bones.
    if (!m_aiming) {
        // Needed because the steady Idle state requests no animation by itself. An idle that
        // starts while m_aiming is set gets the aiming animation from StepAnimation.
        if (player.player->state == Idle && player.skeleton && player.skeleton->state)
            player.skeleton->state->setAnimation(0, IdleAimingAnimation, true);
        // Stopped by name and owner when the aim ends: on firing, on cancelling and in
        // ResetPlayers.
        PlaySound(SoundAiming, m_player, false);
    }
    m_aiming = true;
    CollisionDetection* detection = GetEngine().collisionDetection;
    // Without collision detection the result is the arm itself, which the next line takes as
    // nothing hit.
    Vec3 hit = detection ? detection->RayCast(arm, aim, AimMask) : arm;
    const Vec3 end = hit == arm ? arm + aim : hit; // nothing hit: the beam ends at the cursor
    // Measured from the character's position, not from the arm, so the turn does not depend on
    // where the arm is. A beam end exactly above counts as right.
    const bool right = end.x >= player.transform->position.x;
    if (right != player.player->facingRight)
        SetFacing(m_player, right);
    // Must follow SetFacing: it reads both facingRight and the skeleton's mirrored scale.
    AimBones(player, end);
    PlaceBeam(arm, end, stable::Atan2(end.y - arm.y, end.x - arm.x), true);
}

void PlayerSystem::AimBones(Character& player, Vec3 end) {
    SpineAnimation* animation = player.skeleton;
    skel::Skeleton* skeleton = animation ? animation->skeleton.get() : nullptr;
    if (!skeleton)
        return;
    // The bones hold the last pose; a turn since then mirrors them about the
    // skeleton's root, and local rotations stay what they were.
    const bool turned = (skeleton->scaleX < 0) != m_posedMirrored;
    // Mirrors a stale position about the root: with the root at x 10, a bone last posed at 12 is
    // now at 8. Heights do not change in a turn.
    auto posedX = [&](const skel::Bone& b) { return turned ? 2 * skeleton->x - b.worldX : b.worldX; };
    // The arm points straight at the end, the elbow unbent.
    if (skel::Bone* shoulder = skeleton->findBone(ShoulderBone)) {
        // worldToLocalRotation works on the old pose, so after a turn the wanted angle is mirrored
        // as well: 30 degrees is passed on as 150.
        float angle = stable::Atan2(end.y - shoulder->worldY, end.x - posedX(*shoulder)) * Degrees;
        float local = shoulder->worldToLocalRotation(turned ? 180 - angle : angle);
        animation->OverrideBone(shoulder, local, shoulder->x, shoulder->y);
    }
    // The setup rotation takes the place of whatever bend the animation gave the elbow.
    if (skel::Bone* elbow = skeleton->findBone(ArmBone))
        animation->OverrideBone(elbow, elbow->data.rotation, elbow->x, elbow->y);
    // Head and neck follow part of the way: looking up and down with the aim.
    struct Follower {
        const char* name;
        float weight;
    };
    for (Follower f : {Follower{NeckBone, NeckAimWeight}, Follower{HeadBone, HeadAimWeight}}) {
        skel::Bone* bone = skeleton->findBone(f.name);
        if (!bone)
            continue;
        // The angle is turned into an elevation relative to the facing, so both sides share one
        // rule. Facing left, a target at 150 degrees gives 30, and one at -150 gives 330, wrapped
        // to -30. At 30 the head gets 15 degrees more and the neck 9.
        float angle = stable::Atan2(end.y - bone->worldY, end.x - posedX(*bone)) * Degrees;
        float elevation = std::clamp(Wrapped(player.player->facingRight ? angle : 180 - angle), -90.0f, 90.0f);
        animation->OverrideBone(bone, bone->data.rotation + f.weight * elevation, bone->x, bone->y);
    }
}

// Fire, recall, cancel and landing are tested in this order within one frame.
void PlayerSystem::ControlShot(Character& player, Vec3 arm, Vec3 aim) {
    const uint16_t pressed = Pressed();
    Player& p = *player.player;
    if (m_aiming && (pressed & PressedFire) && !m_flying && !m_grabMode && m_hasGauntlet && !m_projectileInFlight &&
        !m_cloneActive) {
        // Tells OnShotTrigger which failure sound fits if fog swallows the shot.
        m_cloneShot = true;
        Vec3 velocity = Normalised(aim) * p.ProjectileSpeed;
        FireShot(arm, velocity);
        // Kept beside the body's own velocity, because the clone's start needs the direction of
        // flight after the body has hit something.
        m_shotVelocity = velocity;
        p.state = ProjectStart;
        if (Collider* c = Find<Collider>(m_projectile, CCollider))
            c->Tag = IdleShotTag;
        // Move runs later in this frame and on the ground would replace ProjectStart with an idle
        // or run request before the usual StepAnimation call could see it.
        StepAnimation(player); // the shot's sound at once
        HideBeam();
        // Cleared after StepAnimation has run; the idle that follows the shot then uses the
        // ordinary animation.
        m_aiming = false;
        StopSound(SoundAiming, m_player);
    }
    Player* clone = PlayerOf(m_clone);
    // SpawnClone leaves the clone in Spawned; the recall key does nothing until its own state
    // machine has moved it on.
    if ((pressed & PressedRecall) && !m_flying && !m_grabMode && m_cloneActive && !m_projectileInFlight && clone &&
        clone->state != Spawned)
        RecallClone();
    if ((pressed & PressedCancelAim) && m_aiming) {
        m_aiming = false;
        HideBeam();
        StopEmitter(m_beam, EmitterBeamSparks);
        // Asks for idle afresh: with m_aiming false, StepAnimation replaces the aiming pose by the
        // normal one.
        p.state = IdleStart;
        StopSound(SoundAiming, m_player);
    }
    RigidBody* shot = Find<RigidBody>(m_projectile, CRigidBody);
    // No active clone means this is a clone shot, since a transfer shot is fired only at an active
    // clone.
    if (m_projectileInFlight && !m_cloneActive && shot && shot->collided) {
        // Where the shot was as the frame of its hit began, drifting on along its way.
        PostTelemetry(2);
        // Only the direction is kept: a shot flying at {12, 16} gives the clone a starting
        // velocity of {0.6, 0.8}, one unit long.
        m_shotVelocity = Normalised(m_shotVelocity);
        SpawnClone(shot->PreviousPosition, m_shotVelocity);
        DespawnShot();
    }
}

void PlayerSystem::Transfer(Character& player, Vec3 arm) {
    if ((Pressed() & PressedTransfer) && !m_flying && !m_grabMode && !m_projectileInFlight && m_cloneActive) {
        if (Transform* clone = Find<Transform>(m_clone, CTransform)) {
            m_cloneShot = false;
            // The tag is set before the shot flies; LandTransferShot and DespawnShot both put
            // IdleShotTag back.
            if (Collider* c = Find<Collider>(m_projectile, CCollider))
                c->Tag = TransferShotTag;
            // Aimed at the clone's place at this moment. The shot does not steer, so a clone that
            // moves away can be missed.
            Vec3 d{clone->position.x - arm.x, clone->position.y - arm.y, 0};
            FireShot(arm, Normalised(d) * player.player->ProjectileSpeed);
            PlaySound(player.player->TransferSound, NoEntity, false);
            StopEmitter(m_beam, EmitterBeamWave);
        }
    }
    // Tested every frame, not just on a press, since the landing comes frames after the shot.
    if (m_projectileInFlight && m_cloneActive)
        LandTransferShot(player);
}

void PlayerSystem::LandTransferShot(Character& player) {
    // Until the body reports a collision, the shot simply flies on.
    RigidBody* shot = Find<RigidBody>(m_projectile, CRigidBody);
    if (!shot || !shot->collided)
        return;
    if (Collider* c = Find<Collider>(m_projectile, CCollider))
        c->Tag = IdleShotTag;
    // The re-detection inside resolution may list the clone twice: one swap.
    const bool hit = std::find(shot->contacts.begin(), shot->contacts.end(), m_clone) != shot->contacts.end();
    Transform* clone = Find<Transform>(m_clone, CTransform);
    if (hit && clone) {
        // Places only: both keep their velocities.
        std::swap(player.transform->position, clone->position);
        // The depth is exchanged along with the position, so each takes over the other's place
        // completely.
        std::swap(player.transform->depth, clone->depth);
        player.transform->dirty = clone->dirty = true;
        StartEmitter(m_player, EmitterSwap);
        PlaySound(SoundSwapComplete, m_projectile, true);
    }
    // Sent for a hit and for a miss alike.
    PostTelemetry(3);
    if (!hit) {
        SetEmitterSide(m_projectile, EmitterShotBurst, BurstBack);
        StartEmitter(m_projectile, EmitterShotBurst);
        PlaySound(SoundSwapFail, m_projectile, true);
    }
    // Needed on both paths: it takes the shot out of flight, so the same collision is not handled
    // again next frame.
    DespawnShot();
}

void PlayerSystem::BurstShot(int32_t side) {
    SetEmitterSide(m_projectile, EmitterShotBurst, side);
    StartEmitter(m_projectile, EmitterShotBurst);
    // DespawnShot stops the trail emitter but not the burst, so the burst just started can play
    // out.
    DespawnShot();
}

bool PlayerSystem::OnShotTrigger(const PlayerCollision& m) {
    // A message about a shot that has landed meanwhile changes nothing.
    const bool fog = std::strstr(m.nameB, "Fog") != nullptr;
    // The wall acts on entry alone, while fog is matched on any trigger message and by part of its
    // name.
    const bool wall = std::strcmp(m.nameB, "InvisibleWall") == 0 && m.extra.b;
    if (!fog && !wall)
        return false;
    // True still means handled, which keeps OnTrigger from going on with its other rules.
    if (!m_projectileInFlight)
        return true;
    // Fog leaves no clone behind, and an existing one stays where it is.
    if (fog) {
        BurstShot(BurstForward);
        PlaySound(m_cloneShot ? SoundShootFail : SoundSwapFail, m_projectile, true);
        return true;
    }
    // Just before the wall, drifting back toward the player; a transfer shot
    // moves the clone there too.
    RigidBody* shot = Find<RigidBody>(m_projectile, CRigidBody);
    PostTelemetry(2);
    m_shotVelocity = Normalised(m_shotVelocity);
    // Reversed: a shot flying along {1, 0} starts the clone with {-1, 0}.
    if (shot)
        SpawnClone(shot->PreviousPosition, m_shotVelocity * -1.0f);
    DespawnShot();
    return true;
}

// ---- showing and hiding ---------------------------------------------------------------

void PlayerSystem::Switch(Entity entity, unsigned parts, bool on, int slot) const {
    // Pairs each mask bit with its component type. Parts not in the mask keep their setting, and
    // components the entity lacks are skipped.
    static constexpr struct {
        unsigned bit;
        int type;
    } Types[] = {{PartSprite, CSprite}, {PartBody, CRigidBody}, {PartCollider, CCollider},
                 {PartLight, CLight},   {PartSkeleton, CSpineAnimation}};
    for (const auto& part : Types)
        if (parts & part.bit)
            if (Component* c = Find<Component>(entity, part.type, slot))
                c->active = on;
}

void PlayerSystem::SwitchBothRooms(Entity entity, unsigned parts, bool on) const {
    Switch(entity, parts, on, 0);
    Switch(entity, parts, on, 1);
}

void PlayerSystem::FireShot(Vec3 origin, Vec3 velocity) {
    // Only the first slot is switched on, whereas DespawnShot clears both.
    Switch(m_projectile, PartSprite | PartBody | PartCollider | PartLight, true, 0);
    StartEmitter(m_projectile, EmitterShotTrail);
    m_projectileInFlight = true;
    if (Transform* t = Find<Transform>(m_projectile, CTransform)) {
        t->position = {origin.x, origin.y};
        t->dirty = true;
    }
    // Moved together with the transform, so the collider starts at the arm and not where the last
    // flight ended.
    if (Collider* c = Find<Collider>(m_projectile, CCollider))
        c->centre = {origin.x, origin.y};
    if (RigidBody* body = Find<RigidBody>(m_projectile, CRigidBody))
        body->Velocity = velocity;
}

void PlayerSystem::DespawnShot() {
    if (Collider* c = Find<Collider>(m_projectile, CCollider))
        c->Tag = IdleShotTag;
    StopEmitter(m_projectile, EmitterShotTrail);
    // The next flight starts without a trigger remembered from this one.
    if (RigidBody* body = Find<RigidBody>(m_projectile, CRigidBody))
        body->previousInTrigger = false;
    Switch(m_projectile, PartSprite | PartBody | PartCollider | PartLight, false, 0);
    Switch(m_projectile, PartSprite | PartBody | PartCollider, false, 1);
    m_projectileInFlight = false;
}

void PlayerSystem::SpawnClone(Vec3 position, Vec3 velocity) {
    if (Collider* c = Find<Collider>(m_clone, CCollider)) {
        // UpdateClone recognises this exact product with == and restores the full height, so both
        // places must compute it the same way.
        c->HalfHeight = m_cloneHalfHeight * 0.5f;
        c->centre = {position.x, position.y};
    }
    if (Transform* t = Find<Transform>(m_clone, CTransform)) {
        t->position = {position.x, position.y};
        t->dirty = true;
    }
    if (RigidBody* body = Find<RigidBody>(m_clone, CRigidBody))
        body->Velocity = velocity;
    // Shown after it has been placed, so its parts come on at the new position.
    ShowClone();
    if (Player* clone = PlayerOf(m_clone))
        clone->state = Spawned;
    StartEmitter(m_clone, EmitterCloneSpawn);
}

void PlayerSystem::ShowClone() {
    // A recall fades this down to 0.
    if (Sprite* sprite = Find<Sprite>(m_clone, CSprite))
        sprite->colour.w = 1.0f;
    Switch(m_clone, PartSprite | PartSkeleton | PartBody | PartCollider | PartLight, true, 0);
    Player* player = PlayerOf(m_player);
    // The clone takes over the player's facing, or faces right when there is no player record.
    SetFacing(m_clone, player ? player->facingRight : true);
    m_cloneActive = true;
    PlaySound(SoundCloneSpawn, m_clone, true);
}

void PlayerSystem::HideClone() {
    if (RigidBody* body = Find<RigidBody>(m_clone, CRigidBody)) {
        // Clears the memory of the last trigger, so that the next clone starts without it.
        body->previousInTrigger = false;
        // Buttons and regions see the clone leave.
        Entity trigger = static_cast<Entity>(body->triggerEntity);
        MessageSystem* messages = GetEngine().messageSystem;
        World* world = TheWorld();
        // Posted by hand because the body is about to be switched off. It needs a trigger that
        // still has its collider.
        if (body->inTrigger && messages && world && Find<Collider>(trigger, CCollider)) {
            PlayerCollision left;
            left.id = MsgTriggerChanged;
            left.entity = m_clone;
            left.other = trigger;
            const EntityRecord* self = world->GetRecord(m_clone);
            const EntityRecord* region = world->GetRecord(trigger);
            PlayerCollision::CopyName(left.nameA, self ? self->name.c_str() : "");
            PlayerCollision::CopyName(left.nameB, region ? region->name.c_str() : "");
            // False marks leaving, as OnTrigger reads it.
            left.extra.b = false;
            messages->Post(left);
        }
        // A second HideClone, as a level reset may cause, then posts no second leave message.
        body->inTrigger = false;
    }
    SwitchBothRooms(m_clone, PartSprite | PartSkeleton | PartBody | PartCollider | PartLight, false);
    // The preview has nothing to point at any more.
    StopEmitter(m_beam, EmitterBeamWave);
    m_cloneActive = false;
}

// Returns true when a recall starts, false when one is running or there is no clone to recall. The
// clone stays active during the fade and is hidden at its end.
bool PlayerSystem::RecallClone() {
    if (m_recalling || !m_cloneActive)
        return false;
    // Set before the coroutine starts, so repeated contact messages during the fade are refused
    // above.
    m_recalling = true;
    StartCoroutine([this](FrameTimeSource& source) {
        StartEmitter(m_player, EmitterRecall);
        float elapsed = 0;
        while (elapsed < RecallSeconds) {
            elapsed += source.get();
            // Looked up again each frame, as the component may be gone after a pause. Halfway
            // through the time the opacity is 0.5; the max keeps a long last frame from making it
            // negative.
            if (Sprite* sprite = Find<Sprite>(m_clone, CSprite))
                sprite->colour.w = std::max(0.0f, 1.0f - elapsed / RecallSeconds);
            // Hands control back until Update resumes it with the next frame's time.
            source();
        }
        m_recalling = false;
        HideClone();
        PlaySound(SoundDespawnClone, m_clone, true);
        if (Sprite* sprite = Find<Sprite>(m_clone, CSprite))
            sprite->colour.w = 1.0f;
    });
    return true;
}

void PlayerSystem::PlaceBeam(Vec3 start, Vec3 end, float angle, bool lit) {
    const Vec3 d = end - start;
    if (Transform* beam = Find<Transform>(m_beam, CTransform)) {
        // A sprite centred between the ends and stretched to their distance: from {0, 0} to {3, 4}
        // it sits at {1.5, 2} with a length of 5.
        beam->position = {(start.x + end.x) / 2, (start.y + end.y) / 2};
        beam->depth = 0;
        beam->rotation = angle;
        beam->scale = {std::sqrt(LengthSquared(d)), BeamThickness, 1};
        beam->dirty = true;
    }
    if (Transform* flare = Find<Transform>(m_flare, CTransform)) {
        flare->position = {end.x, end.y};
        flare->dirty = true;
    }
    // A burst of the shot flies along the aim.
    ParticleEmitter* shot = EmitterOf(m_projectile);
    // The emitter takes degrees, while the beam's angle is in radians.
    if (EmitterBehaviour* burst = shot ? shot->Find(EmitterShotBurst) : nullptr)
        burst->angleLow = angle * Degrees;
    if (ParticleEmitter* beam = EmitterOf(m_beam)) {
        beam->firstLink = {start.x, start.y};
        beam->secondLink = {end.x, end.y};
        beam->beamDirection = {stable::Cos(angle), stable::Sin(angle)};
    }
    // Lit is the aim with its sprite, light and sparks; unlit is the transfer preview with the
    // wave.
    if (lit) {
        for (Entity e : {m_beam, m_flare})
            Switch(e, PartLight | PartSprite, true, 0);
        StartEmitter(m_beam, EmitterBeamSparks);
        StartEmitter(m_beam, EmitterBeamEnd);
    } else {
        StartEmitter(m_beam, EmitterBeamWave);
    }
}

void PlayerSystem::HideBeam() {
    // The beam and the flare show as their lights and sprites; the sparks along
    // the beam go with them.
    for (Entity e : {m_beam, m_flare})
        SwitchBothRooms(e, PartLight | PartSprite, false);
    StopEmitter(m_beam, EmitterBeamSparks);
}
