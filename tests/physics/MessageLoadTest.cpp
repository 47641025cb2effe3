// A pile of boxes floods the message queue with proximity reports; what gameplay
// needs from the same frames (a button's trigger, a landing) still arrives.
#include "PhysicsFixture.h"

namespace {

class MessageLoadTest : public PhysicsTest {};

TEST_F(MessageLoadTest, TwentyBoxesInOneSpotDropOnlyProximityReportsAndSaySoOncePerFrame) {
    Block("Ground", {.x = 0, .y = -100, .halfWidth = 1000, .halfHeight = 20, .tag = 7});
    Block("Button", {.x = 300, .y = -68, .halfWidth = 28, .halfHeight = 12, .tag = 5, .trigger = true});
    // Twenty boxes of the shipped prefab's size, all in one spot: in the first
    // frames every pair overlaps, and every proximity box reports every other.
    for (int i = 0; i < 20; ++i)
        Body("Box", {.x = float(i % 3), .y = float(i % 2), .halfWidth = 32, .halfHeight = 32, .tag = 4,
                     .fatHalfWidth = 40, .fatHalfHeight = 30});
    // The player drops onto the button beside the pile.
    Entity player = Body("Player", {.x = 300, .y = 40, .halfWidth = 22, .halfHeight = 64, .tag = 0,
                                    .velocity = {0, -3000, 0}, .fatHalfWidth = 34, .fatHalfHeight = 64});
    int dropFrames = 0, lines = 0;
    for (int frame = 0; frame < 60; ++frame) {
        testing::internal::CaptureStdout();
        Deliver();
        std::string out = testing::internal::GetCapturedStdout();
        lines += static_cast<int>(std::count(out.begin(), out.end(), '\n'));
        dynamics.Update(Frame);
        detection.Update(Frame);
        resolution.Update(Frame);
        for (int id = 0; id < MessageSystem::TrackedIds; ++id) {
            if (id != MsgCollisionDetected) {
                EXPECT_EQ(messages.dropped[id], 0) << "frame " << frame << ", id " << id;
            }
        }
        dropFrames += messages.dropped[MsgCollisionDetected] > 0;
    }
    EXPECT_GT(dropFrames, 0); // the pile does overflow the block
    EXPECT_EQ(lines, dropFrames); // one line for each such frame
    bool landed = false, pressed = false;
    for (const PlayerCollision& m : queued.received) {
        landed |= m.id == MsgCollisionResolved && m.entity == player && std::string(m.nameB) == "Ground";
        pressed |= m.id == MsgTriggerChanged && m.entity == player && m.extra.b && std::string(m.nameB) == "Button";
    }
    EXPECT_TRUE(landed);
    EXPECT_TRUE(pressed);
}

} // namespace
