// One physics frame (Dynamics, CollisionDetection, CollisionResolution) beside one
// Box2D 2.4 step of the same scene: 1920 x 1080 rooms of 200 static blocks each
// (floor, ceiling, walls and ledges of 32-unit tiles), filled with 32-unit boxes
// of weight 1 to 3 that get a new random push every half second. Up to 200
// boxes share a room; 1000 boxes fill 5 rooms and 10000 fill 50, so the boxes
// stay as crowded at every size and a cost that grows with the boxes alone shows
// as a flat ratio. Box2D runs with 8 velocity and 3 position iterations, 32 of
// our units to its metre, and boxes that do not rotate (ours never do).
#include "Figures.h"
#include "scenes/WorldManagers.h"
#include "core/Engine.h"
#include "ecs/MessageSystem.h"
#include "ecs/TransformManager.h"
#include "ecs/World.h"
#include "physics/AABBTree.h"
#include "physics/CollisionDetection.h"
#include "physics/CollisionResolution.h"
#include "physics/Dynamics.h"
#include "physics/RigidBody.h"
#include <box2d/box2d.h>
#include <cstdint>
#include <map>
#include <memory>

namespace {

constexpr float Gravity = -1500, Friction = 25;
constexpr float UnitsPerMetre = 32;
constexpr int RoomBodies = 200;
constexpr int RoomColumns = 10;

// The scene as a list of boxes, built once for both engines.
struct SceneBox {
    float x, y, hw, hh, weight;
};
struct Scene {
    std::vector<SceneBox> blocks, bodies;
};

Scene MakeScene(int bodies) {
    Scene s;
    const int rooms = (bodies + RoomBodies - 1) / RoomBodies;
    for (int room = 0; room < rooms; ++room) {
        const float ox = 1920.0f * static_cast<float>(room % RoomColumns);
        const float oy = 1080.0f * static_cast<float>(room / RoomColumns);
        auto block = [&](float x, float y, float hw, float hh) { s.blocks.push_back({ox + x, oy + y, hw, hh, 0}); };
        int blocks = 0;
        for (int i = 0; i < 60; ++i, blocks += 2) {
            block(-944.0f + 32.0f * static_cast<float>(i), -524, 16, 16);
            block(-944.0f + 32.0f * static_cast<float>(i), 524, 16, 16);
        }
        for (int i = 0; i < 32; ++i, blocks += 2) {
            block(-944, -492.0f + 32.0f * static_cast<float>(i), 16, 16);
            block(944, -492.0f + 32.0f * static_cast<float>(i), 16, 16);
        }
        for (int i = 0; blocks < 200; ++i, ++blocks)
            block(-800.0f + 200.0f * static_cast<float>(i % 9), -300.0f + 150.0f * static_cast<float>(i / 9), 48, 8);
        const int here = std::min(RoomBodies, bodies - room * RoomBodies);
        for (int i = 0; i < here; ++i)
            s.bodies.push_back({ox - 880.0f + 44.0f * static_cast<float>(i % 40),
                                oy - 400.0f + 60.0f * static_cast<float>(i / 40), 16, 16,
                                1.0f + static_cast<float>(i % 3)});
    }
    return s;
}

// The same pushes for both engines: a new random velocity for every box every
// 30 frames.
struct Stirrer {
    uint32_t seed = 12345;
    uint32_t Next() { return seed = seed * 1664525u + 1013904223u; }
    template <typename Set>
    void Stir(int frame, size_t count, Set set) {
        if (frame % 30)
            return;
        for (size_t i = 0; i < count; ++i) {
            const float vx = static_cast<float>(Next() % 400) - 200.0f;
            const float vy = static_cast<float>(Next() % 600);
            set(i, vx, vy);
        }
    }
};

struct EngineRoom {
    GameWorld world;
    MessageSystem messages;
    AABBTree store;
    CollisionDetection detection;
    Dynamics dynamics;
    CollisionResolution resolution;
    Stirrer stirrer;
    int frame = 0;

    explicit EngineRoom(const Scene& scene) {
        Use();
        dynamics.gravity = Gravity;
        dynamics.friction = Friction;
        for (const SceneBox& b : scene.blocks) {
            Collider& c = Place("Block", b, true);
            c.Tag = 7;
            store.Insert(c);
        }
        for (const SceneBox& b : scene.bodies) {
            const Entity e = Place("Box", b, false).entity;
            RigidBody body;
            body.Weight = b.weight;
            world.AddComponent(e, body);
        }
        for (int i = 0; i < 120; ++i) // settle in
            Frame();
    }
    // An entity with a transform at the box and a collider of its size.
    Collider& Place(const char* name, const SceneBox& b, bool isStatic) {
        const Entity e = world.CreateEntity(name, 0);
        Transform t;
        t.position = {b.x, b.y};
        world.AddComponent(e, t);
        Collider c;
        c.isStatic = isStatic;
        c.HalfWidth = b.hw;
        c.HalfHeight = b.hh;
        return *static_cast<Collider*>(world.AddComponent(e, c));
    }
    void Use() {
        Engine& e = GetEngine();
        e.world = &world;
        e.messageSystem = &messages;
        e.aabbTree = &store;
        e.collisionDetection = &detection;
    }
    void Frame() {
        auto& bodies = world.Manager<RigidBodyManager>(0, CRigidBody)->components;
        stirrer.Stir(frame++, bodies.size(), [&](size_t i, float vx, float vy) { bodies[i].Velocity = {vx, vy, 0}; });
        messages.Update(0);
        dynamics.Update(1.0f / 60.0f);
        detection.Update(1.0f / 60.0f);
        resolution.Update(1.0f / 60.0f);
    }
};

struct Box2DRoom {
    b2World world{b2Vec2(0, Gravity / UnitsPerMetre)};
    std::vector<b2Body*> bodies;
    Stirrer stirrer;
    int frame = 0;

    explicit Box2DRoom(const Scene& scene) {
        for (const SceneBox& b : scene.blocks) {
            b2BodyDef def;
            def.position.Set(b.x / UnitsPerMetre, b.y / UnitsPerMetre);
            b2PolygonShape shape;
            shape.SetAsBox(b.hw / UnitsPerMetre, b.hh / UnitsPerMetre);
            world.CreateBody(&def)->CreateFixture(&shape, 0);
        }
        for (const SceneBox& b : scene.bodies) {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.fixedRotation = true;
            def.position.Set(b.x / UnitsPerMetre, b.y / UnitsPerMetre);
            b2PolygonShape shape;
            shape.SetAsBox(b.hw / UnitsPerMetre, b.hh / UnitsPerMetre);
            b2FixtureDef fixture;
            fixture.shape = &shape;
            fixture.density = b.weight;
            fixture.friction = 0.3f;
            b2Body* body = world.CreateBody(&def);
            body->CreateFixture(&fixture);
            bodies.push_back(body);
        }
        for (int i = 0; i < 120; ++i)
            Frame();
    }
    void Frame() {
        stirrer.Stir(frame++, bodies.size(), [&](size_t i, float vx, float vy) {
            bodies[i]->SetLinearVelocity(b2Vec2(vx / UnitsPerMetre, vy / UnitsPerMetre));
        });
        world.Step(1.0f / 60.0f, 8, 3);
    }
};

// Scenes live for the whole program: later rounds go on from where the earlier
// ones left off, on both sides alike.
template <typename Room>
Room& SceneOf(int bodies) {
    static std::map<int, std::unique_ptr<Room>> rooms;
    auto& room = rooms[bodies];
    if (!room)
        room = std::make_unique<Room>(MakeScene(bodies));
    return *room;
}

void EngineFrames(benchmark::State& state, int bodies) {
    EngineRoom& room = SceneOf<EngineRoom>(bodies);
    room.Use();
    for (auto _ : state)
        room.Frame();
}

void Box2DSteps(benchmark::State& state, int bodies) {
    Box2DRoom& room = SceneOf<Box2DRoom>(bodies);
    for (auto _ : state)
        room.Frame();
}

} // namespace

int main(int argc, char** argv) {
    for (int bodies : {10, 50, 200, 1000, 10000}) {
        const double goal = bodies <= 200 ? 1.0 : 1.5;
        figures::Add("physics step, " + std::to_string(bodies) + " bodies", "Box2D 2.4", goal,
                     [bodies](benchmark::State& s) { EngineFrames(s, bodies); },
                     [bodies](benchmark::State& s) { Box2DSteps(s, bodies); });
    }
    return figures::Run(argc, argv);
}
