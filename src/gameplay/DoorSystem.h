#pragma once
// Buttons and the doors of their group. A button (a static trigger region named
// like "Button") counts the players, clones and boxes standing on it into every
// door of its group; a door slides toward its open position while its count is
// above 0 and back when it drops to 0.
//
//   Receive 7   closed and open positions captured; groups without a button or
//               a door are reported
//   Receive 8   a body entered or left a button: press counts, button animation,
//               emitter and sounds
//   Receive 10  a deep push between a door and a player or box: the door backs
//               off by the depth and waits
//   Update      every door eases toward the position its count asks for
#include "core/ISystem.h"
#include "core/Math.h"
#include "ecs/Component.h"
#include "ecs/Observer.h"

struct Door;
struct Message;
struct PlayerCollision;
struct PhysicsRoom;
struct Transform;

class DoorSystem : public ISystem, public Listener {
public:
    // Doors this slow are never pushed back; they just stop.
    static constexpr float UnpushableTimeScale = 4.0f;
    static constexpr float ArriveTolerance = 0.1f;
    static constexpr float ButtonFrameTime = 0.05f; // seconds a button animation frame shows
    static constexpr int32_t ButtonLastFrame = 6;
    static constexpr int32_t DoorDustEvent = 10;    // emitter event types
    static constexpr int32_t ButtonSparkEvent = 11;

    std::string GetName() override { return "Door System"; }
    bool Init() override;
    void Update(float dt) override;
    void Receive(const Message& message) override;

    // The player whose collider last blocked a door; none after a box did. Kept as an
    // entity and looked up when needed, so a moved or removed collider is never read.
    Entity blocker = NoEntity;

private:
    void CaptureDoors();
    void ReportLonelyGroups();
    void OnButton(const PlayerCollision& message);
    void OnDeepPush(const PlayerCollision& message);
    void MoveDoor(const PhysicsRoom& room, Door& door, Transform& transform, float dt);
    bool StillBlocked(const PhysicsRoom& room, const Door& door) const;
};
