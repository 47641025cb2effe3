/*
 * Checks how overlaps are turned into pushes, blocked sides, stopped velocities and impact
 * messages. Some tests call the push functions directly on one pair, others run detection first so
 * that resolution has contacts to work on, and the longer ones use full steps with gravity.
 * Detection and resolution without dynamics keep the velocities a test has set, so any change in
 * them comes from resolution. Default boxes have half extents of 10, so two of them rest with
 * their centres 20 apart.
 */
#include "PhysicsFixture.h"

namespace {

// Centres of both boxes, the sums of their half widths and half heights, and the push expected for
// a.
struct PushCase {
    Vec2 a, b;
    float sx, sy;
    Vec2 push;
};

TEST(SmallestPush, ChoosesTheSmallestAndBreaksTiesTowardDownOrLeft) {
    // For {0, 15} with sums of 20, up needs 20 - 15 = 5, left and right need 20 and down needs 35,
    // so up wins. A zero push means that no direction was chosen and the overlap stays.
    const PushCase cases[] = {
        {{0, 15}, {0, 0}, 20, 20, {0, 5}},    // up
        {{18, 0}, {0, 0}, 20, 20, {2, 0}},    // right
        {{0, -15}, {0, 0}, 20, 20, {0, -5}},  // down
        {{-18, 0}, {0, 0}, 20, 20, {-2, 0}},  // left
        {{-5, -5}, {0, 0}, 10, 10, {0, 0}},   // down equals left: no push
        {{5, 5}, {0, 0}, 20, 20, {0, 0}},     // up equals right, down equals left
        {{10, 10}, {0, 0}, 20, 20, {0, 0}},   // up ties right: falls through
        {{0, 0}, {0, 0}, 10, 20, {-10, 0}},   // centred: left before right
    };
    for (const PushCase& c : cases)
        EXPECT_EQ(CollisionResolution::SmallestPush(c.a, c.b, c.sx, c.sy), c.push)
            << c.a.x << "," << c.a.y;
}

using ResolutionTest = PhysicsTest;

TEST_F(ResolutionTest, StandingOnGroundSetsTheBottomBit) {
    Block("Floor", {.y = 0, .halfWidth = 200});
    Entity body = Body("Player", {.y = 20});
    for (int i = 0; i < 30; ++i) {
        // Touching is no contact, so gravity makes a new one each frame: the speed becomes -25,
        // the body sinks about 0.42, and resolution lifts it back to 20. Dynamics clears the
        // blocked sides first, so the bit seen here was set in this very step.
        Step();
        ASSERT_TRUE(Rb(body)->Has(RigidBody::BlockedBottom)) << i;
        EXPECT_FLOAT_EQ(Pos(body).y, 20);
        EXPECT_EQ(Rb(body)->Velocity, (Vec3{0, 0, 0}));
    }
}

TEST_F(ResolutionTest, LandingStopsAllVelocity) {
    Block("Floor", {.halfWidth = 200});
    Entity body = Body("Box", {.y = 17, .velocity = {80, -200, 0}});
    DetectAndResolve();
    // The sideways 80 is lost as well, not just the falling speed.
    EXPECT_EQ(Rb(body)->Velocity, (Vec3{0, 0, 0}));
    EXPECT_TRUE(Rb(body)->Has(RigidBody::BlockedBottom));
    EXPECT_EQ(Pos(body), (Vec2{0, 20}));
    EXPECT_EQ(Col(body)->centre, (Vec2{0, 20}));
}

TEST_F(ResolutionTest, WallFirstThenFloorInOneFrame) {
    Block("Floor", {.y = 0, .halfWidth = 200});
    Block("Wall", {.x = 30, .y = 40, .halfWidth = 10, .halfHeight = 40});
    // 2 into the wall, 3 into the floor.
    Entity body = Body("Player", {.x = 12, .y = 17, .velocity = {100, 0, 0}});
    DetectAndResolve();
    EXPECT_FLOAT_EQ(Pos(body).x, 10);
    EXPECT_FLOAT_EQ(Pos(body).y, 20);
    // Both sides are still set at the end, so a later contact adds its bit without erasing an
    // earlier one.
    EXPECT_TRUE(Rb(body)->Has(RigidBody::BlockedRight));
    EXPECT_TRUE(Rb(body)->Has(RigidBody::BlockedBottom));
    EXPECT_EQ(Rb(body)->Velocity.x, 0);
}

TEST_F(ResolutionTest, PlayerPushesABox) {
    Block("Floor", {.halfWidth = 400});
    Entity player = Body("Player", {.y = 20, .weight = 1, .tag = 0});
    Entity box = Body("Box", {.x = 21, .y = 20, .weight = 1});
    float boxStart = Pos(box).x;
    for (int i = 0; i < 60; ++i) {
        // Contact and friction reduce the speed, so it is set again before each step to keep the
        // player walking.
        Rb(player)->Velocity.x = 200;
        Step();
    }
    EXPECT_GT(Pos(box).x, boxStart + 50);
    // The boxes must not sink into each other while moving; the tolerance covers float rounding
    // only.
    EXPECT_GE(Pos(box).x - Pos(player).x, 20.0f - 1e-3f);
    EXPECT_TRUE(Rb(box)->Has(RigidBody::BlockedBottom));
}

struct ShareCase {
    float weightA, weightB;
    uint8_t locksB;
    float moveA, moveB; // how far each moves apart along x
};

TEST_F(ResolutionTest, SidePushIsSharedByWeightUnlessLocked) {
    // A at 0 and B at 16, half widths 10: 4 units of overlap, A pushed left.
    const ShareCase cases[] = {
        {1, 1, 0, 2, 2},
        {0, 2, 0, 4, 0},
        {2, 0, 0, 0, 4},
        {0, 0, 0, 2, 2}, // two weightless bodies: even shares, finite positions
        {1, 1, RigidBody::XLock, 4, 0},
        {1, 1, RigidBody::YLock, 2, 2},
    };
    for (const ShareCase& c : cases) {
        world.Clear();
        Entity a = Body("A", {.weight = c.weightA});
        Entity b = Body("B", {.x = 16, .weight = c.weightB, .locks = c.locksB});
        RigidBody& ra = *Rb(a);
        // Called directly with A first, so one pair is resolved once and no other contact can
        // disturb the shares.
        resolution.ResolveDynamic(ra, *Col(a), *Col(b));
        EXPECT_FLOAT_EQ(Pos(a).x, -c.moveA) << c.weightA << " " << c.weightB << " " << int(c.locksB);
        EXPECT_FLOAT_EQ(Pos(b).x, 16 + c.moveB) << c.weightA << " " << c.weightB;
        EXPECT_EQ(Col(a)->centre.x, Pos(a).x);
        EXPECT_EQ(Col(b)->centre.x, Pos(b).x);
    }
}

TEST_F(ResolutionTest, BoxWithXLockIsNotPushedSideways) {
    Block("Floor", {.halfWidth = 400});
    Entity player = Body("Player", {.y = 20, .tag = 0});
    Entity box = Body("Box", {.x = 21, .y = 20, .locks = RigidBody::XLock});
    for (int i = 0; i < 30; ++i) {
        Rb(player)->Velocity.x = 200;
        Step();
    }
    EXPECT_FLOAT_EQ(Pos(box).x, 21);
    // The locked box stays at 21, so the player can get no closer than 21 - 20 = 1.
    EXPECT_LE(Pos(player).x, 1.0f + 1e-4f);
}

TEST_F(ResolutionTest, PlayerOnABoxOnTheGroundTakesTheWholePush) {
    Block("Floor", {.halfWidth = 400});
    Entity box = Body("Box", {.y = 20, .weight = 1});
    // The player starts 2 units inside the box, which already rests on the floor. Weights are
    // equal, yet the box must not be pressed down, so the player rises to 40 alone.
    Entity player = Body("Player", {.y = 38, .weight = 1, .tag = 0});
    Step();
    EXPECT_FLOAT_EQ(Pos(box).y, 20);
    EXPECT_FLOAT_EQ(Pos(player).y, 40);
    EXPECT_TRUE(Rb(box)->Has(RigidBody::BlockedBottom));
    EXPECT_TRUE(Rb(player)->Has(RigidBody::BlockedBottom));
    EXPECT_EQ(Rb(player)->Velocity, (Vec3{0, 0, 0}));
}

struct ImpactCase {
    bool againstBlock;
    float depth; // penetration along y
    bool reported;
};

TEST_F(ResolutionTest, DeepPenetrationsAreReportedAboveTheThresholds) {
    // Blocks report above a depth of 20. Between bodies the bound lies between 17.3 and 17.4, or
    // 299.29 and 302.76 squared.
    const ImpactCase cases[] = {
        {true, 20.0f, false}, {true, 20.01f, true}, {false, 17.3f, false}, {false, 17.4f, true},
    };
    for (const ImpactCase& c : cases) {
        world.Clear();
        // The store holds its own snapshots, so it is emptied along with the world; a door left
        // from an earlier case would be hit again.
        store.Clear();
        queued.received.clear();
        // Other box at the origin with half height 10; the moving one has 15, so
        // a centre at 25 - depth gives an upward push of `depth`.
        Entity body = Body("Clone", {.y = 25 - c.depth, .halfHeight = 15});
        // The wide door makes sideways pushes at least 110 units long, so up stays the smallest
        // for these depths.
        Entity other = c.againstBlock ? Block("Door", {.halfWidth = 100})
                                      : Body("Door", {.halfWidth = 100});
        DetectAndResolve();
        Deliver();
        EXPECT_EQ(queued.Count(MsgCollisionResolved) > 0, c.reported) << c.depth;
        if (const PlayerCollision* m = queued.First(MsgCollisionResolved)) {
            EXPECT_EQ(m->entity, body);
            EXPECT_EQ(m->other, other);
            EXPECT_STREQ(m->nameA, "Clone");
            EXPECT_STREQ(m->nameB, "Door");
            // The message carries the squared depth; the margin absorbs the rounding of 25 -
            // depth.
            EXPECT_NEAR(m->extra.f, c.depth * c.depth, 0.01f);
        }
    }
}

TEST_F(ResolutionTest, EqualDownAndLeftLeavesTheBodyWhereItIs) {
    Entity block = Block("Block", {});
    Entity body = Body("Body", {.x = -5, .y = -5});
    resolution.ResolveStatic(*Rb(body), *Col(body), *Col(block), false);
    // With sums of 20, left and down both need 15, so nothing is chosen: no movement and no
    // blocked side, although the boxes still overlap.
    EXPECT_EQ(Pos(body), (Vec2{-5, -5}));
    EXPECT_EQ(Rb(body)->blocked, 0);
}

TEST_F(ResolutionTest, CeilingSetsTheTopBit) {
    Block("Ceiling", {.y = 100, .halfWidth = 200});
    Entity body = Body("Player", {.y = 82, .velocity = {50, 300, 0}});
    DetectAndResolve();
    // The ceiling's lower edge is at 90 and the body's top at 92, so it is pushed down 2 units.
    EXPECT_FLOAT_EQ(Pos(body).y, 80);
    EXPECT_TRUE(Rb(body)->Has(RigidBody::BlockedTop));
    EXPECT_EQ(Rb(body)->Velocity, (Vec3{0, 0, 0}));
}

} // namespace
