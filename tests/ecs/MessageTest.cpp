#include "ecs/MessageSystem.h"
#include "ecs/Observer.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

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
    int fits = 10240 / (8 + int(sizeof(Message))); // 320 plain messages
    for (int i = 0; i < fits; ++i)
        system.Post(Message(i + 1));
    EXPECT_EQ(system.queue.Count(), fits);
    testing::internal::CaptureStdout();
    system.Post(PlayerCollision()); // 104 bytes no longer fit
    EXPECT_NE(testing::internal::GetCapturedStdout().find("dropped"), std::string::npos);
    EXPECT_EQ(system.queue.Count(), fits);
    system.Update(0);
    system.Post(PlayerCollision());
    EXPECT_EQ(system.queue.Count(), 1);
    system.Update(0);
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
