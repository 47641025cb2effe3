/*
 * Tests the two ways a message reaches its listeners: MessageSystem holds posted messages in a
 * fixed block until Update drains them, while Subject calls its subscribers straight from Notify.
 * Helper listeners turn deliveries into a shared log or counts per id, so order and number can be
 * compared with plain values. Several queue tests fill the block, where a message may be refused,
 * displace a queued one or be folded into it; the next Update prints the drops.
 */
#include "ecs/MessageSystem.h"
#include "ecs/Observer.h"
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Recorders of one test share a log, so the order across listeners shows too. The log is held by
// reference and must outlive them. The entry is written before onReceive runs, so whatever a
// callback causes is logged after its own message.
struct Recorder : Listener {
    Recorder(std::string name, std::vector<std::string>& log) : name(std::move(name)), log(log) {}
    void Receive(const Message& m) override {
        log.push_back(name + std::to_string(m.id));
        if (onReceive)
            onReceive(m);
    }
    std::string name;
    std::vector<std::string>& log;
    std::function<void(const Message&)> onReceive;
};

TEST(MessageSystemTest, DeliversInPostingOrderToListenersInRegistrationOrder) {
    MessageSystem system;
    std::vector<std::string> log;
    Recorder a("a", log), b("b", log);
    system.AddListener(&a);
    system.AddListener(&b);
    system.Post(Message(7));
    system.Post(Message(8));
    EXPECT_TRUE(log.empty()); // nothing until the drain
    system.Update(0);
    EXPECT_EQ(log, (std::vector<std::string>{"a7", "b7", "a8", "b8"}));
}

TEST(MessageSystemTest, MessagePostedDuringTheDrainIsDeliveredInTheSameDrain) {
    MessageSystem system;
    std::vector<std::string> log;
    Recorder a("a", log);
    // Message 2 is posted while 1 is being handled and 3 already waits, so it lands behind 3. One
    // Update has to go on until the queue is empty, including what arrives meanwhile.
    a.onReceive = [&](const Message& m) {
        if (m.id == 1)
            system.Post(Message(2));
    };
    system.AddListener(&a);
    system.Post(Message(1));
    system.Post(Message(3));
    system.Update(0);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "a3", "a2"}));
    EXPECT_EQ(system.queue.Used(), 0u);
}

TEST(MessageSystemTest, RecordFieldsArriveIntact) {
    MessageSystem system;
    std::vector<std::string> log;
    Recorder a("a", log);
    RoomTransitMessage got;
    a.onReceive = [&](const Message& m) { got = As<RoomTransitMessage>(m); };
    system.AddListener(&a);
    RoomTransitMessage sent;
    sent.offsetX = -2880;
    sent.lighting[3] = 0.5f;
    sent.duration = 2;
    system.Post(sent);
    system.Update(0);
    EXPECT_EQ(got.offsetX, -2880);
    EXPECT_EQ(got.lighting[3], 0.5f);
    EXPECT_EQ(got.duration, 2);
}

TEST(MessageSystemTest, OverflowIsReportedAndDroppedAndTheNextFrameHasTheWholeBlock) {
    MessageSystem system;
    // A plain message takes 32 bytes with its 8 extra ones, and 320 * 32 = 10240 leaves no byte
    // over, so the collisions posted below find no room at all.
    int fits = 10240 / (8 + int(sizeof(Message))); // 320 plain messages
    for (int i = 0; i < fits; ++i)
        system.Post(Message(MsgLevelLoaded, static_cast<uint32_t>(i)));
    EXPECT_EQ(system.queue.Count(), fits);
    system.Post(PlayerCollision()); // 104 bytes no longer fit
    system.Post(PlayerCollision());
    EXPECT_EQ(system.queue.Count(), fits);
    testing::internal::CaptureStdout();
    system.Update(0); // said once, at the next drain, with the count
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Message System: queue full, 2 messages of the last frame dropped (id 0: 2)\n");
    system.Post(PlayerCollision());
    EXPECT_EQ(system.queue.Count(), 1);
    system.Update(0);
}

PlayerCollision Collision(int32_t id, uint32_t entity, uint32_t other, float impact = 0) {
    PlayerCollision m;
    m.id = id;
    m.entity = entity;
    m.other = other;
    m.extra.f = impact;
    return m;
}

// The id indexes count directly, so ids sent to this listener must lie in 0 to 31. Impacts are
// kept in order of delivery, for resolved collisions alone.
struct IdCounter : Listener {
    void Receive(const Message& m) override {
        ++count[m.id];
        if (m.id == MsgCollisionResolved)
            impacts.push_back(As<PlayerCollision>(m).extra.f);
    }
    int count[32] = {};
    std::vector<float> impacts;
};

TEST(MessageSystemTest, ProximityReportsGiveWayToEveryOtherMessage) {
    MessageSystem system;
    IdCounter counter;
    system.AddListener(&counter);
    // Proximity reports stop short of the reserve: 73 of 104 bytes in 7680.
    for (uint32_t i = 0; i < 200; ++i)
        system.Post(Collision(MsgCollisionDetected, i, i + 1000));
    EXPECT_EQ(system.queue.Count(), 73);
    // Other messages take the reserve, then the places of the newest reports.
    for (uint32_t i = 0; i < 90; ++i)
        system.Post(Collision(MsgCollisionResolved, i, 1));
    // At most 98 records of 104 bytes fit in 10240. The 90 resolved collisions and this one take
    // 91 places, so no more than 7 reports can remain; the level message needs 32 of the 48 bytes
    // left over.
    system.Post(Collision(MsgTriggerChanged, 5, 6));
    system.Post(Message(MsgLevelLoaded));
    EXPECT_EQ(system.dropped[MsgCollisionResolved] + system.dropped[MsgTriggerChanged] + system.dropped[MsgLevelLoaded],
              0);
    testing::internal::CaptureStdout();
    system.Update(0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(counter.count[MsgCollisionResolved], 90);
    EXPECT_EQ(counter.count[MsgTriggerChanged], 1);
    EXPECT_EQ(counter.count[MsgLevelLoaded], 1);
    int reports = counter.count[MsgCollisionDetected];
    EXPECT_GT(reports, 0);
    // The total covers the reports refused when posted, 200 - 73 = 127, and those pushed out
    // afterwards; both count under id 9.
    EXPECT_EQ(out, "Message System: queue full, " + std::to_string(200 - reports) +
                       " messages of the last frame dropped (id 9: " + std::to_string(200 - reports) + ")\n");
    // Said once: the next frame has nothing to say.
    testing::internal::CaptureStdout();
    system.Update(0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(MessageSystemTest, AFullBlockFoldsARepeatedCollisionIntoTheQueuedOne) {
    MessageSystem system;
    IdCounter counter;
    system.AddListener(&counter);
    // 98 collisions of 104 bytes fill the block.
    for (uint32_t i = 0; i < 98; ++i)
        system.Post(Collision(MsgCollisionResolved, i, 1, 500));
    // Pair 7 and 1 is queued with 500: 900 raises it in place and 100 leaves it at 900, so neither
    // post counts as a drop.
    system.Post(Collision(MsgCollisionResolved, 7, 1, 900)); // the same pair again, harder
    system.Post(Collision(MsgCollisionResolved, 7, 1, 100)); // and softer
    system.Post(Collision(MsgCollisionResolved, 500, 1, 100)); // a pair not queued: no room
    EXPECT_EQ(system.dropped[MsgCollisionResolved], 1);
    testing::internal::CaptureStdout();
    system.Update(0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("(id 10: 1)"), std::string::npos);
    ASSERT_EQ(counter.impacts.size(), 98u);
    EXPECT_EQ(counter.impacts[7], 900);
}

TEST(SubjectTest, NotifiesAtOnceAndADoubleSubscriberTwice) {
    Subject subject;
    std::vector<std::string> log;
    Recorder a("a", log), b("b", log);
    a.Subscribe(subject);
    b.Subscribe(subject);
    a.Subscribe(subject);
    subject.Notify(Message(5));
    EXPECT_EQ(log, (std::vector<std::string>{"a5", "b5", "a5"}));
}

TEST(SubjectTest, DestroyedListenerLeavesAndTheLastMovesIntoTheGap) {
    Subject subject;
    std::vector<std::string> log;
    Recorder a("a", log), c("c", log);
    {
        // The end of this scope destroys b, and that alone must take it off the subject before
        // Notify runs.
        Recorder b("b", log);
        a.Subscribe(subject);
        b.Subscribe(subject);
        c.Subscribe(subject);
    }
    subject.Notify(Message(1));
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "c1"}));
}

TEST(SubjectTest, ThirtyFirstSubscriberIsRefused) {
    Subject subject;
    std::vector<std::string> log;
    // unique_ptr keeps each Recorder at a fixed address while the vector grows, so reallocation
    // does not disturb its subscription.
    std::vector<std::unique_ptr<Recorder>> many;
    for (int i = 0; i < 30; ++i) {
        many.push_back(std::make_unique<Recorder>("r", log));
        many.back()->Subscribe(subject);
    }
    Recorder extra("x", log);
    testing::internal::CaptureStdout();
    extra.Subscribe(subject);
    EXPECT_FALSE(testing::internal::GetCapturedStdout().empty());
    EXPECT_EQ(subject.Count(), 30);
    subject.Notify(Message(9));
    EXPECT_EQ(log.size(), 30u);
}

} // namespace
