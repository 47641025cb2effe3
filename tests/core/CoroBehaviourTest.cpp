/*
 * Pins down how CoroBehaviour runs coroutine bodies. StartCoroutine runs a body at once up to its
 * first source() call; ResumeAll then hands the listed ones a frame time, read with source.get(),
 * and drops those that have ended. Several bodies come from Wait, which adds these times up and
 * logs them, so the logs show who ran when and with what value. Finish and DestroyAll end
 * coroutines early, the first by pushing a huge time, the second by unwinding the stack.
 */
#include "core/CoroBehaviour.h"
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace {

// Waits `duration` seconds of accumulated frame time, logging what it saw.
CoroutineBody Wait(float duration, std::vector<float>& seen, std::string tag = "",
                   std::vector<std::string>* order = nullptr) {
    // The body outlives this call, so everything but seen is copied; seen and *order belong to the
    // test and must last as long as the coroutine runs.
    return [=, &seen](FrameTimeSource& source) {
        float elapsed = 0;
        while (true) {
            seen.push_back(source.get());
            if (order)
                order->push_back(tag);
            elapsed += source.get();
            if (elapsed >= duration)
                return;
            // Suspends here; after the next resume, get() returns the time pushed by it.
            source();
        }
    };
}

TEST(CoroBehaviourTest, FirstStepRunsInsideStartWithZeroThenSeesEachResume) {
    CoroBehaviour host;
    std::vector<float> seen;
    host.StartCoroutine(Wait(1.0f, seen));
    EXPECT_EQ(seen, (std::vector<float>{0.0f}));
    host.ResumeAll(0.25f);
    host.ResumeAll(0.5f);
    EXPECT_EQ(seen, (std::vector<float>{0.0f, 0.25f, 0.5f}));
}

TEST(CoroBehaviourTest, BodyEndingWithoutSuspendingIsListedThenDroppedUnresumed) {
    CoroBehaviour host;
    int steps = 0;
    CoroutineHandle h = host.StartCoroutine([&](FrameTimeSource&) { ++steps; });
    EXPECT_TRUE(CoroBehaviour::HasEnded(h));
    EXPECT_EQ(host.CoroutineCount(), 1u);
    host.ResumeAll(0.1f);
    EXPECT_EQ(host.CoroutineCount(), 0u);
    EXPECT_EQ(steps, 1);
}

TEST(CoroBehaviourTest, CoroutinesAdvanceInStartOrder) {
    CoroBehaviour host;
    std::vector<float> seen;
    std::vector<std::string> order;
    host.StartCoroutine(Wait(10, seen, "a", &order));
    host.StartCoroutine(Wait(10, seen, "b", &order));
    order.clear();
    host.ResumeAll(0.1f);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
}

TEST(CoroBehaviourTest, CoroutineStartedDuringAPassIsFirstResumedByTheNextPass) {
    CoroBehaviour host;
    std::vector<float> inner;
    host.StartCoroutine([&](FrameTimeSource& source) {
        source();
        // Runs in the middle of a pass, so the inner coroutine joins the list during it and must
        // not get this pass's 0.1 on top of its initial 0.
        host.StartCoroutine(Wait(10, inner));
        source();
    });
    host.ResumeAll(0.1f); // the outer body starts the inner one: its first step, 0
    EXPECT_EQ(inner, (std::vector<float>{0.0f}));
    host.ResumeAll(0.2f);
    EXPECT_EQ(inner, (std::vector<float>{0.0f, 0.2f}));
}

TEST(CoroBehaviourTest, FinishPushesTheLargestFloatAndLeavesItListedUntilTheNextPass) {
    CoroBehaviour host;
    std::vector<float> seen;
    CoroutineHandle h = host.StartCoroutine(Wait(5.0f, seen));
    // Wait adds the pushed maximum to its elapsed 0, passes 5 and returns.
    host.Finish(h);
    EXPECT_TRUE(CoroBehaviour::HasEnded(h));
    EXPECT_EQ(seen.back(), std::numeric_limits<float>::max());
    EXPECT_EQ(host.CoroutineCount(), 1u);
    host.Finish(h); // already ended: nothing happens
    EXPECT_EQ(seen.size(), 2u);
    host.ResumeAll(0.1f);
    EXPECT_EQ(host.CoroutineCount(), 0u);
}

TEST(CoroBehaviourTest, DestroyEndsACoroutineThatNoPushedTimeCanEnd) {
    CoroBehaviour host;
    bool unwound = false;
    struct Guard {
        bool& flag;
        ~Guard() { flag = true; }
    };
    host.StartCoroutine([&](FrameTimeSource& source) {
        Guard guard{unwound};
        while (true) // waits for something that never happens
            source();
    });
    // Unlike Wait, this body never looks at the time, so even the value Finish pushes leaves it
    // suspended.
    host.ResumeAll(std::numeric_limits<float>::max());
    EXPECT_FALSE(unwound);
    host.DestroyAll();
    EXPECT_TRUE(unwound);
    EXPECT_EQ(host.CoroutineCount(), 0u);
}

TEST(CoroBehaviourTest, ACoroutineHostsAndUnwindsCoroutinesOfItsOwn) {
    // Switches from one coroutine's stack to another's and back, and an unwinding
    // there: the stacks the sanitized build is told about are not only the main one.
    CoroBehaviour outer;
    std::vector<float> seen;
    bool unwound = false;
    struct Guard {
        bool& flag;
        ~Guard() { flag = true; }
    };
    outer.StartCoroutine([&](FrameTimeSource& source) {
        CoroBehaviour inner;
        inner.StartCoroutine([&](FrameTimeSource& innerSource) {
            Guard guard{unwound};
            while (true) {
                seen.push_back(innerSource.get());
                innerSource();
            }
        });
        // inner lives on this body's own stack, so it survives the suspension and is resumed from
        // inside the outer coroutine.
        source();
        inner.ResumeAll(source.get());
        source();
        inner.DestroyAll();
    });
    outer.ResumeAll(0.5f);
    EXPECT_EQ(seen, (std::vector<float>{0.0f, 0.5f}));
    EXPECT_FALSE(unwound);
    outer.ResumeAll(0.25f);
    EXPECT_TRUE(unwound);
    // The body returned in the pass before; this one only removes it from the list.
    outer.ResumeAll(0.25f);
    EXPECT_EQ(outer.CoroutineCount(), 0u);
}

} // namespace
