/*
 * Checks the detection pass one rule at a time: strict overlap, mask order, triggers, proximity
 * boxes, player reports and ray casts. A test places entities through the fixture, runs a
 * detection update and reads the outcome from the rigid body, from the observers called during
 * that update, or from the message queue. Queued messages reach their recorder only after Deliver,
 * so checking that recorder earlier would prove nothing. The world and the recorders outlive a
 * loop pass, so cases that start over clear them first.
 */
#include "PhysicsFixture.h"

namespace {

using DetectionTest = PhysicsTest;

TEST_F(DetectionTest, TouchingBodiesAreNotInContact) {
    Entity a = Body("A", {});
    Entity b = Body("B", {.x = 20});
    // Half widths are 10 each, so B's centre 20 away only touches A, while C at 19.5 overlaps it
    // by half a unit.
    Entity c = Body("C", {.x = -19.5f});
    detection.Update(Frame);
    EXPECT_TRUE(Rb(b)->contacts.empty());
    ASSERT_EQ(Rb(a)->contacts.size(), 1u);
    EXPECT_EQ(Rb(a)->contacts[0], c);
    EXPECT_EQ(Rb(c)->contacts[0], a);
}

struct OrderCase {
    bool acceptingFirst;
    bool contact;
};

TEST_F(DetectionTest, OnlyTheEarlierBodysMaskIsConsulted) {
    // The accepting body takes tag 1; the other one's mask accepts nothing.
    for (OrderCase c : {OrderCase{true, true}, OrderCase{false, false}}) {
        // Creation order decides which body counts as the earlier one, so each case starts from an
        // empty world.
        world.Clear();
        BoxSpec accepting{.tag = 0, .layer = 0x02};
        // Mask 0x02 accepts tag 1 and mask 0x00 accepts nothing. With the refusing body first
        // there is no contact, although the second body's mask would have agreed.
        BoxSpec refusing{.x = 5, .tag = 1, .layer = 0x00};
        Entity first = Body("First", c.acceptingFirst ? accepting : refusing);
        Entity second = Body("Second", c.acceptingFirst ? refusing : accepting);
        detection.Update(Frame);
        EXPECT_EQ(Rb(first)->collided, c.contact);
        EXPECT_EQ(Rb(second)->contacts.size(), c.contact ? 1u : 0u);
    }
}

TEST_F(DetectionTest, TriggerBodyMakesContactsOnlyAsTheLaterOne) {
    for (bool triggerFirst : {true, false}) {
        world.Clear();
        BoxSpec trigger{.trigger = true};
        BoxSpec solid{.x = 5};
        Entity first = Body("First", triggerFirst ? trigger : solid);
        Body("Second", triggerFirst ? solid : trigger);
        detection.Update(Frame);
        // A solid body first and a trigger second still gives a contact; the reverse order gives
        // none.
        EXPECT_EQ(Rb(first)->collided, !triggerFirst);
    }
}

TEST_F(DetectionTest, DisabledColliderTakesNoPartAndSendsNothing) {
    Entity a = Body("Player", {.tag = 1, .fatHalfWidth = 50, .fatHalfHeight = 50});
    Body("Box", {.x = 5});
    Col(a)->active = false;
    detection.Update(Frame);
    // Without this delivery the check on the queued recorder would pass even if a proximity report
    // had been sent.
    Deliver();
    EXPECT_FALSE(Rb(a)->collided);
    EXPECT_TRUE(direct.received.empty());
    EXPECT_TRUE(queued.received.empty());
}

TEST_F(DetectionTest, TriggerRegionSendsOneMessageOnEntryAndOneOnExit) {
    // Half widths 30 and 10 make the body overlap while its centre is between 60 and 140. The
    // positions 80, 90 and 100 are therefore one stay, entered at 80 and left at 200.
    Entity region = Block("Tutorial Trigger", {.x = 100, .halfWidth = 30, .trigger = true});
    Entity body = Body("Player", {.x = 0, .weight = 0});
    std::vector<bool> changes;
    for (float x : {0.0f, 80.0f, 90.0f, 100.0f, 200.0f, 210.0f}) {
        world.Transforms(0)->Find(body)->position.x = x;
        // No dynamics step runs here to carry the collider along, so its centre is moved by hand
        // together with the transform.
        Col(body)->centre.x = x;
        queued.received.clear();
        detection.Update(Frame);
        Deliver();
        for (const auto& m : queued.received) {
            ASSERT_EQ(m.id, MsgTriggerChanged);
            EXPECT_EQ(m.entity, body);
            EXPECT_EQ(m.other, region); // leaving still names the region
            EXPECT_STREQ(m.nameA, "Player");
            EXPECT_STREQ(m.nameB, "Tutorial Trigger");
            changes.push_back(m.extra.b);
        }
    }
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
    EXPECT_FALSE(Rb(body)->collided); // a region is no contact
}

TEST_F(DetectionTest, LaterTriggerInStoreOrderIsRecorded) {
    Block("RegionA", {.trigger = true});
    Entity later = Block("RegionB", {.trigger = true});
    Entity body = Body("Player", {});
    detection.Update(Frame);
    EXPECT_EQ(Rb(body)->triggerEntity, static_cast<int32_t>(later));
}

TEST_F(DetectionTest, ProximityBoxReportsAcceptedBodiesItOverlaps) {
    Entity player = Body("Player", {.tag = 0, .fatHalfWidth = 40, .fatHalfHeight = 10});
    Entity box = Body("Box", {.x = 49});
    Body("FarBox", {.x = 50}); // touching the proximity box only
    // Well within reach of the proximity box, but tag 9 has no bit in an eight-bit mask, so even
    // layer 255 refuses it.
    Body("Hidden", {.x = -30, .tag = 9});
    detection.Update(Frame);
    Deliver();
    ASSERT_EQ(queued.Count(MsgCollisionDetected), 1);
    const PlayerCollision& m = *queued.First(MsgCollisionDetected);
    EXPECT_EQ(m.entity, player);
    EXPECT_EQ(m.other, box);
    EXPECT_STREQ(m.nameA, "Player");
    EXPECT_STREQ(m.nameB, "Box");
    EXPECT_FALSE(Rb(player)->collided); // the proximity box never blocks
}

struct ReportCase {
    Vec2 other;  // where the other body starts
    int reports; // id 1 calls in one frame
};

TEST_F(DetectionTest, PlayerContactsAreReportedAgainInTheReDetectionRun) {
    // The re-detection run reports the list the frame pass left, plus the pair
    // again when it still overlaps (equal down and left pushes move nothing).
    const ReportCase cases[] = {{{5, 5}, 3}, {{15, 0}, 2}};
    for (const ReportCase& c : cases) {
        world.Clear();
        direct.received.clear();
        Entity player = Body("Player", {.tag = 1});
        Entity other = Body("Box", {.x = c.other.x, .y = c.other.y});
        DetectAndResolve();
        EXPECT_EQ(direct.Count(MsgPlayerContact), c.reports) << c.other.x;
        for (const auto& m : direct.received) {
            EXPECT_EQ(m.entity, player);
            EXPECT_EQ(m.other, other);
            EXPECT_STREQ(m.nameA, "Player");
            EXPECT_STREQ(m.nameB, "Box");
        }
    }
    Deliver();
    EXPECT_EQ(queued.Count(MsgPlayerContact), 0); // id 1 never goes through the queue
}

TEST_F(DetectionTest, OnlyTagZeroAndOneBodiesNotifyTheObservers) {
    // Tag -128 selects the same mask bit as tag 0 yet notifies nobody, so this rule looks at the
    // whole tag and not at its low bits.
    for (int32_t tag : {0, 1, 2, -128}) {
        world.Clear();
        direct.received.clear();
        Body("Body", {.tag = tag});
        Body("Other", {.x = 30, .halfWidth = 25});
        detection.Update(Frame);
        EXPECT_EQ(direct.Count(MsgPlayerContact), tag == 0 || tag == 1 ? 1 : 0) << tag;
    }
}

TEST_F(DetectionTest, LongNamesArriveCutToThirtyOneCharacters) {
    const std::string longName(40, 'x');
    Body("Player", {.tag = 1});
    Body(longName, {.x = 5});
    detection.Update(Frame);
    ASSERT_EQ(direct.received.size(), 1u);
    EXPECT_EQ(std::string(direct.received[0].nameB), longName.substr(0, 31));
}

// Rays from the origin to the right, through boxes laid out along x.
TEST_F(DetectionTest, RayStopsAtTheNearestAcceptedEdge) {
    Block("Far", {.x = 300, .tag = 7});
    Block("Near", {.x = 200, .tag = 7});
    Block("Refused", {.x = 100, .tag = 5});
    // Mask 0x80 accepts tag 7 only. The ray passes the tag 5 box and stops at 200 - 10 = 190, even
    // though the farther box was inserted first.
    Vec3 hit = detection.RayCast({0, 0, 0}, {1, 0, 0}, 0x80);
    EXPECT_FLOAT_EQ(hit.x, 190);
    EXPECT_FLOAT_EQ(hit.y, 0);
    // A miss returns the origin itself, so the result alone doesn't tell a caller a miss from a
    // hit at the starting point.
    EXPECT_EQ(detection.RayCast({0, 0, 0}, {-1, 0, 0}, 0x80), (Vec3{0, 0, 0})); // away: origin
    EXPECT_EQ(detection.RayCast({0, 0, 0}, {0, 0, 0}, 0xFF), (Vec3{0, 0, 0}));  // no direction
}

TEST_F(DetectionTest, RayFromInsideATagThreeBoxGoesNowhereUnlessMaskedOut) {
    // Half extents of 20.7 truncate to 20 for the inside test. 19.5 is inside and blocks the ray
    // at its origin; 20.2 is not, so the ray goes on to the real edge at 20.7.
    Block("Clone", {.x = 0, .halfWidth = 20.7f, .halfHeight = 20.7f, .tag = 3});
    Block("Wall", {.x = 200, .tag = 7});
    const Vec3 origin{19.5f, 0, 0}; // inside the whole-number box
    // 0x88 holds the bits of tags 3 and 7; 0x80 drops tag 3, so the same ray reaches the wall.
    EXPECT_EQ(detection.RayCast(origin, {1, 0, 0}, 0x88), origin);
    Vec3 ignored = detection.RayCast(origin, {1, 0, 0}, 0x80);
    EXPECT_FLOAT_EQ(ignored.x, 190);
    // Within the box but outside its truncated half extents: the edge counts.
    Vec3 edge = detection.RayCast({20.2f, 0, 0}, {1, 0, 0}, 0x88);
    EXPECT_FLOAT_EQ(edge.x, 20.7f);
}

} // namespace
