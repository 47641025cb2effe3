#pragma once
// A small room of the real game, played through the gameplay scene: the engine
// runs headless at 60 frames a second (or in a real window for screenshots),
// the room is a Tiled map and an object file written for the test, and the
// player is driven with SDL key and mouse events.
//
//   RoomPlan room;                      // 60 x 34 tiles: floor, walls left and right
//   room.Solid(30, 24, 31, 27);         // a block of tiles
//   room.Place("Box", {100, -304});
//   GameplayRig rig(room);  rig.Hold(SDLK_d);  rig.Step(30);
#include "core/Math.h"
#include "ecs/Component.h"
#include "ecs/Message.h"
#include "ecs/Observer.h"
#include "support/EngineDriver.h"
#include <SDL.h>
#include <functional>
#include <string>
#include <vector>

struct Player;
struct RigidBody;
struct Collider;
struct Transform;
struct Sprite;
struct EmitterBehaviour;
class PlayerSystem;

struct RoomPlan {
    static constexpr int Rows = 34;               // 1088 units high, as the shipped rooms
    static constexpr float FloorTop = -352;       // the floor's surface: row 28 and below are solid
    static constexpr float StandingY = FloorTop + 64; // a character's centre standing on the floor

    // 60 columns are 1920 units, as wide as the view.
    explicit RoomPlan(int columns = 60);
    // Tiles from (c0, r0) to (c1, r1), inclusive, become solid (or air).
    RoomPlan& Solid(int c0, int r0, int c1, int r1, bool solid = true);
    // Objects of one non-zero group are placed together, as a group of the room's file.
    RoomPlan& Place(const std::string& prefab, Vec2 at, float depth = 4, int group = 0, bool active = true);
    // World x of a tile column's left edge and y of a row's top edge.
    float ColumnX(int column) const { return -16.0f * columns + 32.0f * column; }
    static float RowY(int row) { return 544.0f - 32.0f * row; }

    int columns;
    std::vector<std::string> tiles; // Rows strings of `columns` characters: '#' solid
    struct Object {
        std::string prefab;
        Vec3 position;
        int group = 0;
        bool active = true; // "IsActive"
    };
    std::vector<Object> objects;
    Vec2 spawn{-700, StandingY};
    bool gauntlet = true; // "CanSpawnClone"
    bool enterAnimation = false; // "IsEnterAnimation"
    std::string name = "Fixture Room";
    // When given, the room's exit leads there: an empty room of the same map.
    std::string next;
};

class GameplayRig {
public:
    explicit GameplayRig(const RoomPlan& room, DriverOptions options = Headless());
    static DriverOptions Headless() { return {.headless = true, .width = 1920, .height = 1080}; }

    bool Step(int frames = 1) { return driver.Step(frames); }
    // Steps until `done` holds, at most `frames` frames; false if it never did.
    bool StepUntil(const std::function<bool()>& done, int frames);
    void Hold(SDL_Keycode key) { driver.PressKey(key); }
    void Release(SDL_Keycode key) { driver.ReleaseKey(key); }
    void Tap(SDL_Keycode key); // down for one frame
    // The mouse over a world point, as the view shows it now.
    void PointAt(Vec2 world);
    void Mouse(int button, bool down) { driver.MouseButton(button, down); }
    // Holds the left button with the cursor at `target` for a few frames, then releases it.
    void AimAndFire(Vec2 target, int aimFrames = 5);

    PlayerSystem& players() const;
    Entity player() const;
    Entity clone() const;
    Entity shot() const;
    Entity beam() const;
    Player& P(Entity e) const;
    Transform& T(Entity e) const;
    RigidBody& Body(Entity e) const;
    Collider& C(Entity e) const;
    Sprite* S(Entity e) const;
    Vec2 At(Entity e) const;
    // The first emitter of that event type on the entity's component, or null.
    EmitterBehaviour* Emitter(Entity e, int32_t eventType) const;
    // The entity placed from the room plan's n-th object.
    Entity Object(size_t n) const { return n < placed.size() ? placed[n] : NoEntity; }
    // The name of the animation on the character's track 0, or "".
    std::string Animation(Entity e) const;
    float TimeScale(Entity e) const;
    // Sounds started since the last call, by name and owner.
    bool Played(const std::string& sound, Entity owner) const;

    EngineDriver driver;
    int width, height;          // of the window
    std::vector<Entity> placed; // the room's objects in the plan's order
    std::string folder;
};

// Messages handed to a listener, kept in order.
struct MessageLog : Listener {
    std::vector<int32_t> ids;
    std::vector<uint32_t> entities;
    std::vector<float> xs;                        // of 22, 24 and 25
    std::vector<GetGauntletAnimMessage> pedestals; // 24 and 25
    void Receive(const Message& m) override;
    int Count(int32_t id) const;
};
