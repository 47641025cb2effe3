#include <cmath>
#include <gtest/gtest.h>

#include "SpineFixture.h"
#include "platform/spine/AnimationState.h"
#include "platform/spine/Skeleton.h"

using namespace skel;

namespace {

// "a" holds the bone at 10 degrees and x 20; "b" at 50 degrees; "walk" loops
// with a footstep at 0.5 s.
const char* kStates = R"({
  "bones": [ { "name": "root" }, { "name": "b", "parent": "root" } ],
  "events": { "step": { "string": "left" } },
  "animations": {
    "a": { "bones": { "b": { "rotate": [ { "time": 0, "angle": 10 }, { "time": 1, "angle": 10 } ],
                             "translate": [ { "time": 0, "x": 20 }, { "time": 1, "x": 20 } ] } } },
    "b": { "bones": { "b": { "rotate": [ { "time": 0, "angle": 50 }, { "time": 1, "angle": 50 } ] } } },
    "spin": { "bones": { "b": { "rotate": [ { "time": 0, "angle": 0 }, { "time": 1, "angle": 360 } ] } } },
    "walk": { "bones": { "b": { "rotate": [ { "time": 0, "angle": 0 }, { "time": 1, "angle": 90 } ] } },
              "events": [ { "time": 0.5, "name": "step" } ] }
  }
})";

struct Rig {
    Rig() : data(test::ReadInline(kStates, &error)), skeleton(*data), stateData(*data), state(stateData) {}
    void step(float dt) {
        state.update(dt);
        state.apply(skeleton);
    }
    Bone& bone() { return *skeleton.findBone("b"); }

    std::string error;
    std::unique_ptr<SkeletonData> data;
    Skeleton skeleton;
    AnimationStateData stateData;
    AnimationState state;
};

TEST(AnimationState, CrossFadeIsHalfwayAtHalfTheMix) {
    Rig r;
    ASSERT_TRUE(r.stateData.setMix("a", "b", 1.0f));
    EXPECT_FALSE(r.stateData.setMix("a", "missing", 1.0f));
    r.state.setAnimation(0, "a", true);
    r.step(0);
    EXPECT_NEAR(r.bone().rotation, 10, 1e-4f);
    EXPECT_NEAR(r.bone().x, 20, 1e-4f);

    TrackEntry* b = r.state.setAnimation(0, "b", true);
    ASSERT_TRUE(b);
    EXPECT_FLOAT_EQ(b->mixDuration, 1.0f);
    r.step(0.5f);
    EXPECT_NEAR(r.bone().rotation, 30, 1e-3f); // both key rotation: a plain cross-fade
    EXPECT_NEAR(r.bone().x, 10, 1e-3f);        // only "a" keys x: it fades back to setup
    r.step(0.6f);
    EXPECT_NEAR(r.bone().rotation, 50, 1e-3f);
    EXPECT_NEAR(r.bone().x, 0, 1e-3f);
    r.step(0.1f);
    EXPECT_EQ(r.state.current(0), b);
    EXPECT_EQ(b->mixingFrom, nullptr);
}

// Fading out of a spinning bone: the fade keeps its turning direction even when
// the two poses pass opposite each other, so the bone never jumps.
TEST(AnimationState, RotationFadeNeverFlips) {
    Rig r;
    r.stateData.setMix("spin", "b", 1.0f);
    r.state.setAnimation(0, "spin", true);
    r.step(0);
    r.state.setAnimation(0, "b", true);
    float last = r.bone().rotation;
    for (int i = 0; i < 70; ++i) {
        r.step(1 / 60.0f);
        float d = r.bone().rotation - last;
        d -= std::ceil(d / 360 - 0.5f) * 360;
        EXPECT_LT(std::fabs(d), 12.0f) << "frame " << i;
        last = r.bone().rotation;
    }
    EXPECT_NEAR(std::fmod(r.bone().rotation + 360, 360.0f), 50, 1e-2f);
}

TEST(AnimationState, DefaultMixAppliesWithoutAPair) {
    Rig r;
    r.stateData.defaultMix = 0.2f;
    r.state.setAnimation(0, "a", true);
    r.step(0);
    EXPECT_FLOAT_EQ(r.state.setAnimation(0, "b", true)->mixDuration, 0.2f);
    r.step(0.1f);
    EXPECT_NEAR(r.bone().rotation, 30, 1e-3f);
    EXPECT_EQ(r.state.setAnimation(0, "missing", true), nullptr);
}

struct AddCase {
    float delay, mix;
    bool loop;       // of the first entry
    float startsAt;  // seconds after which "b" is the current entry
};

const AddCase kAdds[] = {
    {0.3f, 0, false, 0.3f},
    {0, 0.25f, false, 0.75f}, // the mix ends when "a" completes
    {-0.1f, 0, false, 0.9f},
    {0, 0, true, 1.0f},       // a looping entry completes at the end of its loop
};

TEST(AnimationState, AddWaitsForItsDelay) {
    for (const AddCase& c : kAdds) {
        SCOPED_TRACE(c.delay);
        Rig r;
        r.stateData.setMix("a", "b", c.mix);
        r.state.setAnimation(0, "a", c.loop);
        r.step(0);
        TrackEntry* b = r.state.addAnimation(0, "b", false, c.delay);
        ASSERT_TRUE(b);
        float t = 0, started = -1;
        for (int i = 0; i < 100 && started < 0; ++i) {
            r.step(0.05f);
            t += 0.05f;
            if (r.state.current(0) == b) started = t;
        }
        EXPECT_NEAR(started, c.startsAt, 0.051f);
        // A delay on an empty track holds the entry back as well.
    }
    Rig r;
    TrackEntry* late = r.state.addAnimation(0, "b", false, 0.5f);
    r.step(0.25f);
    EXPECT_NEAR(r.bone().rotation, 0, 1e-4f);
    r.step(0.5f);
    EXPECT_NEAR(r.bone().rotation, 50, 1e-4f);
    EXPECT_EQ(r.state.current(0), late);
}

TEST(AnimationState, SetEmptyMixesOutToSetupAndClears) {
    Rig r;
    int ends = 0;
    r.state.setListener([&](AnimationState&, EventType type, TrackEntry&, const Event*) { ends += type == EventType::End; });
    r.state.setAnimation(0, "a", true);
    r.step(0);
    r.state.setEmptyAnimation(0, 0.5f);
    r.step(0.25f);
    EXPECT_NEAR(r.bone().rotation, 5, 1e-3f);
    EXPECT_NEAR(r.bone().x, 10, 1e-3f);
    r.step(0.3f);
    EXPECT_NEAR(r.bone().rotation, 0, 1e-3f);
    EXPECT_NEAR(r.bone().x, 0, 1e-3f);
    for (int i = 0; i < 3; ++i) r.step(0.1f);
    EXPECT_EQ(r.state.current(0), nullptr);
    EXPECT_EQ(ends, 2); // "a" and the empty entry
    EXPECT_FALSE(r.state.apply(r.skeleton));
}

TEST(AnimationState, EventFiresOncePerLoop) {
    for (float dt : {1 / 60.0f, 0.1f, 0.25f}) {
        SCOPED_TRACE(dt);
        Rig r;
        int steps = 0, completes = 0;
        std::string payload;
        TrackEntry* walk = r.state.setAnimation(0, "walk", true);
        walk->listener = [&](AnimationState&, EventType type, TrackEntry&, const Event* e) {
            if (type == EventType::Event) {
                ++steps;
                payload = e->stringValue;
            }
            completes += type == EventType::Complete;
        };
        for (float t = 0; t < 3.05f; t += dt) r.step(dt);
        EXPECT_EQ(steps, 3);
        EXPECT_EQ(completes, 3);
        EXPECT_EQ(payload, "left");
    }
}

TEST(AnimationState, TimeScalesSpeedUpTheTrack) {
    Rig r;
    TrackEntry* walk = r.state.setAnimation(0, "walk", false);
    walk->timeScale = 2;
    r.state.timeScale = 0.5f;
    r.step(0.25f); // 0.25 track seconds
    EXPECT_NEAR(r.bone().rotation, 22.5f, 1e-3f);
    r.step(10); // a finished non-looping animation holds its last pose
    EXPECT_NEAR(r.bone().rotation, 90, 1e-3f);
}

TEST(AnimationState, ListenerMaySetAnimations) {
    Rig r;
    TrackEntry* walk = r.state.setAnimation(0, "walk", false);
    walk->listener = [&](AnimationState& s, EventType type, TrackEntry&, const Event*) {
        if (type == EventType::Complete) s.setAnimation(0, "b", false);
    };
    for (int i = 0; i < 12; ++i) r.step(0.1f);
    ASSERT_TRUE(r.state.current(0));
    EXPECT_EQ(r.state.current(0)->animation->name, "b");
    r.state.clearTracks();
    EXPECT_EQ(r.state.current(0), nullptr);
}

// ---- 3.8 rotate keys -----------------------------------------------------------

// Bone setup 10 degrees, keys at 0 and 2 s, linear, posed at 0.3 s: 3.8 turns
// the short way between keys whatever the stored angles (exactly half a turn goes clockwise).
struct TurnCase {
    const char* keys;
    float world38, world4;
};

const TurnCase kTurns[] = {
    {R"({ "time": 0, "$": 0 }, { "time": 2, "$": 180 })", -17, 37},
    {R"({ "time": 0, "$": 0 }, { "time": 2, "$": -180 })", -17, -17},
    {R"({ "time": 0, "$": 0 }, { "time": 2, "$": 179 })", 36.85f, 36.85f},
    {R"({ "time": 0, "$": 0 }, { "time": 2, "$": 181 })", -16.85f, 37.15f},
    {R"({ "time": 0, "$": 0 }, { "time": 2, "$": 270 })", -3.5f, 50.5f},
    {R"({ "time": 0, "$": 0 }, { "time": 2, "$": 540 })", -17, 91},
    {R"({ "time": 0, "$": 170 }, { "time": 2, "$": -170 })", 183, 129},
    {R"({ "time": 0, "$": 0 }, { "time": 1, "$": 120 }, { "time": 2, "$": 240 })", 46, 46},
};

TEST(RotateKeys, ThreeEightTurnsTheShortWay) {
    for (const TurnCase& c : kTurns) {
        for (const char* version : {"3.8.99", "4.2.0"}) {
            const bool old = std::string(version) == "3.8.99";
            SCOPED_TRACE(std::string(version) + " " + c.keys);
            const std::string json = test::Header(version) + R"("bones": [ { "name": "root" }, { "name": "b", "parent": "root", "rotation": 10 } ],
              "animations": { "turn": { "bones": { "b": { "rotate": [ )" + test::Fill(c.keys, old ? "angle" : "value") + " ] } } } } }";
            std::string error;
            auto data = test::ReadInline(json, &error);
            ASSERT_TRUE(data) << error;
            Skeleton s(*data);
            data->findAnimation("turn")->apply(s, -1, 0.3f, false, nullptr, 1, MixBlend::Setup, MixDirection::In);
            s.updateWorldTransform();
            const float expected = old ? c.world38 : c.world4;
            float d = s.bones[1]->rotation - expected;
            EXPECT_NEAR(d, 0, 1e-3f);
        }
    }
}

// A wheel keyed a full turn in thirds returns to where it started, turning one way.
TEST(RotateKeys, AFullTurnInThirdsComesRoundOnce) {
    std::string error;
    auto data = test::ReadInline(R"({"skeleton":{"spine":"3.8.99"},"bones":[{"name":"root"},{"name":"wheel","parent":"root"}],
        "animations":{"spin":{"bones":{"wheel":{"rotate":[{"time":0,"angle":0},{"time":1,"angle":120},{"time":2,"angle":-120},{"time":3,"angle":0}]}}}}})",
                                 &error);
    ASSERT_TRUE(data) << error;
    Skeleton s(*data);
    float last = 0;
    for (float t = 0.05f; t <= 3.0001f; t += 0.05f) {
        data->findAnimation("spin")->apply(s, -1, t, false, nullptr, 1, MixBlend::Setup, MixDirection::In);
        EXPECT_GT(s.bones[1]->rotation, last) << t;
        last = s.bones[1]->rotation;
    }
    EXPECT_NEAR(last, 360, 1e-3f);
}

// ---- complete while mixing out -------------------------------------------------------

// "loop" lasts 0.2 s with an event at 0.1 s; "other" replaces it at frame 50 with
// a 0.3 s mix. The outgoing entry still completes its loops, but fires no events.
TEST(AnimationState, AnEntryMixingOutStillCompletes) {
    const char* json = R"({"skeleton":{"spine":"4.2.0"},"bones":[{"name":"root"},{"name":"b","parent":"root"}],
        "events":{"tick":{}},
        "animations":{"loop":{"bones":{"b":{"rotate":[{"value":0},{"time":0.2,"value":20}]}},"events":[{"time":0.1,"name":"tick"}]},
                      "other":{"bones":{"b":{"rotate":[{"value":5}]}}}}})";
    struct Case {
        float mix, threshold;
        const char* log;
    } cases[] = {
        // "other" is a single key: it completes at once. The mix ends at frame 80, so "loop" ends at 81.
        {0.3f, 0, "41 complete loop|50 interrupt loop|50 start other|50 complete other|61 complete loop|81 end loop|81 dispose loop|"},
        // No mix: one undoing application, which reports nothing.
        {0, 0, "41 complete loop|50 interrupt loop|50 start other|50 complete other|51 end loop|51 dispose loop|"},
        // Below the event threshold the fading entry's events fire too, in order with its completion.
        {0.3f, 1, "41 complete loop|50 interrupt loop|50 start other|50 complete other|51 event loop|61 complete loop|"
                  "71 event loop|81 end loop|81 dispose loop|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mix);
        std::string error;
        auto data = test::ReadInline(json, &error);
        ASSERT_TRUE(data) << error;
        Skeleton skeleton(*data);
        AnimationStateData stateData(*data);
        stateData.setMix("loop", "other", c.mix);
        AnimationState state(stateData);
        std::string log;
        int frame = 0;
        state.setListener([&](AnimationState&, EventType type, TrackEntry& e, const Event*) {
            static const char* names[] = {"start", "interrupt", "end", "dispose", "complete", "event"};
            if (frame < 40 || frame > 90) return; // the loop's first completions are not the point
            log += std::to_string(frame) + " " + names[int(type)] + " " + e.animation->name + "|";
        });
        TrackEntry* loop = state.setAnimation(0, "loop", true);
        loop->eventThreshold = c.threshold;
        for (frame = 1; frame <= 90; ++frame) {
            if (frame == 50) state.setAnimation(0, "other", false);
            state.update(0.01f);
            state.apply(skeleton);
        }
        EXPECT_EQ(log, c.log);
    }
}

} // namespace
