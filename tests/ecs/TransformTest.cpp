/*
 * Tests how transforms are stored and combined. One array holds them grouped in ten layers chosen
 * by depth, each with a live range from start to end, and a map leads from an entity to its index.
 * Adding, removing and compacting move items about, so the tests check the map against the array
 * afterwards and look transforms up again by entity. The rest covers parent links, cached world
 * matrices and the report for a missing transform.
 */
#include "scenes/WorldManagers.h"
#include "ecs/TransformManager.h"
#include "ecs/World.h"
#include <gtest/gtest.h>

namespace {

struct TransformFixture : ::testing::Test {
    Entity Make(float depth, float x = 0) {
        Entity e = world.CreateEntity("t", 0);
        Transform t;
        t.depth = depth;
        t.position = {x, 0};
        world.AddComponent(e, t);
        return e;
    }
    // Every mapped index names its own entity, inside its layer's live range.
    void ExpectConsistent() {
        auto& s = transforms().storage;
        // Only mapped entities are visited, so holes are allowed. The record is read without a
        // null check: destroying an entity must also take it out of this map.
        for (auto& [entity, index] : s.index) {
            ASSERT_LT(index, s.items.size());
            EXPECT_EQ(s.items[index].entity, entity);
            int layer = world.GetRecord(entity)->layer;
            EXPECT_GE(index, s.start[layer]);
            EXPECT_LT(index, s.end[layer]);
        }
    }
    TransformManager& transforms() { return *world.Transforms(0); }
    GameWorld world;
};

TEST_F(TransformFixture, DepthChoosesTheLayer) {
    // Depths from 0 up to but not including 10 drop their fraction. Anything outside goes to layer
    // 9, and -0.5 shows that the sign counts before the fraction is cut, which would give 0.
    const std::pair<float, int> cases[] = {{3.7f, 3}, {-0.5f, 9}, {12.0f, 9}, {0.0f, 0}, {9.99f, 9}};
    for (auto [depth, layer] : cases) {
        Entity e = Make(depth);
        EXPECT_EQ(world.GetRecord(e)->layer, layer) << depth;
    }
    ExpectConsistent();
}

TEST_F(TransformFixture, RemovalLeavesAHoleUntilCompact) {
    Entity a = Make(2), b = Make(2), c = Make(5);
    auto& s = transforms().storage;
    world.DestroyEntity(b);
    EXPECT_EQ(s.items.size(), 3u);
    // Removal shortens the layer's live range by one, so the slot just past its end is the hole.
    EXPECT_FALSE(s.items[s.end[2]].active);
    ExpectConsistent();
    world.DestroyEntity(a); // the last live one of layer 2
    EXPECT_EQ(s.end[2], s.start[2]);
    transforms().Compact();
    EXPECT_EQ(s.items.size(), 1u);
    for (size_t i = s.start[0]; i < s.end[9]; ++i)
        EXPECT_TRUE(s.items[i].active);
    EXPECT_EQ(transforms().Find(c)->depth, 5);
    ExpectConsistent();
}

TEST_F(TransformFixture, ParentsSurviveInsertionShiftsAndCompaction) {
    Entity parent = Make(4, 100);
    Entity child = Make(6, 10);
    transforms().SetParent(child, parent);
    for (int i = 0; i < 300; ++i) // shifts both and reallocates the array
        Make(1);
    Entity doomed = Make(3);
    world.DestroyEntity(doomed);
    transforms().Compact();
    ExpectConsistent();
    // Looked up only now, since the insertions and Compact move items and would leave an earlier
    // pointer stale. The links hold because they name entities, not positions.
    Transform* c = transforms().Find(child);
    EXPECT_EQ(c->parent, parent);
    EXPECT_EQ(transforms().Find(parent)->children, std::vector<Entity>{child});
    EXPECT_NEAR(c->GetWorldMatrix().m[3][0], 110, 1e-4);

    world.DestroyEntity(parent);
    EXPECT_EQ(transforms().Find(child)->parent, NoEntity);
}

TEST_F(TransformFixture, ChildKeepsItsMatrixUntilMarkedDirtyAndComposesParentFirst) {
    Entity parent = Make(1, 100);
    Entity child = Make(2, 10);
    Transform* p = transforms().Find(parent);
    p->scale = {2, 3, 1};
    transforms().SetParent(child, parent);
    Transform* c = transforms().Find(child);
    c->scale = {4, 5, 1};
    const Mat4& w = c->GetWorldMatrix();
    EXPECT_FLOAT_EQ(w.m[0][0], 8);  // sizes multiply
    EXPECT_FLOAT_EQ(w.m[1][1], 15);
    EXPECT_FLOAT_EQ(w.m[3][0], 110); // offsets add, unscaled by the parent
    p->position.x = 500;
    p->dirty = true;
    // Marking the parent does not reach the child, which still returns its cached 110. Once marked
    // itself, it computes 500 + 10.
    EXPECT_FLOAT_EQ(c->GetWorldMatrix().m[3][0], 110);
    c->dirty = true;
    EXPECT_FLOAT_EQ(c->GetWorldMatrix().m[3][0], 510);
}

TEST_F(TransformFixture, MissingTransformIsReported) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(transforms().Get(12345), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Transform Manager : invalid unordered_map<K, T> key\n");
}

} // namespace
