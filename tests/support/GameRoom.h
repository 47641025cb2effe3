#pragma once
// The real game driven into a room: the logo skipped, the prefabs read, a level
// (shipped, or one a test writes) started by the gameplay scene.
//
//   GameRoom room;
//   room.AddLevel("Fixture", R"({"Box": {"Position": [0, 0, 4]}})");
//   ASSERT_TRUE(room.Play("Fixture"));
//   room.driver.Step(60);
#include "core/Math.h"
#include "ecs/Component.h"
#include "support/EngineDriver.h"
#include <functional>
#include <string>

struct Transform;

class GameRoom {
public:
    explicit GameRoom(DriverOptions options = {});

    // The hall the tests' rooms stand in unless they name a map: a room as the
    // game's rooms are built, kept apart so that reworking those leaves it as it is.
    // Its floor top runs at y = -352 left of x = 450, a ledge 5 tiles up beyond.
    static std::string Hall() { return std::string(VARNHOLD_SOURCE_DIR) + "/tests/support/fixtures/Hall.tmj"; }

    // A level of its own: the objects file is written into the test's folder; the
    // map (and with it the floor) is the hall unless given. Lighting white unless given.
    void AddLevel(const std::string& name, const std::string& objectsJson, const std::string& map = Hall(),
                  Vec4 lighting = {1, 1, 1, 1});
    // Enters the gameplay scene with `level` and steps until the room has started
    // (its level-loaded message delivered); false if it never does.
    bool Play(const std::string& level);

    // Steps until `done` holds, at most `frames` frames (game time, not real time).
    bool StepUntil(int frames, const std::function<bool()>& done);

    // The nth placed object of that prefab in the current room, or 0.
    Entity Find(const std::string& prefab, int nth = 0) const;
    Transform* TransformOf(Entity entity) const;
    // Moves a body at once: transform, collider and rigid body stay in step.
    void Teleport(Entity entity, Vec2 to) const;
    // An entity like the "Player" or "Clone" prefab's body: transform, body, collider.
    Entity AddCharacter(const std::string& name, Vec2 at) const;

    // Null when frames can be read back (a real device; a view is made if the camera
    // system has none), else why not.
    const char* WhyNoDrawing() const;
    // Where a world point lands in a frame of the window (the view at zoom 1).
    static void PixelOf(const EngineDriver::Image& image, Vec2 world, int& x, int& y);
    // Mean of (r + g + b) / 3 over the pixels within `radius` world units of `world`.
    static float Brightness(const EngineDriver::Image& image, Vec2 world, float radius);

    EngineDriver driver;

private:
    std::string m_folder;
};
