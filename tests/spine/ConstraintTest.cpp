// IK and transform constraints and the order the update cache runs them in,
// against worked examples with known poses, in 3.8 and 4.x data.

#include <cmath>
#include <gtest/gtest.h>

#include "SpineFixture.h"
#include "platform/spine/Animation.h"
#include "platform/spine/Skeleton.h"

using namespace skel;

namespace {

// Each rig is written as inline JSON, loaded into data plus a live skeleton, posed, and then read
// back as world or applied bone values that were worked out by hand. Many cases run on both
// generations listed here, so an expectation that differs by version records an intended
// difference, not a tolerance. The JSON builders take fragments that are spliced into the text,
// which lets a table row hold just the keys it changes. Later tests check the order of the update
// cache, skin-dependent activity, and how the loader reports damaged constraints while keeping the
// rest usable.
const char* const kGenerations[] = {"3.8.99", "4.2.0"};

// Loads one rig and keeps everything a test reads from it. When loading fails, data and skeleton
// both stay null and error is what a test prints, so a test must assert data before it calls
// bone() or pose().
struct Posed {
    explicit Posed(const std::string& json) : data(test::ReadInline(json, &error, &warnings)) {
        if (data) skeleton = std::make_unique<Skeleton>(*data);
    }
    // The lookup result is dereferenced at once, so the name must be a bone of the rig.
    Bone& bone(const char* name) { return *skeleton->findBone(name); }
    void pose() { skeleton->updateWorldTransform(); }

    // Declaration order matters here. The initializer of data writes into error and warnings, so
    // both must be declared, and so constructed, before it. The skeleton is built from *data and
    // comes last, so it is destroyed first.
    std::string error;
    std::vector<std::string> warnings;
    std::unique_ptr<SkeletonData> data;
    std::unique_ptr<Skeleton> skeleton;
};

// Parent A at the origin and child C at x 100, both 100 long; the target bone is placed per case.
std::string TwoBoneChain(const std::string& version, const std::string& ik, const std::string& extraA = "",
                         const std::string& extraC = "") {
    // The extra strings land directly after a value inside an object, so each must be empty or
    // start with a comma. For example, ik as , "mix": 0.5 follows "target": "target" and the
    // closing brace comes after it.
    return test::Header(version) + R"("bones": [ { "name": "root" },
        { "name": "A", "parent": "root", "length": 100)" + extraA + R"( },
        { "name": "C", "parent": "A", "x": 100, "length": 100)" + extraC + R"( },
        { "name": "target", "parent": "root" } ],
      "ik": [ { "name": "leg", "bones": [ "A", "C" ], "target": "target")" + ik + " } ] }";
}

// Both rotations are world angles, so cRotation already includes the parent's turn. cx and cy are
// the origin of C, the joint between the two bones, not its tip.
struct TwoBoneCase {
    const char* ik; // extra constraint keys
    float tx, ty;
    float aRotation, cRotation, cx, cy; // expected world values
};

// In the first two rows the target is 141.4 away, and two bones of 100 reach that with a right
// angle at the joint. Bending one way gives A 0 and C 90 with the joint at (100, 0); the other way
// gives A 90 and C 0 with the joint at (0, 100). In the softness row the joint lies at x 94.375,
// so the tip ends at 188.75, which is 1.25 short of the target at 190.
const TwoBoneCase kTwoBone[] = {
    {"", 100, 100, 0, 90, 100, 0},
    {R"(, "bendPositive": false)", 100, 100, 90, 0, 0, 100},
    {R"(, "softness": 20)", 190, 0, -19.309f, 19.309f, 94.375f, -33.066f},
};

TEST(IkConstraint, TwoBoneWorkedExamples) {
    for (const char* version : kGenerations)
        for (const TwoBoneCase& c : kTwoBone) {
            SCOPED_TRACE(std::string(version) + c.ik);
            // A fresh skeleton for every case, so no pose or constraint state carries over from
            // the row before.
            Posed p(TwoBoneChain(version, c.ik));
            ASSERT_TRUE(p.data) << p.error;
            // The target hangs from an unmoved root at the origin, so its local x and y are also
            // its world position. They must be set before pose(), which is when the constraint
            // reads them.
            p.bone("target").x = c.tx;
            p.bone("target").y = c.ty;
            p.pose();
            EXPECT_NEAR(p.bone("A").worldRotationX(), c.aRotation, 1e-3f);
            EXPECT_NEAR(p.bone("C").worldRotationX(), c.cRotation, 1e-3f);
            EXPECT_NEAR(p.bone("C").worldX, c.cx, 1e-3f);
            EXPECT_NEAR(p.bone("C").worldY, c.cy, 1e-3f);
        }
}

// Whatever the parent's scale or reflection, a reachable target is reached by the child's tip.
struct ReachCase {
    const char* name;
    const char* a; // extra keys on A and C
    const char* c;
    float tx, ty;
};

// The targets must lie within reach after scaling, or the tip could not meet them. The rotated
// parent shrinks both bones to 70, a reach of 140 against a distance of 111.8. The reflected pair
// is 120 and 108 long, a reach of 228 against 128.
const ReachCase kReach[] = {
    {"uniform", "", "", 60, 120},
    {"ellipse", R"(, "scaleX": 1.5, "scaleY": 0.8)", R"(, "y": 7)", 120, 90},
    {"reflected", R"(, "scaleX": -1.2)", R"(, "scaleX": -0.9)", -80, 100},
    {"rotated parent", R"(, "rotation": 40, "scaleX": 0.7, "scaleY": 0.7)", R"(, "rotation": -30)", 20, 110},
};

TEST(IkConstraint, TwoBoneTipReachesReachableTargets) {
    for (const char* version : kGenerations)
        for (const ReachCase& c : kReach) {
            SCOPED_TRACE(std::string(version) + " " + c.name);
            Posed p(TwoBoneChain(version, "", c.a, c.c));
            ASSERT_TRUE(p.data) << p.error;
            p.bone("target").x = c.tx;
            p.bone("target").y = c.ty;
            p.pose();
            float x, y;
            const Bone& child = p.bone("C");
            // The tip is the local point (length, 0) taken through C's final world transform, so
            // the scales and reflections of both bones count. This checks the result without
            // fixing which way the joint bends.
            child.localToWorld(child.data.length, 0, x, y);
            EXPECT_NEAR(x, c.tx, 2e-2f);
            EXPECT_NEAR(y, c.ty, 2e-2f);
            if (std::string(c.name) == "ellipse") {
                // The setup y of this row is 7, so a zero here can only come from the solver. The
                // check reads the applied value, which is what the constraint poses with.
                EXPECT_FLOAT_EQ(child.ay, 0) << "the child's y offset is dropped";
            }
        }
}

TEST(IkConstraint, MixBlendsTowardTheAnimatedPose) {
    Posed p(TwoBoneChain("4.2.0", R"(, "mix": 0.5)"));
    ASSERT_TRUE(p.data) << p.error;
    p.bone("target").x = 100;
    p.bone("target").y = 100;
    p.pose();
    EXPECT_NEAR(p.bone("A").worldRotationX(), 0, 1e-3f); // 0 solved, 0 animated
    // The full solution turns C to 90 and the animated pose has it at 0, so mix 0.5 gives 45. A
    // adds nothing, as its solved and animated angles are both 0.
    EXPECT_NEAR(p.bone("C").worldRotationX(), 45, 1e-3f);
    // 4.x skips a constraint at mix 0 (FK); 3.8 poses the child from its local pose, also FK.
    for (const char* version : kGenerations) {
        Posed q(TwoBoneChain(version, R"(, "mix": 0)"));
        q.bone("target").x = 100;
        q.bone("target").y = 100;
        q.pose();
        // With no influence the chain must stay straight in both generations: C at 0 degrees with
        // its origin 100 along A, even though the target is at (100, 100).
        EXPECT_NEAR(q.bone("C").worldRotationX(), 0, 1e-4f) << version;
        EXPECT_NEAR(q.bone("C").worldX, 100, 1e-4f) << version;
    }
}

// Chain reach 216 (108 + 108); a target 405 away with mix 0.8 stretches the parent by
// (405 / 216 - 1) * 0.8 + 1 = 1.7, on both axes when uniform (4.x; 3.8 never stretches y).
// Softness keeps the softened target at full reach, so it never stretches.
TEST(IkConstraint, StretchOnlyWithoutSoftness) {
    struct Case {
        const char* version;
        const char* softness;
        float sx, sy;
    } cases[] = {{"4.2.0", "", 1.7f, 1.7f}, {"3.8.99", "", 1.7f, 1}, {"4.2.0", R"(, "softness": 10)", 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + c.softness);
        // The target's distance is written into the rig itself, so nothing has to be moved before
        // posing. The uniform key is present in all three cases, so the 3.8 row shows that it has
        // no effect on y there.
        const std::string json = test::Header(c.version) + R"("bones": [ { "name": "root" },
            { "name": "A", "parent": "root", "length": 108 }, { "name": "C", "parent": "A", "x": 108, "length": 108 },
            { "name": "target", "parent": "root", "x": 405 } ],
          "ik": [ { "name": "leg", "bones": [ "A", "C" ], "target": "target", "mix": 0.8, "stretch": true, "uniform": true)" +
                                 c.softness + " } ] }";
        Posed p(json);
        ASSERT_TRUE(p.data) << p.error;
        p.pose();
        EXPECT_NEAR(p.bone("A").worldScaleX(), c.sx, 2e-3f);
        EXPECT_NEAR(p.bone("A").worldScaleY(), c.sy, 2e-3f);
    }
}

// A uniformly scaled parent under stretch: 4.x solves without the child's y offset and drops it; 3.8 keeps it.
TEST(IkConstraint, StretchDropsTheChildOffsetFromFourOn) {
    // The target at (50, 120) is 130 away and the bones reach about 200, so nothing actually needs
    // to stretch. The stretch key alone is enough to change how the child's offset is treated.
    for (const char* version : kGenerations) {
        Posed p(TwoBoneChain(version, R"(, "stretch": true)", "", R"(, "y": 5)"));
        ASSERT_TRUE(p.data) << p.error;
        p.bone("target").x = 50;
        p.bone("target").y = 120;
        p.pose();
        EXPECT_NEAR(p.bone("C").ay, std::string(version) == "3.8.99" ? 5 : 0, 1e-4f) << version;
    }
}

// The target stays at x 0 and only its y varies, so the full aim is always 90 degrees and ty is
// also the distance to the target.
struct OneBoneCase {
    const char* ik;
    float ty;
    float rotation, scaleX;
};

// The scales are distance over length: 50 / 100 gives 0.5 and 150 / 100 gives 1.5. The first row
// has no scaling key, so it keeps scale 1 and takes half of the 90 degree turn.
const OneBoneCase kOneBone[] = {
    {R"(, "mix": 0.5)", 100, 45, 1},
    {R"(, "compress": true)", 50, 90, 0.5f},
    {R"(, "stretch": true, "uniform": true)", 150, 90, 1.5f},
    {R"(, "compress": true)", 150, 90, 1}, // compress alone never grows
};

TEST(IkConstraint, OneBoneWorkedExamples) {
    for (const char* version : kGenerations)
        for (const OneBoneCase& c : kOneBone) {
            SCOPED_TRACE(std::string(version) + c.ik);
            const std::string json = test::Header(version) + R"("bones": [ { "name": "root" },
                { "name": "B", "parent": "root", "length": 100 }, { "name": "target", "parent": "root" } ],
              "ik": [ { "name": "aim", "bones": [ "B" ], "target": "target")" + c.ik + " } ] }";
            Posed p(json);
            ASSERT_TRUE(p.data) << p.error;
            p.bone("target").y = c.ty;
            p.pose();
            EXPECT_NEAR(p.bone("B").worldRotationX(), c.rotation, 1e-3f);
            EXPECT_NEAR(p.bone("B").worldScaleX(), c.scaleX, 1e-4f);
        }
}

// ---- transform constraints ----------------------------------------------------------

// Bone "b" and target "t" under the root; the constraint's keys per case.
std::string TransformRig(const std::string& version, const std::string& bone, const std::string& target,
                         const std::string& constraint) {
    // The three fragments follow the same rule as in the two-bone rig: empty, or starting with a
    // comma. Both bones hang from an unmoved root, so their local values equal their world values
    // until the constraint runs.
    return test::Header(version) + R"("bones": [ { "name": "root" },
        { "name": "b", "parent": "root")" + bone + R"( }, { "name": "t", "parent": "root")" + target + R"( } ],
      "transform": [ { "name": "copy", "bones": [ "b" ], "target": "t")" + constraint + " } ] }";
}

// Mix names per generation: rotate, translate (x and y), scale (x and y), shear.
std::string Mixes(const std::string& version, float rotate, float translate, float scale, float shear) {
    // to_string writes plain decimals such as 0.500000, which JSON accepts as a number.
    const auto f = [](float v) { return std::to_string(v); };
    // Matching at position 0 tests the start of the version only. All four mixes are written even
    // when they are 0, so a zero in a table row really switches that part off and no default can
    // step in.
    if (version.rfind("3.", 0) == 0)
        return R"(, "rotateMix": )" + f(rotate) + R"(, "translateMix": )" + f(translate) + R"(, "scaleMix": )" + f(scale) +
               R"(, "shearMix": )" + f(shear);
    // Only the x keys are written for translate and scale. The y mix follows the x mix: in the
    // "local absolute" row mixX is 0.5 and y goes from 0 to 3, half of the target's 6.
    return R"(, "mixRotate": )" + f(rotate) + R"(, "mixX": )" + f(translate) + R"(, "mixScaleX": )" + f(scale) +
           R"(, "mixShearY": )" + f(shear);
}

// The offsets in mode are added to what is read from the target, and the mixes then decide how
// much of that reaches b.
struct TransformCase {
    const char* name;
    const char* bone;
    const char* target;
    const char* mode; // local / relative keys and offsets
    float rotate, translate, scale, shear;
    float x, y, rotation, scaleX; // expected world values of b
};

const TransformCase kTransform[] = {
    // Target at (50, 0) turned 30 degrees, offset x 10: the point (58.660, 5) on it.
    {"world absolute", R"(, "scaleX": 2)", R"(, "x": 50, "rotation": 30)", R"(, "x": 10)", 0.5f, 1, 0, 0,
     58.660f, 5, 15, 2},
    {"world relative", R"(, "x": 5, "scaleX": 2)", R"(, "x": 50, "rotation": 30)", R"(, "x": 10, "relative": true)", 0.5f,
     1, 0, 0, 63.660f, 5, 15, 2},
    // Local scale mixes divide by the bone's own scale, as the editor does: 2 -> 0.5.
    {"local absolute scale", R"(, "scaleX": 2)", "", R"(, "local": true)", 0, 0, 1, 0, 0, 0, 0, 0.5f},
    {"local absolute", R"(, "x": 4, "rotation": 10)", R"(, "x": 20, "y": 6, "rotation": 70)", R"(, "local": true, "rotation": 5)",
     0.5f, 0.5f, 0, 0, 12, 3, 42.5f, 1},
    {"local relative", R"(, "x": 4, "rotation": 10, "scaleX": 2)", R"(, "x": 20, "y": 6, "rotation": 70, "scaleX": 1.5)",
     R"(, "local": true, "relative": true)", 0.5f, 0.5f, 1, 0, 14, 3, 45, 3},
};

TEST(TransformConstraint, WorldAndLocalVariants) {
    for (const char* version : kGenerations)
        for (const TransformCase& c : kTransform) {
            SCOPED_TRACE(std::string(version) + " " + c.name);
            Posed p(TransformRig(version, c.bone, c.target, std::string(c.mode) + Mixes(version, c.rotate, c.translate, c.scale, c.shear)));
            ASSERT_TRUE(p.data) << p.error;
            p.pose();
            const Bone& b = p.bone("b");
            EXPECT_NEAR(b.worldX, c.x, 1e-3f);
            EXPECT_NEAR(b.worldY, c.y, 1e-3f);
            EXPECT_NEAR(b.worldRotationX(), c.rotation, 1e-3f);
            EXPECT_NEAR(b.worldScaleX(), c.scaleX, 1e-4f);
        }
}

// The applied pose recovered from a sheared world matrix: 4.1 and later get the
// shear back; 3.8 and 4.0 get it negated, which later constraints then read.
TEST(TransformConstraint, RecoveredShearSignPerGeneration) {
    // The versions sit on both sides of the change, so 4.0 is held to the 3.8 result and not to
    // that of later 4.x data.
    struct Case {
        const char* version;
        float shearY;
    } cases[] = {{"3.8.99", -20}, {"4.0.64", -20}, {"4.1.24", 20}, {"4.2.0", 20}};
    for (const Case& c : cases) {
        Posed p(test::Header(c.version) + R"("bones": [ { "name": "root" },
            { "name": "b", "parent": "root", "rotation": 10, "scaleX": 1.5, "shearY": 20 } ]})");
        ASSERT_TRUE(p.data) << p.error;
        p.pose();
        Bone& b = p.bone("b");
        // pose() must come first, as it fills the world matrix that this call works back from. The
        // call overwrites the applied values, which until then simply hold what was posed.
        b.updateAppliedTransform();
        EXPECT_NEAR(b.ashearY, c.shearY, 1e-3f) << c.version;
        // Shear on y leaves the bone's x axis alone, so rotation and x scale come back the same in
        // every generation. Only the sign of the shear may differ.
        EXPECT_NEAR(b.arotation, 10, 1e-3f);
        EXPECT_NEAR(b.ascaleX, 1.5f, 1e-4f);
    }
}

// ---- the update cache ---------------------------------------------------------------

// root <- hip <- thigh <- shin <- foot, root <- target; two-bone IK [thigh, shin] -> target.
std::string Leg(const std::string& version, const std::string& more = "") {
    // The text in more follows the closed ik array, so it must start with a comma and add whole
    // sections. At rest the leg hangs straight down from (0, 100) to (0, 0). The target at (30,
    // 20) is 85.4 from the hip, within the leg's 100. The IK has order 1, which leaves 0 and 2
    // free for constraints that run before or after it.
    return test::Header(version) + R"("bones": [ { "name": "root" }, { "name": "hip", "parent": "root", "y": 100 },
        { "name": "thigh", "parent": "hip", "rotation": -90, "length": 50 },
        { "name": "shin", "parent": "thigh", "x": 50, "length": 50 },
        { "name": "foot", "parent": "shin", "x": 50, "rotation": 90, "length": 10 },
        { "name": "target", "parent": "root", "x": 30, "y": 20 } ],
      "ik": [ { "name": "leg", "order": 1, "bones": [ "thigh", "shin" ], "target": "target" } ])" + more + "}";
}

// Lists bones and constraints together by name, in the order the skeleton updates them.
std::vector<std::string> CacheNames(const Skeleton& s) {
    std::vector<std::string> names;
    for (const Updatable* u : s.updateCache()) names.push_back(u->name());
    return names;
}

TEST(UpdateCache, ConstraintsRunBetweenTheBonesTheyReadAndMove) {
    Posed four(Leg("4.2.0"));
    ASSERT_TRUE(four.data) << four.error;
    // The target is pulled ahead of the hip because the constraint reads it. The foot comes after
    // the constraint, since it hangs from a bone the constraint moves and would otherwise use the
    // old shin.
    EXPECT_EQ(CacheNames(*four.skeleton), (std::vector<std::string>{"root", "target", "hip", "thigh", "shin", "leg", "foot"}));
    // 3.8 poses the child inside the constraint instead.
    Posed old(Leg("3.8.99"));
    ASSERT_TRUE(old.data) << old.error;
    EXPECT_EQ(CacheNames(*old.skeleton), (std::vector<std::string>{"root", "target", "hip", "thigh", "leg", "foot"}));
    for (Posed* p : {&four, &old}) {
        p->pose();
        float x, y;
        // The shin is 50 long and the foot sits at x 50 on it, so the shin's tip and the foot's
        // origin are the same point, and both must land on the target.
        p->bone("shin").localToWorld(50, 0, x, y);
        EXPECT_NEAR(x, 30, 1e-3f);
        EXPECT_NEAR(y, 20, 1e-3f);
        EXPECT_NEAR(p->bone("foot").worldX, 30, 1e-3f) << "the foot follows the solved shin";
    }
}

// A transform constraint moving the thigh before (order 0) or after (order 2) the IK.
TEST(UpdateCache, OrderDecidesWhichConstraintWins) {
    for (const char* version : kGenerations) {
        // First index is the run, second is x or y. Orders 0 and 2 become runs 0 and 1 through
        // order / 2.
        float foot[2][2];
        for (int order : {0, 2}) {
            // The root has no rotation, so with a relative constraint at full mix the thigh turns
            // by exactly the 25 degree offset.
            const std::string more = R"(, "transform": [ { "name": "nudge", "order": )" + std::to_string(order) +
                                     R"(, "bones": [ "thigh" ], "target": "root", "relative": true, "rotation": 25)" +
                                     Mixes(version, 1, 0, 0, 0) + " } ]";
            Posed p(Leg(version, more));
            ASSERT_TRUE(p.data) << p.error;
            p.pose();
            foot[order / 2][0] = p.bone("foot").worldX;
            foot[order / 2][1] = p.bone("foot").worldY;
        }
        // Nudged first, the IK still reaches the target; nudged last, the leg swings off it.
        EXPECT_NEAR(foot[0][0], 30, 1e-3f) << version;
        EXPECT_NEAR(foot[0][1], 20, 1e-3f) << version;
        // Swinging the 85.4 between hip and target by 25 degrees moves the foot by about 37. The
        // bound of 10 is loose on purpose, as the generations may recompute the shin differently.
        EXPECT_GT(std::hypot(foot[1][0] - 30, foot[1][1] - 20), 10) << version;
    }
}

// root <- a <- b (50 long, b at x 50): a world transform constraint turns b to 90
// degrees (order 0), then a one-bone IK turns a (order 1) and b is recomputed: 3.8
// recomputes it from its local pose and loses the turn, 4.x keeps it relative to a.
TEST(UpdateCache, RecomputedBonesKeepConstraintsFromFourOn) {
    // The target at (30, -60) puts a at atan2(-60, 30) = -63.435 degrees. With b's turn kept
    // relative to a, b ends at 90 - 63.435 = 26.565. With the turn lost, b has no local rotation
    // of its own and simply shares a's angle.
    struct Case {
        const char* version;
        float b;
    } cases[] = {{"3.8.99", -63.435f}, {"4.2.0", 26.565f}};
    for (const Case& c : cases) {
        Posed p(test::Header(c.version) + R"("bones": [ { "name": "root" },
            { "name": "a", "parent": "root", "length": 50 }, { "name": "b", "parent": "a", "x": 50, "length": 50 },
            { "name": "turned", "parent": "root", "rotation": 90 }, { "name": "target", "parent": "root", "x": 30, "y": -60 } ],
          "transform": [ { "name": "turn", "order": 0, "bones": [ "b" ], "target": "turned")" +
                Mixes(c.version, 1, 0, 0, 0) + R"( } ],
          "ik": [ { "name": "aim", "order": 1, "bones": [ "a" ], "target": "target" } ] })");
        ASSERT_TRUE(p.data) << p.error;
        p.pose();
        EXPECT_NEAR(p.bone("a").worldRotationX(), -63.435f, 1e-3f) << c.version;
        EXPECT_NEAR(p.bone("b").worldRotationX(), c.b, 1e-3f) << c.version;
    }
}

// Bone "gem" and an IK exist only while skin B is set.
TEST(UpdateCache, SkinRequiredBonesAndConstraints) {
    // The "skin" flag makes a bone or constraint depend on being listed by the current skin. Only
    // B lists "gem" and "aim", so the default skin and A leave both out.
    Posed p(test::Header("4.2.0") + R"("bones": [ { "name": "root" },
        { "name": "arm", "parent": "root", "length": 50 }, { "name": "gem", "parent": "root", "x": 5, "skin": true },
        { "name": "target", "parent": "root", "y": 40 } ],
      "slots": [ { "name": "gem", "bone": "gem", "attachment": "gem" } ],
      "ik": [ { "name": "aim", "skin": true, "bones": [ "arm" ], "target": "target" } ],
      "skins": [ { "name": "default" }, { "name": "A" },
        { "name": "B", "bones": [ "gem" ], "ik": [ "aim" ], "attachments": { "gem": { "gem": { "width": 4, "height": 4 } } } } ],
      "animations": { "mix": { "ik": { "aim": [ { "mix": 0.5 } ] } } } })");
    ASSERT_TRUE(p.data) << p.error;
    Skeleton& s = *p.skeleton;
    // Nothing here rebuilds the update cache by hand; changing the skin and posing must be enough
    // to switch bones and constraints on or off.
    ASSERT_TRUE(s.setSkin("A"));
    p.pose();
    EXPECT_FALSE(s.findBone("gem")->active);
    EXPECT_FALSE(s.ikConstraints[0]->active);
    EXPECT_NEAR(p.bone("arm").worldRotationX(), 0, 1e-4f);
    // The timeline of an inactive constraint does nothing.
    p.data->findAnimation("mix")->apply(s, -1, 0, false, nullptr, 1, MixBlend::Setup, MixDirection::In);
    // The key at time 0 would set 0.5, so a value still at 1 shows the timeline was skipped and
    // not merely blended.
    EXPECT_FLOAT_EQ(s.ikConstraints[0]->mix, 1);
    ASSERT_TRUE(s.setSkin("B"));
    s.setSlotsToSetupPose();
    p.pose();
    EXPECT_TRUE(s.findBone("gem")->active);
    // The target is straight above the arm's origin at (0, 40), so an active constraint at full
    // mix turns the arm to 90.
    EXPECT_NEAR(p.bone("arm").worldRotationX(), 90, 1e-3f);
    p.data->findAnimation("mix")->apply(s, -1, 0, false, nullptr, 1, MixBlend::Setup, MixDirection::In);
    EXPECT_FLOAT_EQ(s.ikConstraints[0]->mix, 0.5f);
}

// ---- damaged constraint sections ------------------------------------------------------

struct DamagedCase {
    const char* name;
    const char* sections;
    const char* timelines; // keys on the damaged constraint: skipped with it
    const char* line;      // a piece of the one warning
    const char* rail = R"("vertexCount": 6, "vertices": [ -10, 0, 0, 0, 10, 0, 90, 0, 100, 0, 110, 0 ])";
};

// The rows fail for different reasons. The foot hangs below the shin, so aiming the leg at it
// would move its own target. In the cycle, "leg" moves the foot while reading "target", and
// "follow" moves "target" while reading the foot; the later one is reported. In the path row the
// warning is about the attachment, and the constraint and its keys must not add a second line.
const DamagedCase kDamaged[] = {
    {"missing target", R"("ik": [ { "name": "leg", "bones": [ "thigh", "shin" ], "target": "nobody" } ])",
     R"("ik": { "leg": [ { "mix": 0 } ] })", "ik constraint \"leg\" names a target bone that does not exist: nobody"},
    {"missing bone", R"("transform": [ { "name": "t", "bones": [ "ghost" ], "target": "hip" } ])",
     R"("transform": { "t": [ {} ] })", "ghost"},
    {"target below itself", R"("ik": [ { "name": "leg", "bones": [ "thigh", "shin" ], "target": "foot" } ])",
     R"("ik": { "leg": [ { "mix": 0 } ] })", "ik constraint \"leg\" moves a bone it depends on"},
    {"cycle", R"("ik": [ { "name": "leg", "order": 0, "bones": [ "thigh" ], "target": "target" } ],
       "transform": [ { "name": "follow", "order": 1, "bones": [ "target" ], "target": "foot" } ])",
     R"("transform": { "follow": [ {} ] }, "ik": { "leg": [ { "mix": 0.5 } ] })",
     "transform constraint \"follow\" depends on itself through \"leg\""},
    {"no vertices", R"("path": [ { "name": "p", "bones": [ "foot" ], "target": "rail" } ])",
     R"("path": { "p": { "position": [ { "value": 0.5 } ] } })", "path \"rail\" has no vertices; left out",
     R"("vertexCount": 0)"},
    {"second bone not a child", R"("ik": [ { "name": "leg", "bones": [ "thigh", "target" ], "target": "hip" } ])",
     R"("ik": { "leg": [ { "mix": 0 } ] })", "not a child"},
};

TEST(SkeletonJson, DamagedConstraintsGiveOneLineAndTheRestLoads) {
    for (const DamagedCase& c : kDamaged) {
        SCOPED_TRACE(c.name);
        // The hip's rotate key is sound in every row and shares the animation with the damaged
        // keys, so it shows that the reader carries on after skipping them.
        const std::string json = test::Header("4.2.0") + R"("bones": [ { "name": "root" }, { "name": "hip", "parent": "root", "y": 100 },
            { "name": "thigh", "parent": "hip", "rotation": -90, "length": 50 }, { "name": "shin", "parent": "thigh", "x": 50, "length": 50 },
            { "name": "foot", "parent": "shin", "x": 50 }, { "name": "target", "parent": "root", "x": 30, "y": 20 } ],
          "slots": [ { "name": "rail", "bone": "root", "attachment": "rail" } ],
          "skins": [ { "name": "default", "attachments": { "rail": { "rail": { "type": "path", )" + c.rail + R"( } } } } ],
          )" + c.sections + R"(, "animations": { "a": { )" + c.timelines + R"(,
            "bones": { "hip": { "rotate": [ { "time": 1, "value": 5 } ] } } } } })";
        Posed p(json);
        ASSERT_TRUE(p.data) << p.error;
        // Exactly one: a timeline whose constraint was dropped must not be reported again on its
        // own.
        ASSERT_EQ(p.warnings.size(), 1u);
        EXPECT_NE(p.warnings[0].find(c.line), std::string::npos) << p.warnings[0];
        EXPECT_EQ(p.warnings[0].rfind("inline.json: ", 0), 0u);
        // The keys on the damaged constraints carry no time, so a duration of 1 can only come from
        // the hip's key.
        EXPECT_FLOAT_EQ(p.data->findAnimation("a")->duration, 1);
        p.pose();
        // A constraint left half resolved could spread NaN or infinity through the bones below it,
        // so the whole skeleton is checked after posing.
        for (const auto& b : p.skeleton->bones) EXPECT_TRUE(std::isfinite(b->worldX) && std::isfinite(b->a)) << b->data.name;
    }
}

// Orders a file repeats or skips are made dense, keeping the sequence; a repeat is reported.
TEST(SkeletonJson, ConstraintOrdersAreMadeDense) {
    // Together with the leg's own order 1, the file holds 1, 7 and 1. The tie goes to the IK
    // constraint, so the sequence leg, b, a becomes 0, 1, 2.
    Posed p(Leg("4.2.0", R"(, "transform": [ { "name": "a", "order": 7, "bones": [ "foot" ], "target": "root" },
                                             { "name": "b", "order": 1, "bones": [ "target" ], "target": "root" } ])"));
    ASSERT_TRUE(p.data) << p.error;
    EXPECT_EQ(p.data->ikConstraints[0].order, 0);
    // The arrays keep file order, so index 1 is "b" and index 0 is "a"; only the order field is
    // renumbered.
    EXPECT_EQ(p.data->transformConstraints[1].order, 1);
    EXPECT_EQ(p.data->transformConstraints[0].order, 2);
    ASSERT_EQ(p.warnings.size(), 1u);
    EXPECT_NE(p.warnings[0].find("share order 1"), std::string::npos) << p.warnings[0];
    const auto names = CacheNames(*p.skeleton);
    // Comparing iterators compares positions in the cache, which shows that the new numbers really
    // drive the update order.
    EXPECT_LT(std::find(names.begin(), names.end(), "leg"), std::find(names.begin(), names.end(), "b"));
    EXPECT_LT(std::find(names.begin(), names.end(), "b"), std::find(names.begin(), names.end(), "a"));
}

} // namespace
