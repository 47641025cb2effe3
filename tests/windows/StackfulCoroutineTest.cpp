// The machinery under the coroutine hosts, on Boost.Context in the Linux
// program and on Win32 fibers in the Windows one (which also runs the hosts'
// own tests, tests/core/CoroBehaviourTest.cpp, on fibers).
#include "platform/StackfulCoroutine.h"
#include <cstring>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {
// Uses about `bytes` of the coroutine's stack and gives back a sum that needs it all.
int Deep(int depth) {
    volatile char frame[1024];
    std::memset(const_cast<char*>(frame), depth & 0x7F, sizeof(frame));
    return depth == 0 ? frame[0] : frame[depth % 1024] + Deep(depth - 1);
}

TEST(StackfulCoroutineTest, EachResumeRunsToTheNextSuspendWithItsValue) {
    std::vector<float> seen;
    auto c = CreateStackfulCoroutine([&](StackfulCoroutine& self) {
        for (int i = 0; i < 3; ++i) {
            seen.push_back(self.Value());
            self.Suspend();
        }
    });
    EXPECT_TRUE(seen.empty()); // nothing runs before the first resume
    for (float v : {0.0f, 0.5f, 0.25f, 1.0f})
        c->Resume(v);
    EXPECT_EQ(seen, (std::vector<float>{0.0f, 0.5f, 0.25f}));
    EXPECT_TRUE(c->Ended());
    c->Resume(2.0f); // an ended coroutine is not entered again
    EXPECT_EQ(seen.size(), 3u);
}

TEST(StackfulCoroutineTest, ABodyHasMostOfItsHundredAndTwentyEightKilobytes) {
    int sum = -1;
    auto c = CreateStackfulCoroutine([&](StackfulCoroutine& self) { sum = Deep(80); }); // some 90 KiB of frames
    c->Resume(0);
    EXPECT_TRUE(c->Ended());
    EXPECT_GT(sum, 0);
}

TEST(StackfulCoroutineTest, AnExceptionEndsTheBodyAndLeavesThroughResume) {
    bool after = false;
    auto c = CreateStackfulCoroutine([&](StackfulCoroutine& self) {
        self.Suspend();
        throw std::runtime_error("in the body");
        after = true;
    });
    c->Resume(0);
    try {
        c->Resume(1);
        FAIL() << "nothing was thrown";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "in the body");
    }
    EXPECT_TRUE(c->Ended());
    EXPECT_FALSE(after);
}

TEST(StackfulCoroutineTest, DestroyingASuspendedBodyUnwindsItsStack) {
    std::vector<std::string> events;
    struct Note {
        std::vector<std::string>& events;
        ~Note() { events.push_back("unwound"); }
    };
    {
        auto c = CreateStackfulCoroutine([&](StackfulCoroutine& self) {
            Note note{events};
            for (;;)
                self.Suspend(); // no value ever ends this one
        });
        c->Resume(0);
        c->Resume(1);
        EXPECT_TRUE(events.empty());
    }
    EXPECT_EQ(events, (std::vector<std::string>{"unwound"}));
}

TEST(StackfulCoroutineTest, ACoroutineResumesAnotherAndEachReturnsToItsCaller) {
    std::vector<std::string> order;
    std::unique_ptr<StackfulCoroutine> inner;
    auto outer = CreateStackfulCoroutine([&](StackfulCoroutine& self) {
        inner = CreateStackfulCoroutine([&](StackfulCoroutine& in) {
            order.push_back("inner " + std::to_string(static_cast<int>(in.Value())));
            in.Suspend();
            order.push_back("inner " + std::to_string(static_cast<int>(in.Value())));
        });
        inner->Resume(1);
        order.push_back("outer");
        self.Suspend();
        inner->Resume(2);
        order.push_back("outer again");
    });
    outer->Resume(0);
    order.push_back("host");
    outer->Resume(0);
    EXPECT_EQ(order, (std::vector<std::string>{"inner 1", "outer", "host", "inner 2", "outer again"}));
    EXPECT_TRUE(outer->Ended());
    EXPECT_TRUE(inner->Ended());
}
} // namespace
