/*
 * Tests the engine's frame pass and its timer without waiting on real time. The fixture registers
 * placeholder start-up systems and then probes, which write their calls into one shared log, so
 * the order across systems can be compared. FixedClock replaces the real clock: tests move it by
 * hand, and the sleep the timer asks for is counted in sleptMs.
 */
#include "core/Engine.h"
#include "core/PlaceholderSystem.h"
#include "platform/FixedClock.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Records what the loop called on it, and can switch a mask bit off mid-pass.
class ProbeSystem : public ISystem {
public:
    ProbeSystem(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log) {}
    void Update(float) override {
        m_log.push_back("U:" + m_name);
        // clearBit counts from the first system after the start-up ones; -1 clears nothing. engine
        // must be set before a bit is chosen, as Add does.
        if (clearBit >= 0)
            engine->systemMask &= ~(1u << clearBit);
    }
    void Draw() override { m_log.push_back("D:" + m_name); }
    int clearBit = -1;
    Engine* engine = nullptr;

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

// An engine with six inert start-up systems and the given frame systems.
struct LoopFixture : ::testing::Test {
    void SetUp() override {
        engine.timer = std::make_unique<FrameTimer>(&clock);
        engine.timer->Init();
        // These are registered first so that the first probe gets bit 0 of systemMask.
        for (int i = 0; i < Engine::StartupSystemCount; ++i)
            engine.Register(new PlaceholderSystem("startup"));
    }
    ProbeSystem* Add(const std::string& name) {
        auto* probe = new ProbeSystem(name, log);
        probe->engine = &engine;
        engine.Register(probe);
        return probe;
    }
    // Members are destroyed in reverse order, so log and clock are gone before engine: destructors
    // run by the engine must not use them.
    Engine engine;
    FixedClock clock;
    std::vector<std::string> log;
};

TEST_F(LoopFixture, SystemSwitchedOffEarlierInThePassIsSkippedInUpdateAndDraw) {
    ProbeSystem* a = Add("A");
    Add("B");
    Add("C");
    a->clearBit = 1; // A turns B off during its own Update
    clock.Advance(0.01);
    // The mask is looked at for each system in turn: B's bit is already off when the update pass
    // gets to it, and still off for drawing.
    engine.RunFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"U:A", "U:C", "D:A", "D:C"}));
}

TEST_F(LoopFixture, StartupSystemsAreNeverUpdated) {
    Add("A");
    // Switches A off too, so the empty log shows it is neither updated nor drawn.
    engine.systemMask = 0;
    engine.RunFrame();
    EXPECT_TRUE(log.empty());
}

TEST(FrameTimerTest, FirstFrameWithFrequencyZeroInitialisesTheFrequency) {
    FixedClock clock;
    FrameTimer timer(&clock);
    timer.Init();
    ASSERT_EQ(timer.frequency, 0);
    clock.Advance(0.02);
    // Fetches the frequency and still measures the 0.02 s since Init.
    timer.Step();
    EXPECT_EQ(timer.frequency, int64_t(FixedClock::TicksPerSecond));
    EXPECT_NEAR(timer.frameTime, 0.02, 1e-9);
}

TEST(FrameTimerTest, CounterGoingBackwardsGivesZero) {
    FixedClock clock;
    FrameTimer timer(&clock);
    clock.now = 5000000;
    timer.Init();
    timer.Step();
    clock.now = 4000000;
    EXPECT_EQ(timer.Step(), 0.0);
}

struct LimiterCase {
    double frame;    // seconds the frame's work took
    uint64_t slept;  // milliseconds the limiter sleeps
    double expected; // frameTime reported
};

class LimiterTest : public ::testing::TestWithParam<LimiterCase> {};

TEST_P(LimiterTest, SleepsOnlyBelowFiveMilliseconds) {
    const LimiterCase& c = GetParam();
    FixedClock clock;
    FrameTimer timer(&clock);
    timer.Init();
    timer.Step(); // first frame initialises the frequency
    timer.minFrameTime = 0.005;
    clock.sleptMs = 0;
    clock.Advance(c.frame);
    EXPECT_NEAR(timer.Step(), c.expected, 1e-9);
    EXPECT_EQ(clock.sleptMs, c.slept);
}

// A 1.5 ms frame is 3.5 ms short, sleeps 3 and reports 4.5: the sleep is part of the reported
// time.
INSTANTIATE_TEST_SUITE_P(Frames, LimiterTest,
                         ::testing::Values(LimiterCase{0.001, 4, 0.005},
                                           // the sleep is truncated to whole milliseconds
                                           LimiterCase{0.0015, 3, 0.0045},
                                           LimiterCase{0.012, 0, 0.012}));

} // namespace
