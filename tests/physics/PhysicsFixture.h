#pragma once
// A room built through the real managers, with the physics systems and a message
// system constructed directly and put into the engine registry for the test.
#include "scenes/WorldManagers.h"
#include "core/Engine.h"
#include "ecs/Message.h"
#include "ecs/MessageSystem.h"
#include "ecs/Observer.h"
#include "ecs/TransformManager.h"
#include "ecs/World.h"
#include "physics/AABBTree.h"
#include "physics/CollisionDetection.h"
#include "physics/CollisionResolution.h"
#include "physics/Dynamics.h"
#include "physics/RigidBody.h"
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// Records what it is handed, in order.
struct RecordingListener : Listener {
    std::vector<PlayerCollision> received;
    void Receive(const Message& m) override {
        PlayerCollision copy;
        std::memcpy(static_cast<void*>(&copy), &m, m.id == 1 || (m.id >= 8 && m.id <= 10)
                                                       ? sizeof(PlayerCollision)
                                                       : sizeof(Message));
        received.push_back(copy);
    }
    int Count(int id) const {
        int n = 0;
        for (const auto& m : received)
            n += m.id == id;
        return n;
    }
    const PlayerCollision* First(int id) const {
        for (const auto& m : received)
            if (m.id == id)
                return &m;
        return nullptr;
    }
};

// The store with its sound seam recorded instead of played.
struct RecordingStore : AABBTree {
    struct Played {
        std::string name;
        Entity owner;
        bool allowOverlap;
    };
    std::vector<Played> played;

protected:
    void PlaySound(const char* name, Entity owner, bool allowOverlap) override {
        played.push_back({name, owner, allowOverlap});
    }
};

struct BoxSpec {
    float x = 0, y = 0;
    float halfWidth = 10, halfHeight = 10;
    float weight = 1;
    int32_t tag = -128;
    uint8_t layer = 255;
    uint8_t locks = 0;
    bool trigger = false;
    Vec3 velocity{};
    float fatHalfWidth = 0, fatHalfHeight = 0; // a proximity box when either is set
};

class PhysicsTest : public ::testing::Test {
protected:
    static constexpr float Frame = 1.0f / 60.0f;

    void SetUp() override {
        Engine& e = GetEngine();
        saved = {e.world, e.messageSystem, e.aabbTree, e.collisionDetection};
        e.world = &world;
        e.messageSystem = &messages;
        e.aabbTree = &store;
        e.collisionDetection = &detection;
        messages.AddListener(&queued);
        detection.AddObserver(&direct);
        dynamics.gravity = -1500.0f;
        dynamics.friction = 25.0f;
    }
    void TearDown() override {
        Deliver(); // leave the queue empty
        Engine& e = GetEngine();
        e.world = saved.world;
        e.messageSystem = saved.messageSystem;
        e.aabbTree = saved.aabbTree;
        e.collisionDetection = saved.collisionDetection;
    }

    // A moving body: transform, collider and rigid body in the current room.
    Entity Body(const std::string& name, const BoxSpec& s) {
        Entity e = world.CreateEntity(name, 0);
        AddTransformAndCollider(e, s, false);
        RigidBody body;
        body.Weight = s.weight;
        body.locks = s.locks;
        body.Velocity = s.velocity;
        world.AddComponent(e, body);
        return e;
    }
    // A static block (or static trigger region): also a snapshot in the store.
    Entity Block(const std::string& name, const BoxSpec& s) {
        Entity e = world.CreateEntity(name, 0);
        AddTransformAndCollider(e, s, true);
        store.Insert(*Col(e));
        return e;
    }

    void Step(float dt = Frame) {
        messages.Update(0); // deliver what the previous frame queued
        dynamics.Update(dt);
        detection.Update(dt);
        resolution.Update(dt);
    }
    // Detection and resolution only: velocities stay as the test set them.
    void DetectAndResolve() {
        detection.Update(Frame);
        resolution.Update(Frame);
    }
    void Deliver() { messages.Update(0); }

    RigidBody* Rb(Entity e) { return world.Manager<RigidBodyManager>(0, CRigidBody)->Find(e); }
    Collider* Col(Entity e) { return world.Manager<ColliderManager>(0, CCollider)->Find(e); }
    Vec2 Pos(Entity e) { return world.Transforms(0)->Find(e)->position; }

    GameWorld world;
    MessageSystem messages;
    RecordingStore store;
    CollisionDetection detection;
    Dynamics dynamics;
    CollisionResolution resolution;
    RecordingListener queued; // message queue
    RecordingListener direct; // detection's observers (id 1)

private:
    void AddTransformAndCollider(Entity e, const BoxSpec& s, bool isStatic) {
        Transform t;
        t.position = {s.x, s.y};
        world.AddComponent(e, t);
        Collider c;
        c.isStatic = isStatic;
        c.HalfWidth = s.halfWidth;
        c.HalfHeight = s.halfHeight;
        c.Tag = s.tag;
        c.Layer = s.layer;
        c.IsTrigger = s.trigger;
        c.HasFat = s.fatHalfWidth > 0 || s.fatHalfHeight > 0;
        c.FatHalfWidth = s.fatHalfWidth;
        c.FatHalfHeight = s.fatHalfHeight;
        world.AddComponent(e, c);
    }
    struct {
        World* world;
        MessageSystem* messageSystem;
        AABBTree* aabbTree;
        CollisionDetection* collisionDetection;
    } saved{};
};
