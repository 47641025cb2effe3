/*
 * Checks the static store, its mask rule, and the component managers it relies on. Inserting a
 * block takes a snapshot, and later queries read that snapshot, not the live collider or
 * transform. A query writes contacts and trigger state into the rigid body of the collider's
 * entity and may request a landing sound, which the fixture records. Last come comparisons of the
 * grid index with the full scan, whose results must agree down to their order.
 */
#include "PhysicsFixture.h"

namespace {

struct MaskCase {
    uint8_t mask;
    int32_t tag;
    bool accepted;
};

TEST(LayerAccepts, TagSelectsMaskBitByItsLowFiveBits) {
    // The low five bits of a tag name one mask bit: 33 gives 1, -128 gives 0 and -56 gives 8. The
    // mask has eight bits, so values 8 to 31 are refused even by 0xFF.
    const MaskCase cases[] = {
        {0x01, 0, true},    {0x80, 7, true},   {0x7F, 7, false},
        {0xFF, 8, false},   {0xFF, 9, false},  {0xFF, 31, false},
        {0x01, -128, true}, {0xFE, -128, false}, // the default tag is bit 0
        {0x02, 33, true},   {0xFF, -56, false},  // -56: low five bits 8
        {0x08, 3, true},    {0x00, 3, false},
    };
    for (const MaskCase& c : cases)
        EXPECT_EQ(LayerAccepts(c.mask, c.tag), c.accepted) << int(c.mask) << " tag " << c.tag;
}

using StaticStoreTest = PhysicsTest;

TEST_F(StaticStoreTest, ColliderTakesTheTransformPositionWhenAdded) {
    Entity e = world.CreateEntity("Crate", 0);
    Transform t;
    t.position = {12, -7};
    t.depth = 4;
    // The transform must be there first, because the collider takes its centre and depth from it
    // on being added.
    world.AddComponent(e, t);
    world.AddComponent(e, Collider());
    EXPECT_EQ(Col(e)->centre, (Vec2{12, -7}));
    EXPECT_EQ(Col(e)->depth, 4);
    EXPECT_EQ(Col(e)->entity, e);
}

TEST_F(StaticStoreTest, MissingColliderIsReportedAndNull) {
    auto* colliders = world.Manager<ColliderManager>(0, CCollider);
    // The report goes to standard output, so it is captured and compared as text, newline
    // included.
    testing::internal::CaptureStdout();
    EXPECT_EQ(colliders->Get(12345), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "invalid unordered_map<K, T> key\n");
    // Bodies are looked up quietly.
    testing::internal::CaptureStdout();
    EXPECT_EQ(world.Manager<RigidBodyManager>(0, CRigidBody)->Get(12345), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(StaticStoreTest, RemovalMovesTheLastColliderIntoTheGap) {
    Entity a = Body("A", {}), b = Body("B", {.x = 100}), c = Body("C", {.x = 200});
    // The order A, B, C becomes C, B. Positions in the component array do not survive a removal,
    // so code that depends on body order or keeps an index is affected.
    world.DestroyEntity(a);
    auto& colliders = world.Manager<ColliderManager>(0, CCollider)->components;
    ASSERT_EQ(colliders.size(), 2u);
    EXPECT_EQ(colliders[0].entity, c);
    EXPECT_EQ(colliders[1].entity, b);
    // Lookup by entity still finds the collider that was moved.
    EXPECT_EQ(Col(c)->centre.x, 200);
}

// A body box against one block, at a distance along x.
struct OverlapCase {
    float bodyX;
    bool contact;
};

TEST_F(StaticStoreTest, OnlyStrictOverlapMakesAContact) {
    // Block half width 10, body half width 10: touching at 20.
    const OverlapCase cases[] = {{19.99f, true}, {20.0f, false}, {-20.0f, false}, {25, false}};
    for (const OverlapCase& c : cases) {
        store.Clear();
        Entity block = Block("Block", {.x = 0, .y = 0});
        Entity body = Body("Body", {.x = c.bodyX, .y = 0});
        // The contact lands on the stored body even though a copy is passed, so the store finds
        // the body through the collider's entity.
        Collider copy = *Col(body);
        EXPECT_EQ(store.QueryOverlaps(copy), c.contact) << c.bodyX;
        EXPECT_EQ(Rb(body)->contacts.size(), c.contact ? 1u : 0u);
        if (c.contact) {
            EXPECT_EQ(Rb(body)->contacts[0], block);
        }
        // The body goes away after its case; the old block may stay in the world because the query
        // reads only the store, which is cleared.
        world.DestroyEntity(body);
    }
}

TEST_F(StaticStoreTest, SnapshotMaskDecidesAndTagNineIsNeverAccepted) {
    // Mask 0x01 accepts bit 0 only, which both 0 and -128 select. The body's own layer of 255
    // cannot overrule the refusal.
    Block("Floor", {.layer = 0x01});
    struct Case {
        int32_t tag;
        bool contact;
    } cases[] = {{-128, true}, {0, true}, {1, false}, {9, false}};
    for (const Case& c : cases) {
        Entity body = Body("Body", {.tag = c.tag});
        EXPECT_EQ(store.QueryOverlaps(*Col(body)), c.contact) << c.tag;
        world.DestroyEntity(body);
    }
}

TEST_F(StaticStoreTest, DisabledSnapshotNeitherBlocksNorTriggers) {
    Entity wall = Block("Wall", {});
    Entity region = Block("Region", {.trigger = true});
    Entity body = Body("Body", {.x = 5});
    // Disabling works on the snapshot, so the body at 5 overlaps both boxes and still gets neither
    // a contact nor a trigger.
    store.DisableEntity(wall);
    store.DisableEntity(region);
    EXPECT_TRUE(Col(wall)->active); // the live collider stays on
    detection.Update(Frame);
    EXPECT_FALSE(Rb(body)->collided);
    EXPECT_TRUE(Rb(body)->contacts.empty());
    EXPECT_FALSE(Rb(body)->inTrigger);
}

TEST_F(StaticStoreTest, SnapshotKeepsItsPlacementPosition) {
    Entity block = Block("Block", {});
    world.Transforms(0)->Find(block)->position = {500, 500};
    // Moving both the transform and the live collider leaves the query unchanged: the block still
    // counts at its old place near the body.
    Col(block)->centre = {500, 500};
    Entity body = Body("Body", {.x = 5});
    EXPECT_TRUE(store.QueryOverlaps(*Col(body)));
}

TEST_F(StaticStoreTest, TriggerSnapshotsAreRecordedOnlyDuringTheDetectionPass) {
    Entity region = Block("Region", {.trigger = true});
    Entity body = Body("Body", {});
    EXPECT_FALSE(store.QueryOverlaps(*Col(body))); // a trigger is no contact
    EXPECT_FALSE(Rb(body)->inTrigger);
    // The same query records the trigger only while this flag is set. It is put back at once so
    // that later queries do not change trigger state.
    detection.detectionPass = true;
    EXPECT_FALSE(store.QueryOverlaps(*Col(body)));
    detection.detectionPass = false;
    EXPECT_TRUE(Rb(body)->inTrigger);
    EXPECT_EQ(Rb(body)->triggerEntity, static_cast<int32_t>(region));
}

struct LandingCase {
    const char* name;
    float velocityY;
    bool trigger;
    int sounds;
};

TEST_F(StaticStoreTest, BoxLandPlaysOnlyForBoxFallingFasterThanSeventy) {
    // The speed must be above 70, so -70.0 is silent. The name must match exactly, including case,
    // and a trigger floor sounds as well.
    const LandingCase cases[] = {
        {"Box", -70.5f, false, 1}, {"Box", -70.0f, false, 0}, {"Box", -70.5f, true, 1},
        {"Boxy", -200, false, 0},  {"box", -200, false, 0},   {"Player", -200, false, 0},
    };
    for (const LandingCase& c : cases) {
        store.Clear();
        store.played.clear();
        Block("Floor", {.trigger = c.trigger});
        // Centre 15 is 5 units inside the floor, and no dynamics step runs, so the listed velocity
        // is the one that gets tested.
        Entity box = Body(c.name, {.y = 15, .velocity = {0, c.velocityY, 0}});
        detection.Update(Frame);
        ASSERT_EQ(static_cast<int>(store.played.size()), c.sounds) << c.name << " " << c.velocityY;
        if (c.sounds) {
            EXPECT_EQ(store.played[0].name, "BoxLand");
            EXPECT_EQ(store.played[0].owner, box);
            EXPECT_FALSE(store.played[0].allowOverlap);
        }
        world.DestroyEntity(box);
    }
}

TEST_F(StaticStoreTest, BoxAcrossTwoBlocksAsksOncePerBlock) {
    Block("FloorA", {.x = -10});
    Block("FloorB", {.x = 10});
    // The box spans -10 to 10 and so overlaps both blocks, and each overlap makes its own request.
    Body("Box", {.y = 15, .velocity = {0, -300, 0}});
    detection.Update(Frame);
    // Overlap is not allowed, so the audio system plays it once.
    ASSERT_EQ(store.played.size(), 2u);
    EXPECT_FALSE(store.played[1].allowOverlap);
}

} // namespace

namespace {

using StaticIndexTest = PhysicsTest;

// The grid index must give exactly what the full scan gives: the same contacts
// in the same order, the same trigger, the same sounds.
TEST_F(StaticIndexTest, IndexedQueriesMatchTheFullScan) {
    // A fixed seed gives the same scene on each run. The shift leaves 24 bits, which a float holds
    // exactly, and dividing by 2^24 scales them to a fraction below 1. Unsigned overflow wraps by
    // definition, and values inside braces are evaluated left to right, so the sequence does not
    // depend on the compiler.
    uint32_t seed = 7;
    auto next = [&](int range) { return static_cast<float>((seed = seed * 1664525u + 1013904223u) >> 8) /
                                     16777216.0f * range; };
    for (int i = 0; i < 300; ++i)
        Block(i % 7 ? "Block" : "Region",
              {.x = next(2000) - 1000, .y = next(1200) - 600, .halfWidth = 4 + next(60),
               .halfHeight = 4 + next(40), .tag = 7, .trigger = i % 7 == 0});
    Block("Floor", {.y = -700, .halfWidth = 5000, .halfHeight = 20}); // too big for the grid
    // Makes sure the scene is large enough for the index; otherwise both runs could take the same
    // path and agree without proving anything.
    ASSERT_GE(store.Snapshots().size(), AABBTree::IndexFrom);
    // Named Box and falling faster than 70, so the queries also request landing sounds that can be
    // compared.
    Entity box = Body("Box", {.velocity = {0, -100, 0}});
    detection.detectionPass = true;
    int overlapping = 0;
    for (int q = 0; q < 2000; ++q) {
        Collider probe = *Col(box);
        probe.centre = {next(2400) - 1200, next(1600) - 800};
        if (q % 100 == 0)
            probe.centre.x = 1000 + 20.0f * (q / 100 % 3); // edges of the room
        probe.HalfWidth = 1 + next(80);
        probe.HalfHeight = 1 + next(80);
        RigidBody results[2];
        size_t sounds[2];
        for (int indexed = 0; indexed < 2; ++indexed) {
            store.useIndex = indexed != 0;
            store.played.clear();
            RigidBody& body = *Rb(box);
            // A query adds to what the body already holds, so contacts and trigger are reset
            // before each of the two runs.
            body.contacts.clear();
            body.inTrigger = false;
            body.triggerEntity = -1;
            store.QueryOverlaps(probe);
            // Copied out because the second run overwrites the same body.
            results[indexed] = body;
            sounds[indexed] = store.played.size();
        }
        overlapping += !results[0].contacts.empty();
        // Vector comparison also covers the order of the contacts, not just which ones were found.
        ASSERT_EQ(results[0].contacts, results[1].contacts) << q;
        ASSERT_EQ(results[0].triggerEntity, results[1].triggerEntity) << q;
        ASSERT_EQ(sounds[0], sounds[1]) << q;
    }
    detection.detectionPass = false;
    // Comparing empty lists proves little, so more than 200 of the 2000 probes must hit something.
    EXPECT_GT(overlapping, 200);
}

// Boxes exactly touching a block, or a hair inside it, at cell-size offsets.
TEST_F(StaticIndexTest, TouchingAndBarelyOverlappingBoxesAgreeWithTheScan) {
    for (int i = 0; i < 40; ++i)
        Block("Block", {.x = 32.0f * i, .y = 0, .halfWidth = 16, .halfHeight = 16, .tag = 7});
    Entity box = Body("Box", {});
    for (float offset : {0.0f, 1e-3f, -1e-3f}) {
        for (int i = 0; i < 40; ++i) {
            Collider probe = *Col(box);
            // The probe sits over the seam between blocks i and i + 1, and half heights of 16
            // touch at a distance of 32. An offset of 0.001 overlaps, 0 touches and -0.001 leaves
            // a gap.
            probe.centre = {32.0f * i + 16.0f, 32.0f - offset};
            probe.HalfWidth = 16;
            probe.HalfHeight = 16;
            std::vector<Entity> found[2];
            for (int indexed = 0; indexed < 2; ++indexed) {
                store.useIndex = indexed != 0;
                Rb(box)->contacts.clear();
                store.QueryOverlaps(probe);
                found[indexed] = Rb(box)->contacts;
            }
            ASSERT_EQ(found[0], found[1]) << offset << " " << i;
            // An overlapping probe meets both neighbours, except over the last block, which has
            // none to its right.
            EXPECT_EQ(found[0].size(), offset > 0 ? (i == 39 ? 1u : 2u) : 0u);
        }
    }
}

} // namespace
