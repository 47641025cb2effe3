/*
 * Runs the dynamics step without detection or resolution and checks what it does to velocity,
 * position and flags. Contact state is therefore whatever a test writes into the body beforehand.
 * Weight 0 keeps gravity out where another effect is measured, and the fixture's gravity of -1500
 * and friction of 25 apply unless a test replaces them.
 */
#include "PhysicsFixture.h"

namespace {

using DynamicsTest = PhysicsTest;

TEST_F(DynamicsTest, LongFramesIntegrateAsTheCappedStep) {
    dynamics.gravity = 0;
    Entity e = Body("Body", {.weight = 0, .velocity = {300, 0, 0}});
    dynamics.Update(0.1f);
    EXPECT_FLOAT_EQ(Pos(e).x, 300 * Dynamics::MaxStep);
    // The collider centre moves with the transform, so a detection pass right after the step sees
    // the new place.
    EXPECT_FLOAT_EQ(Col(e)->centre.x, 300 * Dynamics::MaxStep);
}

struct GravityCase {
    float weight;
    float velocityY;
    bool gainsSpeed;
};

TEST_F(DynamicsTest, GravityNeedsWeightAndStopsAtTerminalSpeed) {
    // One frame adds -1500 / 60 = -25. The limit is tested before adding, so -999 still becomes
    // -1024 while -1000 stays. Weight only switches gravity on: -2 gains the same speed as 1.
    const GravityCase cases[] = {
        {0, 0, false}, {1, 0, true}, {-2, 0, true}, {1, -999, true}, {1, -1000, false}, {1, -1500, false},
    };
    for (const GravityCase& c : cases) {
        Entity e = Body("Body", {.weight = c.weight, .velocity = {0, c.velocityY, 0}});
        dynamics.Update(Frame);
        float expected = c.velocityY + (c.gainsSpeed ? Frame * dynamics.gravity : 0.0f);
        EXPECT_FLOAT_EQ(Rb(e)->Velocity.y, expected) << c.weight << " " << c.velocityY;
        world.DestroyEntity(e);
    }
}

TEST_F(DynamicsTest, FrictionActsOnlyOnBodiesInContact) {
    Entity ground = Body("Ground", {.weight = 0, .velocity = {120, 0, 0}});
    Entity air = Body("Air", {.x = 500, .weight = 0, .velocity = {120, 0, 0}});
    // No detection runs here, so the contact is set by hand.
    Rb(ground)->collided = true;
    dynamics.Update(Frame);
    // Friction takes 25 / 60 = 5/12 of the speed in one frame, leaving 120 * 7/12 = 70.
    EXPECT_FLOAT_EQ(Rb(ground)->Velocity.x, 120.0f * 7.0f / 12.0f);
    EXPECT_FLOAT_EQ(Rb(air)->Velocity.x, 120.0f);
}

TEST_F(DynamicsTest, LockedAxesKeepZeroVelocity) {
    Entity y = Body("Y", {.locks = RigidBody::YLock, .velocity = {10, 50, 0}});
    Entity x = Body("X", {.x = 300, .locks = RigidBody::XLock, .velocity = {10, 50, 0}});
    // Both bodies have the default weight, so gravity works against the Y lock on each of these
    // steps.
    for (int i = 0; i < 10; ++i)
        dynamics.Update(Frame);
    EXPECT_EQ(Pos(y).y, 0);
    EXPECT_EQ(Rb(y)->Velocity.y, 0);
    EXPECT_GT(Pos(y).x, 0);
    EXPECT_EQ(Pos(x).x, 300);
    EXPECT_EQ(Rb(x)->Velocity.x, 0);
}

TEST_F(DynamicsTest, StepRecordsPreviousPositionAndClearsBlockedSides) {
    Entity e = Body("Body", {.x = 7, .y = 9, .velocity = {60, 0, 0}});
    // A value that differs from the start position shows that the step really wrote it.
    Rb(e)->PreviousPosition = {-1, -1, -1};
    Rb(e)->blocked = RigidBody::BlockedBottom | RigidBody::BlockedLeft;
    dynamics.Update(Frame);
    EXPECT_EQ(Rb(e)->PreviousPosition, (Vec3{7, 9, 0}));
    EXPECT_EQ(Rb(e)->blocked, 0);
}

TEST_F(DynamicsTest, DisabledBodyIsLeftAlone) {
    Entity e = Body("Body", {.velocity = {60, 60, 0}});
    Rb(e)->active = false;
    Rb(e)->blocked = RigidBody::BlockedBottom;
    dynamics.Update(Frame);
    EXPECT_EQ(Pos(e), (Vec2{0, 0}));
    EXPECT_EQ(Rb(e)->Velocity, (Vec3{60, 60, 0}));
    // A live body would have lost this bit in the step; a disabled one keeps its old sides.
    EXPECT_EQ(Rb(e)->blocked, RigidBody::BlockedBottom);
}

TEST_F(DynamicsTest, MovingMarksTheTransformAndItsChildrenDirty) {
    Entity parent = Body("Body", {.velocity = {60, 0, 0}});
    Entity child = world.CreateEntity("Child", 0);
    world.AddComponent(child, Transform());
    world.Transforms(0)->SetParent(child, parent);
    // Both matrices are read before the step, so flags left from setup are not mistaken for the
    // effect of the move. The child has no rigid body and can only be marked through its parent.
    world.Transforms(0)->Find(parent)->GetWorldMatrix();
    world.Transforms(0)->Find(child)->GetWorldMatrix();
    dynamics.Update(Frame);
    EXPECT_TRUE(world.Transforms(0)->Find(parent)->dirty);
    EXPECT_TRUE(world.Transforms(0)->Find(child)->dirty);
}

} // namespace
