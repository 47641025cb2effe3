// One physics frame (Dynamics, CollisionDetection, CollisionResolution) in a
// 1920 x 1080 room of 200 static blocks, with 10, 50 and 200 moving boxes.
// Prints the cost of a frame and, as "per_body", of one body in it. The
// QueryStatic benchmarks time the static-store test alone (one detection run's
// worth, for every body) to show how much of the frame it takes. The second
// argument switches the store's grid index off (0) or on (1).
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
#include <benchmark/benchmark.h>
#include <cstdint>

namespace {

struct Room {
    GameWorld world;
    MessageSystem messages;
    AABBTree store;
    CollisionDetection detection;
    Dynamics dynamics;
    CollisionResolution resolution;
    uint32_t seed = 12345;

    explicit Room(int bodies) {
        Engine& e = GetEngine();
        e.world = &world;
        e.messageSystem = &messages;
        e.aabbTree = &store;
        e.collisionDetection = &detection;
        dynamics.gravity = -1500;
        dynamics.friction = 25;
        // Floor and ceiling of 32-unit tiles, walls, and a few ledges: 200 blocks.
        int blocks = 0;
        for (int i = 0; i < 60; ++i) {
            Block(-944.0f + 32.0f * i, -524, 16, 16);
            Block(-944.0f + 32.0f * i, 524, 16, 16);
            blocks += 2;
        }
        for (int i = 0; i < 32; ++i) {
            Block(-944, -492.0f + 32.0f * i, 16, 16);
            Block(944, -492.0f + 32.0f * i, 16, 16);
            blocks += 2;
        }
        for (int i = 0; blocks < 200; ++i, ++blocks)
            Block(-800.0f + 200.0f * (i % 9), -300.0f + 150.0f * (i / 9), 48, 8);
        for (int i = 0; i < bodies; ++i)
            Body(-880.0f + 44.0f * (i % 40), -400.0f + 60.0f * (i / 40), 1.0f + (i % 3));
    }

    void Block(float x, float y, float hw, float hh) {
        Entity e = world.CreateEntity("Block", 0);
        Transform t;
        t.position = {x, y};
        world.AddComponent(e, t);
        Collider c;
        c.isStatic = true;
        c.HalfWidth = hw;
        c.HalfHeight = hh;
        c.Tag = 7;
        store.Insert(*static_cast<Collider*>(world.AddComponent(e, c)));
    }
    void Body(float x, float y, float weight) {
        Entity e = world.CreateEntity("Box", 0);
        Transform t;
        t.position = {x, y};
        world.AddComponent(e, t);
        Collider c;
        c.HalfWidth = 16;
        c.HalfHeight = 16;
        world.AddComponent(e, c);
        RigidBody b;
        b.Weight = weight;
        world.AddComponent(e, b);
    }
    uint32_t Next() { return seed = seed * 1664525u + 1013904223u; }
    // Keeps the boxes moving: a new push every half second.
    void Stir(int frame) {
        if (frame % 30)
            return;
        for (RigidBody& b : world.Manager<RigidBodyManager>(0, CRigidBody)->components)
            b.Velocity = {static_cast<float>(Next() % 400) - 200.0f,
                          static_cast<float>(Next() % 600), 0};
    }
    void Frame() {
        messages.Update(0);
        dynamics.Update(1.0f / 60.0f);
        detection.Update(1.0f / 60.0f);
        resolution.Update(1.0f / 60.0f);
    }
};

void PhysicsFrame(benchmark::State& state) {
    const int bodies = static_cast<int>(state.range(0));
    Room room(bodies);
    room.store.useIndex = state.range(1) != 0;
    int frame = 0;
    for (int i = 0; i < 120; ++i) // settle in
        room.Stir(frame), room.Frame(), ++frame;
    for (auto _ : state) {
        room.Stir(frame++);
        room.Frame();
    }
    state.counters["per_body"] = benchmark::Counter(
        static_cast<double>(bodies), benchmark::Counter::kIsIterationInvariantRate |
                                         benchmark::Counter::kInvert);
}

void QueryStatic(benchmark::State& state) {
    const int bodies = static_cast<int>(state.range(0));
    Room room(bodies);
    room.store.useIndex = state.range(1) != 0;
    for (int i = 0; i < 120; ++i)
        room.Stir(i), room.Frame();
    auto& colliders = room.world.Manager<ColliderManager>(0, CCollider)->components;
    for (auto _ : state) {
        for (const RigidBody& b : room.world.Manager<RigidBodyManager>(0, CRigidBody)->components) {
            Collider copy = *room.world.Manager<ColliderManager>(0, CCollider)->Find(b.entity);
            benchmark::DoNotOptimize(room.store.QueryOverlaps(copy));
        }
        for (RigidBody& b : room.world.Manager<RigidBodyManager>(0, CRigidBody)->components)
            b.contacts.clear();
    }
    benchmark::DoNotOptimize(colliders.data());
}

} // namespace

BENCHMARK(PhysicsFrame)->ArgsProduct({{10, 50, 200}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(QueryStatic)->ArgsProduct({{10, 50, 200}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
