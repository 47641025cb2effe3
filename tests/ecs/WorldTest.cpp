/*
 * Tests GameWorld's entities and the managers holding their components. An entity's identifier
 * carries a serial and the set it was created in; slots 0 and 1 choose which set a lookup uses,
 * and ExchangeSlots swaps them without changing identifiers. Transforms have a manager per set,
 * while the text manager installed by the fixture serves both, so an entity of both rooms gets two
 * transforms but one text component.
 */
#include "scenes/WorldManagers.h"
#include "ecs/TransformManager.h"
#include "ecs/World.h"
#include <gtest/gtest.h>

namespace {

struct Marker : Component {
    Marker() { type = CText; }
    int value = 0;
};

struct WorldFixture : ::testing::Test {
    void SetUp() override {
        // A dense, non-refusing type shared by both sets, as text is.
        auto* text = new ComponentManager<Marker>();
        // Passing one pointer twice is what makes the manager shared; AddComponent must notice
        // this and not store the component once per set.
        world.SetManager(CText, text, text);
    }
    Transform At(float x, float y, float depth = 0) {
        Transform t;
        t.position = {x, y};
        t.depth = depth;
        return t;
    }
    GameWorld world;
};

TEST_F(WorldFixture, SerialsStartAtOneAndContinueAfterClear) {
    Entity first = world.CreateEntity("a", 0);
    EXPECT_EQ(EntitySerial(first), 1u);
    world.Clear();
    Entity next = world.CreateEntity("b", 1);
    // Clear does not reset the counter, so an identifier kept from before it cannot match a new
    // entity.
    EXPECT_EQ(EntitySerial(next), 2u);
    EXPECT_EQ(EntitySet(next), 1u);
    EXPECT_EQ(EntitySet(world.CreateEntity("c", World::SlotBoth)), 0xFu);
}

TEST_F(WorldFixture, EntityOfSlotOneIsFoundThroughSlotZeroAfterTheExchange) {
    Entity e = world.CreateEntity("incoming", 1);
    world.AddComponent(e, At(5, 6));
    EXPECT_EQ(world.Transforms(0)->Find(e), nullptr);
    world.ExchangeSlots();
    // The transform has not moved: the identifier still says set 1, and slot 0 now leads to that
    // set.
    ASSERT_NE(world.Transforms(0)->Find(e), nullptr);
    EXPECT_EQ(EntitySet(e), 1u);
}

TEST_F(WorldFixture, BothRoomsEntityHasTwoIndependentTransforms) {
    Entity e = world.CreateEntity("Player", World::SlotBoth);
    world.AddComponent(e, At(1, 2));
    Transform* a = world.Transforms(0)->Find(e);
    Transform* b = world.Transforms(1)->Find(e);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    // Writing through one pointer and reading the other shows that the two are separate copies,
    // not one transform reached twice.
    a->position.x = 50;
    EXPECT_EQ(b->position.x, 1);
}

TEST_F(WorldFixture, BothRoomsEntityGetsOneComponentFromASharedManager) {
    Entity e = world.CreateEntity("Player", World::SlotBoth);
    testing::internal::CaptureStdout();
    Component* text = world.AddComponent(e, Marker());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(world.Manager<ComponentManager<Marker>>(0, CText)->components.size(), 1u);
    world.DestroyEntity(e);
    EXPECT_TRUE(world.Manager<ComponentManager<Marker>>(0, CText)->components.empty());
}

TEST_F(WorldFixture, SecondTransformIsRefusedButSecondTextIsStored) {
    Entity e = world.CreateEntity("e", 0);
    EXPECT_NE(world.AddComponent(e, At(0, 0)), nullptr);
    testing::internal::CaptureStdout();
    EXPECT_EQ(world.AddComponent(e, At(1, 1)), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " entity already has this type of component\n");
    EXPECT_NE(world.AddComponent(e, Marker()), nullptr);
    EXPECT_NE(world.AddComponent(e, Marker()), nullptr);
    // The refused transform is listed too, so the list can hold more entries than there are
    // components. Removal must therefore accept a type that has nothing left to remove.
    EXPECT_EQ(world.GetRecord(e)->componentTypes, (std::vector<int32_t>{CTransform, CTransform, CText, CText}));
    world.DestroyEntity(e); // removes twice per listed type without harm
    EXPECT_EQ(world.GetRecord(e), nullptr);
}

TEST_F(WorldFixture, AddComponentRejectsUnknownAndDestroyedIdentifiers) {
    Entity e = world.CreateEntity("e", 0);
    EXPECT_EQ(world.AddComponent(0, At(0, 0)), nullptr);
    EXPECT_EQ(world.AddComponent(e + 5, At(0, 0)), nullptr); // serial above the counter
    world.DestroyEntity(e);
    EXPECT_EQ(world.AddComponent(e, At(0, 0)), nullptr);
    // A rejected call must not leave an entry behind, as a lookup with operator[] on a map would.
    EXPECT_EQ(world.entities.count(e), 0u);
}

TEST_F(WorldFixture, FindByNameAndSetActive) {
    Entity box = world.CreateEntity("Box", 0);
    world.AddComponent(box, At(0, 0));
    EXPECT_EQ(world.FindEntityByName("Box"), box);
    EXPECT_EQ(world.FindEntityByName("Nobody"), NoEntity);
    world.SetActive(box, false);
    EXPECT_FALSE(world.Transforms(0)->Find(box)->active);
}

} // namespace
