// 4.2 physics constraints: a bone that lags and springs back, fixed steps of the
// skeleton clock, resets by key, and the physics modes of the world update.

#include <cmath>
#include <gtest/gtest.h>

#include "SpineFixture.h"
#include "platform/spine/AnimationState.h"
#include "platform/spine/Skeleton.h"

using namespace skel;

namespace {

constexpr float kFrame = 0.01f;

// Bone "b" (50 long) at the origin with physics on its x; its animation per case.
struct Spring {
    explicit Spring(const std::string& physics, const std::string& animation) {
        const std::string json = test::Header("4.2.0") + R"("bones": [ { "name": "root" }, { "name": "b", "parent": "root", "length": 50 } ],
          "physics": [ { "name": "spring", "bone": "b")" + physics + R"( } ],
          "animations": { "a": )" + animation + " } }";
        data = test::ReadInline(json, &error);
        if (!data) return;
        skeleton = std::make_unique<Skeleton>(*data);
        stateData = std::make_unique<AnimationStateData>(*data);
        state = std::make_unique<AnimationState>(*stateData);
        state->setAnimation(0, "a", true);
    }
    // One frame as the game runs it: clock, animation, world update.
    float frame(Physics mode = Physics::Update) {
        skeleton->update(kFrame);
        state->update(kFrame);
        state->apply(*skeleton);
        skeleton->updateWorldTransform(mode);
        return skeleton->bones[1]->worldX;
    }
    std::string error;
    std::unique_ptr<SkeletonData> data;
    std::unique_ptr<Skeleton> skeleton;
    std::unique_ptr<AnimationStateData> stateData;
    std::unique_ptr<AnimationState> state;
};

// A stepped key jumps the bone from x 0 to x 10 at 0.05 s.
const char* kJump = R"({ "bones": { "b": { "translate": [ { "x": 0, "curve": "stepped" }, { "time": 0.05, "x": 10 }, { "time": 5, "x": 10 } ] } } })";

TEST(PhysicsConstraint, AJumpLagsThenSpringsAroundItsTarget) {
    Spring s(R"(, "x": 1)", kJump);
    ASSERT_TRUE(s.data) << s.error;
    // Frame number (0.01 s each) and where the bone is drawn. Five float 0.01 steps fall short of
    // the 0.05 key, so the jump shows in frame 6: offset -10, one 1/60 s step, offset -9.722.
    // Which later frames get a fixed step depends on the float clock: a double clock steps once
    // more by frame 30 and draws the bone at 19.29 there.
    const struct {
        int frame;
        float x;
    } kTrack[] = {{5, 0}, {6, 0.2778f}, {7, 0.8256f}, {20, 11.809f}, {30, 18.527f}, {77, 5.829f}};
    float x = 0;
    int frame = 0;
    for (const auto& expected : kTrack) {
        while (frame < expected.frame) {
            x = s.frame();
            ++frame;
        }
        EXPECT_NEAR(x, expected.x, 1e-3f) << "frame " << frame;
    }
    // Undamped, it swings about 10 with the spring's period (2 pi / sqrt(100) s).
    float lo = 1e9f, hi = -1e9f;
    int crossings = 0;
    for (int i = 0; i < 200; ++i) {
        const float prev = x;
        x = s.frame();
        lo = std::min(lo, x);
        hi = std::max(hi, x);
        crossings += (prev - 10) * (x - 10) < 0;
    }
    EXPECT_NEAR(hi, 20, 0.6f);
    EXPECT_NEAR(lo, 0, 0.6f);
    EXPECT_NEAR(crossings, 2 * 2.0f / (2 * 3.14159f / 10), 1.01f); // two crossings a period over 2 s
}

TEST(PhysicsConstraint, DampingSettlesAndModesChooseWhatRuns) {
    Spring s(R"(, "x": 1, "damping": 0.85)", kJump);
    ASSERT_TRUE(s.data) << s.error;
    for (int i = 0; i < 300; ++i) s.frame();
    EXPECT_NEAR(s.skeleton->bones[1]->worldX, 10, 0.05f);
    // None: the animated pose; pose: the current offsets without advancing.
    Spring t(R"(, "x": 1)", kJump);
    for (int i = 0; i < 8; ++i) t.frame();
    const float now = t.skeleton->bones[1]->worldX;
    t.skeleton->updateWorldTransform(Physics::Pose);
    EXPECT_FLOAT_EQ(t.skeleton->bones[1]->worldX, now);
    t.skeleton->updateWorldTransform(Physics::None);
    EXPECT_FLOAT_EQ(t.skeleton->bones[1]->worldX, 10);
    t.skeleton->updateWorldTransform(Physics::Reset);
    EXPECT_FLOAT_EQ(t.skeleton->bones[1]->worldX, 10) << "a reset starts from the pose as it is";
}

// A reset key at 0.5 s of a 1 s loop: the frame that passes it shows the animated pose, every loop.
TEST(PhysicsConstraint, ResetKeyRestartsTheSimulationEachLoop) {
    Spring s(R"(, "x": 1)", R"({ "bones": { "b": { "translate": [ { "x": 0 }, { "time": 1, "x": 100 } ] } },
                                 "physics": { "spring": { "reset": [ { "time": 0.5 } ] } } })");
    ASSERT_TRUE(s.data) << s.error;
    int resets = 0;
    for (int i = 0; i < 300; ++i) {
        const float before = s.state->current(0)->animationTime();
        const float x = s.frame();
        const float after = s.state->current(0)->animationTime();
        const bool passed = before < 0.5f && after >= 0.5f;
        const float animated = s.skeleton->bones[1]->x;
        if (passed) {
            ++resets;
            EXPECT_FLOAT_EQ(x, animated) << "frame " << i;
        } else if (i > 2) {
            EXPECT_GT(std::fabs(x - animated), 1e-3f) << "frame " << i; // lagging behind the moving bone
        }
    }
    EXPECT_EQ(resets, 3);
}

// Rotation, shear and scale under a parent moved and turned by keys; a key on "" mixes every
// constraint with the matching global flag.
TEST(PhysicsConstraint, EveryChannelStaysFiniteAndGlobalKeysMix) {
    const std::string json = test::Header("4.2.0") + R"("bones": [ { "name": "root" },
        { "name": "p", "parent": "root", "length": 40 }, { "name": "c", "parent": "p", "x": 40, "length": 30 },
        { "name": "g", "parent": "c", "x": 30 } ],
      "physics": [ { "name": "all", "bone": "c", "x": 1, "y": 1, "rotate": 1, "scaleX": 1, "shearX": 1, "limit": 300,
                     "fps": 30, "wind": 2, "gravity": -3, "damping": 0.9, "mixGlobal": true } ],
      "animations": { "a": { "bones": { "p": { "rotate": [ { "value": 0 }, { "time": 0.5, "value": 60 }, { "time": 1, "value": 0 } ],
                                               "translate": [ { "x": 0 }, { "time": 0.5, "x": 80, "y": 20 }, { "time": 1 } ] } },
                             "physics": { "": { "mix": [ { "value": 1 }, { "time": 1, "value": 0.5 } ] } } } } })";
    std::string error;
    auto data = test::ReadInline(json, &error);
    ASSERT_TRUE(data) << error;
    Skeleton s(*data);
    AnimationStateData sd(*data);
    AnimationState state(sd);
    state.setAnimation(0, "a", true);
    float maxLag = 0;
    for (int i = 0; i < 150; ++i) {
        s.update(kFrame);
        state.update(kFrame);
        state.apply(s);
        s.updateWorldTransform();
        const Bone &c = *s.bones[2], &g = *s.bones[3];
        ASSERT_TRUE(std::isfinite(c.a) && std::isfinite(c.worldX) && std::isfinite(g.worldX)) << i;
        float fx, fy;
        s.bones[1]->localToWorld(40, 0, fx, fy);
        maxLag = std::max(maxLag, std::hypot(c.worldX - fx, c.worldY - fy));
        // The grandchild is posed after the physics: it sits on the child's tip.
        float tx, ty;
        c.localToWorld(30, 0, tx, ty);
        EXPECT_NEAR(g.worldX, tx, 1e-3f);
        EXPECT_NEAR(g.worldY, ty, 1e-3f);
    }
    EXPECT_GT(maxLag, 1.0f);
    EXPECT_LT(maxLag, 60.0f);
    EXPECT_NEAR(s.physicsConstraints[0]->mix, 0.75f, 0.01f); // halfway through the second pass
}

} // namespace
