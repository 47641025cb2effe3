/*
 * Slides doors according to how many bodies stand on the buttons of their group. Loading a level
 * fixes each door's two end positions; after that, trigger messages change the press counts, and
 * Update picks a target from each count and moves the door toward it. A deep push acts at once
 * instead: it sets the door back and can raise a blocked flag, which MoveDoor honours until the
 * way is free or the door turns round. Counts, flags and easing progress live in the Door
 * component, while the system keeps just the last blocker, shared by all doors.
 */
#include "gameplay/DoorSystem.h"
#include "audio/AudioSystem.h"
#include "content/LevelLoader.h"
#include "core/Engine.h"
#include "ecs/Message.h"
#include "ecs/MessageSystem.h"
#include "ecs/TransformManager.h"
#include "ecs/World.h"
#include "gameplay/Door.h"
#include "gameplay/LevelGroups.h"
#include "physics/Collider.h"
#include "physics/PhysicsRoom.h"
#include "render/AnimationSystem.h"
#include "render/ParticleManager.h"
#include "render/ParticleSystem.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

using Doors = NodeComponentManager<Door>;

// Direction 1 slides along x, 0 along y; anything else never moves.
bool Moves(const Door& door) { return door.Direction == 0 || door.Direction == 1; }
// Any direction other than 1 falls through to y, so check Moves first where a door may be a fixed
// one.
float& Along(Vec3& v, int32_t direction) { return direction == 1 ? v.x : v.y; }
float Along(const Vec3& v, int32_t direction) { return direction == 1 ? v.x : v.y; }

Vec3 PositionOf(const Transform& t) { return {t.position.x, t.position.y, t.depth}; }

bool IsBodyThatPresses(const char* name) {
    return std::strcmp(name, "Player") == 0 || std::strcmp(name, "Box") == 0 || std::strcmp(name, "Clone") == 0;
}

ParticleEmitter* EmitterOf(Entity entity) {
    World* world = GetEngine().world;
    return world ? static_cast<ParticleEmitter*>(world->FindComponent(entity, CParticleEmitter)) : nullptr;
}

void StartEmitter(Entity entity, int32_t eventType) {
    if (ParticleEmitter* emitter = EmitterOf(entity))
        ParticleSystem::StartEmitter(*emitter, eventType);
}

void StopEmitter(Entity entity, int32_t eventType) {
    if (ParticleEmitter* emitter = EmitterOf(entity))
        ParticleSystem::StopEmitter(*emitter, eventType);
}

void Play(const char* sound, Entity owner, bool allowOverlap) {
    if (AudioSystem* audio = GetEngine().audio)
        audio->Play(sound, owner, allowOverlap);
}

void Stop(const char* sound, Entity owner) {
    if (AudioSystem* audio = GetEngine().audio)
        audio->Stop(sound, owner);
}

void AnimateButton(Entity button, int32_t fromFrame, int32_t step) {
    if (AnimationSystem* animation = GetEngine().animation)
        animation->Play(button, fromFrame, step, DoorSystem::ButtonFrameTime);
}

// A button is a trigger region named like one (what message 8 reports it by).
bool IsButton(Entity entity) {
    World* world = GetEngine().world;
    EntityRecord* record = world ? world->GetRecord(entity) : nullptr;
    auto* region = record ? static_cast<Collider*>(world->FindComponent(entity, CCollider)) : nullptr;
    return region && region->IsTrigger && record->name.find("Button") != std::string::npos;
}

// One line about a level object the room can do without, naming it as the level file does.
void ReportObject(Entity entity, const char* problem) {
    World* world = GetEngine().world;
    EntityRecord* record = world ? world->GetRecord(entity) : nullptr;
    auto* t = world ? static_cast<Transform*>(world->FindComponent(entity, CTransform)) : nullptr;
    Vec2 at = t ? t->position : Vec2{};
    std::printf("Door System: \"%s\" at (%g, %g) %s\n", record ? record->name.c_str() : "?", at.x, at.y, problem);
}

} // namespace

bool DoorSystem::Init() {
    Engine& engine = GetEngine();
    if (engine.messageSystem)
        engine.messageSystem->AddListener(this);
    engine.doors = this;
    return true;
}

void DoorSystem::Receive(const Message& message) {
    switch (message.id) {
    case MsgLevelLoaded:
        CaptureDoors();
        ReportLonelyGroups();
        break;
    case MsgTriggerChanged: OnButton(As<PlayerCollision>(message)); break;
    case MsgCollisionResolved: OnDeepPush(As<PlayerCollision>(message)); break;
    default: break;
    }
}

void DoorSystem::CaptureDoors() {
    PhysicsRoom room = PhysicsRoom::Current();
    auto* doors = room.valid() ? room.world->Manager<Doors>(0, CDoor) : nullptr;
    if (!doors)
        return;
    for (auto& [entity, door] : doors->components) {
        if (!room.ReadPosition(entity, door.closedPosition))
            continue;
        // Open equals closed until a size is known, so a door without a collider or with a fixed
        // direction has no distance to cover.
        door.openPosition = door.closedPosition;
        Collider* c = room.colliders->Find(entity);
        if (c && Moves(door)) {
            // MoveDist counts whole door sizes: a half height of 100 makes the size 200, so a
            // MoveDist of 1 opens by +200 along y and -0.5 by -100.
            float size = 2.0f * (door.Direction == 1 ? c->HalfWidth : c->HalfHeight);
            Along(door.openPosition, door.Direction) += door.MoveDist * size;
        }
        if (!(door.TimeScale > 0))
            ReportObject(entity, "has no positive TimeScale, it moves in one step");
    }
}

// A door nobody can open, or a button that opens nothing, is a level mistake the
// room survives; say so once per load.
void DoorSystem::ReportLonelyGroups() {
    Engine& engine = GetEngine();
    World* world = engine.world;
    LevelLoader* loader = engine.levelLoader;
    auto* doors = world ? world->Manager<Doors>(0, CDoor) : nullptr;
    if (!doors || !loader)
        return;
    auto groupHas = [&](Entity member, auto&& isWanted) {
        const std::vector<Entity>* group = GroupMembers(member);
        return group && std::any_of(group->begin(), group->end(), isWanted);
    };
    for (auto& [entity, door] : doors->components)
        if (!groupHas(entity, IsButton))
            ReportObject(entity, "has no button in its group, it stays shut");
    for (Entity entity : loader->currentObjects)
        if (IsButton(entity) &&
            !groupHas(entity, [&](Entity e) { return doors->Get(e) != nullptr; }))
            ReportObject(entity, "has no door in its group, it opens nothing");
}

void DoorSystem::OnButton(const PlayerCollision& message) {
    if (!IsBodyThatPresses(message.nameA) || !std::strstr(message.nameB, "Button"))
        return;
    World* world = GetEngine().world;
    const std::vector<Entity>* group = GroupMembers(message.other);
    if (!world || !group)
        return;
    // In this message the body is entity and the button is other; in OnDeepPush the door is entity
    // and the body is other.
    Entity button = message.other;
    bool entered = message.extra.b;
    for (Entity member : *group) {
        auto* door = static_cast<Door*>(world->FindComponent(member, CDoor));
        if (!door)
            continue;
        if (entered) {
            // Tested before the count rises, so the effects belong to the first body: a player
            // stepping on makes 1 with sound, a box joining makes 2 silently. This holds across
            // several buttons of a group too, because the count is the door's.
            if (door->pressCount == 0) {
                StartEmitter(button, ButtonSparkEvent);
                AnimateButton(button, 0, 1);
                Play("DoorMove", member, false);
                Play("ButtonPress", button, false);
            }
            ++door->pressCount;
        } else {
            // Not clamped: an exit without its entry keeps the door shut until
            // enough entries arrive.
            if (door->pressCount-- == 1) {
                // The value before the decrement was 1, so the last body has left; with two bodies
                // on, the first exit takes 2 to 1 and skips this. The animation runs backwards
                // from its last frame.
                AnimateButton(button, ButtonLastFrame, -1);
                StartEmitter(button, ButtonSparkEvent);
                Play("DoorMove", member, false);
                Play("ButtonLetGo", message.entity, false);
            }
        }
    }
}

void DoorSystem::OnDeepPush(const PlayerCollision& message) {
    bool byPlayer = std::strcmp(message.nameB, "Player") == 0;
    if (!std::strstr(message.nameA, "Door") || (!byPlayer && std::strcmp(message.nameB, "Box") != 0))
        return;
    PhysicsRoom room = PhysicsRoom::Current();
    auto* door = room.valid() ? static_cast<Door*>(room.world->FindComponent(message.entity, CDoor)) : nullptr;
    if (!door)
        return;
    // Each accepted push on a door replaces this, whichever door it hits. A box stores NoEntity,
    // which StillBlocked answers with true.
    blocker = byPlayer ? message.other : NoEntity;
    // Leaves before the push and the flags, so MoveDoor goes on moving such a door.
    if (door->TimeScale >= UnpushableTimeScale)
        return;
    Vec3 p;
    if (Moves(*door) && room.ReadPosition(message.entity, p)) {
        // Back the way it came: toward open while closing, toward closed while opening.
        float depth = std::sqrt(std::max(message.extra.f, 0.0f));
        // The message value is treated as a squared depth, so 9 means 3 units. With closed at 0
        // and open at 200 the travel is positive: a closing door is moved by +3, an opening one by
        // -3. With open at -200 both signs turn round.
        float travel = Along(door->openPosition, door->Direction) - Along(door->closedPosition, door->Direction);
        Along(p, door->Direction) += (travel > 0) == door->closing ? depth : -depth;
        room.Place(message.entity, p, nullptr);
    }
    // lastBlock ties a door to the direction of its first block: after 1 just closing blocks are
    // flagged, after 2 just opening ones. A push in the other direction returns without a flag or
    // a sound.
    if (door->closing && door->lastBlock != 2) {
        door->blockedClosing = true;
        door->lastBlock = 1;
    } else if (door->closing || door->lastBlock == 1) {
        return;
    } else {
        door->blockedOpening = true;
        door->lastBlock = 2;
    }
    Stop("DoorMove", message.entity);
    Play("WallStop", message.entity, false);
}

// A blocked door waits while the player who blocked it still overlaps it across
// the door's axis; a box (no blocker) holds it until the buttons change.
bool DoorSystem::StillBlocked(const PhysicsRoom& room, const Door& door) const {
    const Collider* by = blocker != NoEntity ? room.colliders->Find(blocker) : nullptr;
    const Collider* own = room.colliders->Find(door.entity);
    if (!by || !own)
        return true;
    // With half heights of 50 and 100 the block holds while the centres are less than 150 apart
    // along y; at exactly 150 it ends.
    if (door.Direction == 1)
        return by->HalfHeight + own->HalfHeight > std::fabs(by->centre.y - own->centre.y);
    return by->HalfWidth + own->HalfWidth > std::fabs(by->centre.x - own->centre.x);
}

void DoorSystem::MoveDoor(const PhysicsRoom& room, Door& door, Transform& t, float dt) {
    Vec3 current = PositionOf(t);
    // Zero and below both mean closed, which is how a negative count keeps the door shut.
    bool opening = door.pressCount > 0;
    const Vec3& target = opening ? door.openPosition : door.closedPosition;
    if (!Moves(door) || std::fabs(Along(current, door.Direction) - Along(target, door.Direction)) <= ArriveTolerance) {
        // This branch is taken on every frame the door stands at its target, so atRest limits the
        // stop sound and the emitter stop to once per arrival.
        if (!door.atRest) {
            StopEmitter(door.entity, DoorDustEvent);
            door.atRest = true;
            Stop("DoorMove", door.entity);
            Play("WallStop", door.entity, true);
        }
        return;
    }
    StartEmitter(door.entity, DoorDustEvent);
    // Turning round restarts the easing.
    if (door.closing == opening)
        door.progress = 0.1f;
    // The turn test above needs the previous direction, so it is overwritten after it. Turning
    // also clears the opposite direction's flag, which is how a door held by a box gets free.
    door.closing = !opening;
    bool& blocked = opening ? door.blockedOpening : door.blockedClosing;
    (opening ? door.blockedClosing : door.blockedOpening) = false;
    if (blocked) {
        // Even when the flag drops here, the door waits out this frame. Progress does not advance
        // while blocked, so the door resumes with the easing it had.
        blocked = StillBlocked(room, door);
        return;
    }
    door.progress += dt;
    // Eases by the share of the way the progress has reached; never past the target,
    // and a TimeScale of 0 or less (bad content) arrives at once.
    float m = door.TimeScale > 0 ? std::min(door.progress / door.TimeScale, 1.0f) : 1.0f;
    // The share applies to the distance left, not to the whole way: with a TimeScale of 2,
    // progress 0.2 covers a tenth of the remaining 200 units, which is 20; after another 0.1 s the
    // share is 0.15 of 180, which is 27. A share of 1 puts the door on its target.
    room.Place(t, target * m + current * (1.0f - m), nullptr);
    door.atRest = false;
}

void DoorSystem::Update(float dt) {
    PhysicsRoom room = PhysicsRoom::Current();
    auto* doors = room.valid() ? room.world->Manager<Doors>(0, CDoor) : nullptr;
    if (!doors)
        return;
    for (auto& [entity, door] : doors->components)
        if (Transform* t = room.transforms->Find(entity))
            MoveDoor(room, door, *t, dt);
}
