// Our own skeletons in 3.8 and 4.2 syntax, each with a two-bone IK, a world
// transform constraint, a path, deform keys and a clipped slot: both give the
// known poses of those worked examples.

#include <cmath>
#include <gtest/gtest.h>

#include "SpineFixture.h"
#include "platform/spine/AnimationState.h"
#include "platform/spine/Skeleton.h"
#include "platform/spine/SkeletonTriangles.h"
#include "platform/spine/VertexAttachment.h"

using namespace skel;

namespace {

// Holds one loaded fixture and the objects built on it. The skeleton and the animation state are
// made from the loaded data, so `loaded` is declared first and destroyed last. When loading fails
// the pointers stay null, so a test must assert loaded.data before it poses anything.
struct Rig {
    explicit Rig(const char* file) : loaded(test::LoadFixture(file, "rig.atlas")) {
        if (!loaded.data) return;
        skeleton = std::make_unique<Skeleton>(*loaded.data);
        stateData = std::make_unique<AnimationStateData>(*loaded.data);
        state = std::make_unique<AnimationState>(*stateData);
    }
    // Poses "grow" at time t.
    void poseAt(float t) {
        // A new track entry starts at time zero, so update(t) brings it to t. The zero mixDuration
        // drops the blend from the entry of an earlier poseAt, which would otherwise mix the old
        // pose into the new one.
        state->setAnimation(0, "grow", false)->mixDuration = 0;
        state->update(t);
        state->apply(*skeleton);
        skeleton->updateWorldTransform();
    }
    Bone& bone(const char* name) { return *skeleton->findBone(name); }
    float leafX() {
        const Slot& slot = *skeleton->findSlot("leaf");
        float world[6];
        // Six floats are three x, y pairs, so world[2] is the x of the second vertex. The cast
        // relies on the slot showing a vertex attachment.
        static_cast<const VertexAttachment&>(*slot.attachment()).computeWorldVertices(slot, 0, 6, world, 0, 2);
        return world[2];
    }
    test::Loaded loaded;
    std::unique_ptr<Skeleton> skeleton;
    std::unique_ptr<AnimationStateData> stateData;
    std::unique_ptr<AnimationState> state;
};

void expectBone(const Bone& b, float x, float y, float rotation, float scaleX) {
    SCOPED_TRACE(b.data.name);
    EXPECT_NEAR(b.worldX, x, 1e-3f);
    EXPECT_NEAR(b.worldY, y, 1e-3f);
    EXPECT_NEAR(b.worldRotationX(), rotation, 1e-3f);
    EXPECT_NEAR(b.worldScaleX(), scaleX, 1e-4f);
}

TEST(OwnRig, PosesAsTheRulesSayInBothGenerations) {
    for (const char* file : {"rig38.json", "rig42.json"}) {
        SCOPED_TRACE(file);
        Rig r(file);
        ASSERT_TRUE(r.loaded.data) << r.loaded.error;
        r.poseAt(0.5f);
        expectBone(r.bone("legA"), 0, 0, 0, 1);
        expectBone(r.bone("legC"), 100, 0, 90, 1);
        expectBone(r.bone("copier"), 58.660f, 5, 15, 2);
        expectBone(r.bone("vine0"), 0, 80, 90, 1);
        expectBone(r.bone("vine1"), 0, 180, 90, 1);
        expectBone(r.bone("vine2"), 0, 280, 90, 1);
        EXPECT_NEAR(r.leafX(), 115, 1e-3f);

        std::vector<TriangleVertex> out(256);
        SkeletonTriangles tris;
        const size_t n = tris.build(*r.skeleton, out.data(), out.size());
        ASSERT_GE(n, 3u);
        float area = 0;
        // Half the cross product of two edges is a triangle's area, and fabs makes the winding
        // irrelevant. A sum of areas stays the same however the clipped shape is cut into
        // triangles.
        for (size_t i = 3; i + 2 < n; i += 3) // after the leaf's triangle: the clipped view
            area += std::fabs((out[i + 1].x - out[i].x) * (out[i + 2].y - out[i].y) -
                              (out[i + 2].x - out[i].x) * (out[i + 1].y - out[i].y)) / 2;
        EXPECT_NEAR(area, 7500, 0.01f);
    }
}

// The eased deform keys (a 3.8 normalised curve, a 4.2 curve in 0..1) agree along the way.
TEST(OwnRig, DeformCurvesAgreeAcrossGenerations) {
    Rig a("rig38.json"), b("rig42.json");
    ASSERT_TRUE(a.loaded.data && b.loaded.data);
    for (float t : {0.1f, 0.25f, 0.7f, 0.95f}) {
        a.poseAt(t);
        b.poseAt(t);
        EXPECT_NEAR(a.leafX(), b.leafX(), 1e-3f) << t;
        EXPECT_GT(a.leafX(), 110) << t;
        EXPECT_LT(a.leafX(), 120) << t;
    }
    a.poseAt(0.25f);
    // Linear keys from 110 to 120 would give 110 + 0.25 * 10 = 112.5 here, so a smaller value
    // proves the slow start of the ease.
    EXPECT_LT(a.leafX(), 112.5f) << "eased, not linear";
}

} // namespace
