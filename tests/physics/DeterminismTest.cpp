#include "PhysicsFixture.h"
#include <cstring>

namespace {

class DeterminismTest : public PhysicsTest {
protected:
    struct Trace {
        std::vector<uint32_t> bits; // every body's x and y after every frame
        int groundedFrames = 0;
        int messages = 0;
    };

    // A walled room with steps, boxes of several weights, a locked box and a
    // trigger region; the player walks back and forth and jumps on a script.
    Trace RunScene(int frames) {
        world.Clear();
        store.Clear();
        Block("Floor", {.x = 0, .y = -20, .halfWidth = 600, .halfHeight = 20});
        Block("WallL", {.x = -620, .y = 300, .halfWidth = 20, .halfHeight = 320});
        Block("WallR", {.x = 620, .y = 300, .halfWidth = 20, .halfHeight = 320});
        Block("Ceiling", {.x = 0, .y = 640, .halfWidth = 600, .halfHeight = 20});
        Block("Step", {.x = 300, .y = 30, .halfWidth = 60, .halfHeight = 30});
        Block("Ledge", {.x = -350, .y = 160, .halfWidth = 80, .halfHeight = 10});
        Block("Wave", {.x = -100, .y = 40, .halfWidth = 50, .halfHeight = 40, .trigger = true});
        Entity player = Body("Player", {.x = 0, .y = 60, .halfWidth = 18, .halfHeight = 40,
                                        .weight = 1, .tag = 0, .fatHalfWidth = 40, .fatHalfHeight = 40});
        const float weights[] = {1, 2, 0.5f, 3};
        for (int i = 0; i < 4; ++i)
            Body("Box", {.x = -250.0f + 110.0f * i, .y = 120.0f + 37.0f * i, .weight = weights[i]});
        Body("Box", {.x = 200, .y = 300, .weight = 1, .locks = RigidBody::XLock});
        Body("Box", {.x = 210, .y = 420, .weight = 2}); // lands on the locked one

        Trace trace;
        for (int f = 0; f < frames; ++f) {
            RigidBody& p = *Rb(player);
            p.Velocity.x = (f / 120) % 2 ? -260.0f : 260.0f;
            if (f % 75 == 0 && p.Has(RigidBody::BlockedBottom))
                p.Velocity.y = 700;
            // An uneven frame time now and then, the long ones capped.
            Step(f % 500 == 499 ? 0.05f : Frame);
            trace.groundedFrames += Rb(player)->Has(RigidBody::BlockedBottom);
            trace.messages += static_cast<int>(queued.received.size());
            queued.received.clear();
            for (const RigidBody& body : world.Manager<RigidBodyManager>(0, CRigidBody)->components) {
                Vec2 pos = Pos(body.entity);
                uint32_t x, y;
                std::memcpy(&x, &pos.x, 4);
                std::memcpy(&y, &pos.y, 4);
                trace.bits.push_back(x);
                trace.bits.push_back(y);
            }
        }
        return trace;
    }
};

TEST_F(DeterminismTest, ScriptedSceneReplaysBitForBit) {
    dynamics.gravity = -1500;
    dynamics.friction = 25;
    const Trace first = RunScene(3000);
    const Trace second = RunScene(3000);
    // The scene must actually exercise the systems.
    EXPECT_GT(first.groundedFrames, 500);
    EXPECT_GT(first.messages, 10);
    ASSERT_EQ(first.bits.size(), second.bits.size());
    size_t firstDifference = first.bits.size();
    for (size_t i = 0; i < first.bits.size(); ++i)
        if (first.bits[i] != second.bits[i]) {
            firstDifference = i;
            break;
        }
    EXPECT_EQ(firstDifference, first.bits.size()) << "frame " << firstDifference / 14;
    EXPECT_EQ(first.groundedFrames, second.groundedFrames);
    EXPECT_EQ(first.messages, second.messages);
    // Every body stays in the room with finite coordinates.
    for (size_t i = first.bits.size() - 14; i < first.bits.size(); ++i) {
        float v;
        std::memcpy(&v, &first.bits[i], 4);
        EXPECT_TRUE(std::isfinite(v));
        EXPECT_LT(std::fabs(v), 700.0f);
    }
}

} // namespace
