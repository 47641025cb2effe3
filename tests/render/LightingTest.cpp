// The lighting system in the real game (null graphics, 60 Hz): each room's
// environment colour and composition, the fade across a transition, bad lights.
#include "content/LevelLoader.h"
#include "core/Engine.h"
#include "ecs/Message.h"
#include "ecs/TransformManager.h"
#include "ecs/World.h"
#include "render/Graphics.h"
#include "render/Light.h"
#include "render/LightingSystem.h"
#include "support/GameRoom.h"
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace {

// The three colour channels differ from each other and from 1, so a swapped channel or a leftover
// white shows up in ExpectColour.
constexpr Vec4 Dusk{0.2f, 0.3f, 0.4f, 1};
constexpr char OneTorch[] = R"({"TorchLight": {"Position": [0, 0, 4.2]}})";

// The engine's pointer is followed unchecked; each test builds its GameRoom before the first call.
LightingSystem& Lighting() { return *GetEngine().lighting; }

// Besides comparing `c` with `expected` channel by channel, this compares the device's colour with
// the graphics object's exactly, without the tolerance. So each call also catches a change that
// reached only one of the two.
void ExpectColour(Vec4 c, Vec4 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(c.x, expected.x, tolerance);
    EXPECT_NEAR(c.y, expected.y, tolerance);
    EXPECT_NEAR(c.z, expected.z, tolerance);
    EXPECT_NEAR(c.w, expected.w, tolerance);
    EXPECT_EQ(GetEngine().graphics->Device()->environmentColour, GetEngine().graphics->environmentColour)
        << "the device holds the same colour";
}

// The dusk room is played again after Level 21 because only the way back shows that the post mode
// returns from PostAberration to PostLightMerge.
TEST(LightingTest, EachRoomSetsItsColourAndLevel21ComposesWithAberration) {
    GameRoom room;
    room.AddLevel("Dusk Room", OneTorch, GameRoom::Hall(), Dusk);
    room.AddLevel("Level 21", OneTorch, GameRoom::Hall(), {1, 1, 1, 1});
    const struct {
        const char* level;
        Vec4 colour;
        int mode;
    } rooms[] = {{"Dusk Room", Dusk, PostLightMerge}, {"Level 21", {1, 1, 1, 1}, PostAberration},
                 {"Dusk Room", Dusk, PostLightMerge}};
    for (const auto& r : rooms) {
        SCOPED_TRACE(r.level);
        // The capture has to start before Play, since the numLight line is printed while the room
        // starts.
        testing::internal::CaptureStdout();
        ASSERT_TRUE(room.Play(r.level));
        std::string out = testing::internal::GetCapturedStdout();
        // The room's one torch, beside the lights the player carries between rooms.
        int carried = 0;
        // Lights whose entity belongs to both rooms are counted here rather than assumed. With two
        // of them the expected line is "numLight : 3". The newline in the searched text matters:
        // without it "numLight : 1" would also match "numLight : 12".
        auto* lights = GetEngine().world->Manager<ComponentManager<Light, true>>(0, CLight);
        for (const Light& light : lights->components)
            carried += EntitySet(light.entity) == BothRoomsSet;
        EXPECT_NE(out.find("numLight : " + std::to_string(carried + 1) + "\n"), std::string::npos) << out;
        ExpectColour(LightingSystem::EnvironmentColour(), r.colour);
        EXPECT_EQ(Lighting().postMode, r.mode);
    }
}

TEST(LightingTest, TheEnvironmentFadesAcrossATransitAndLandsOnTheNewRoomsColour) {
    GameRoom room;
    room.AddLevel("Dusk Room", OneTorch, GameRoom::Hall(), Dusk);
    ASSERT_TRUE(room.Play("Dusk Room"));
    // The message carries white while the playing room's colour is Dusk. The fade starts from the
    // message's colour as soon as Receive returns and runs towards the room's own.
    RoomTransitMessage transit;
    transit.lighting[0] = transit.lighting[1] = transit.lighting[2] = transit.lighting[3] = 1;

    transit.duration = 2;
    Lighting().Receive(transit);
    EXPECT_TRUE(Lighting().transitionActive);
    EXPECT_EQ(Lighting().transitionOffset, (Vec2{3840, 0})) << "no offset: one double screen right";
    ExpectColour(LightingSystem::EnvironmentColour(), {1, 1, 1, 1});
    // Sixty of the 120 frames are halfway: red is (1 + 0.2) / 2 = 0.6, and green and blue follow
    // as 0.65 and 0.7. One frame moves red by 0.8 / 120, about 0.007, so the tolerance of 0.02
    // allows some three frames of drift.
    room.driver.Step(60); // one second of two
    Vec4 half{0.6f, 0.65f, 0.7f, 1};
    ExpectColour(LightingSystem::EnvironmentColour(), half, 0.02f);
    // That makes 130 frames, ten more than the fade takes.
    room.driver.Step(70);
    ExpectColour(LightingSystem::EnvironmentColour(), Dusk, 0.02f);

    // No duration, no fade: the colour waits for the new room to start.
    LightingSystem::SetEnvironmentColour({1, 1, 1, 1});
    // The colour was put back to white first, because the earlier fade had already reached Dusk
    // and a wrongly started one could not be told from none.
    transit.duration = 0;
    Lighting().Receive(transit);
    room.driver.Step(30);
    ExpectColour(LightingSystem::EnvironmentColour(), {1, 1, 1, 1});

    // A fade cut short by the room's start ends on the room's exact colour.
    transit.duration = 5;
    Lighting().Receive(transit);
    // Ten of 300 frames leave red near 0.97, so the exact Dusk below can only come from the room's
    // start. The ten frames after that message show that the fade does not go on writing over it.
    room.driver.Step(10);
    Lighting().Receive(Message(MsgLevelLoaded));
    room.driver.Step(10);
    ExpectColour(LightingSystem::EnvironmentColour(), Dusk);
    EXPECT_FALSE(Lighting().transitionActive);
}

TEST(LightingTest, NegativeLightsAreLeftOutAndEnormousOnesClamped) {
    GameRoom room;
    room.AddLevel("Dusk Room", "{}", GameRoom::Hall(), Dusk);
    ASSERT_TRUE(room.Play("Dusk Room"));
    World& world = *GetEngine().world;
    // What is judged is intensity times scale, but what is corrected is the intensity alone. 1e9
    // at scale 2 is clamped to a size of 7680, so the intensity becomes 7680 / 2 = 3840. NaN has
    // its own row because every ordered comparison with it is false, so a plain test for a
    // negative size would let it through.
    const struct {
        float intensity;
        float scale;
        float after;
        const char* line;
    } lights[] = {
        {-40, 1, 0, "has size -40, left out"},
        {std::numeric_limits<float>::quiet_NaN(), 1, 0, "left out"},
        {1e9f, 2, LightingSystem::MaxLightSize / 2, "clamped to 7680"},
        {300, 4, 300, nullptr}, // 1200 units across: a big light, not a broken one
    };
    // Filled in the order of the table, so one index finds both a light and its expectations.
    std::vector<Entity> made;
    for (const auto& l : lights) {
        Entity e = world.CreateEntity("Glow", 0);
        Transform t;
        t.scale = {l.scale, l.scale, 1};
        world.AddComponent(e, t);
        Light light;
        light.intensity = l.intensity;
        world.AddComponent(e, light);
        made.push_back(e);
    }
    testing::internal::CaptureStdout();
    // These lights were added after the room had started, so the start message is sent again to
    // have them checked.
    Lighting().Receive(Message(MsgLevelLoaded));
    std::string out = testing::internal::GetCapturedStdout();
    for (size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(lights[i].intensity);
        // A light that is left out keeps its component; only its intensity drops to 0, so the
        // lookup must still find it.
        auto* light = static_cast<Light*>(world.FindComponent(made[i], CLight));
        EXPECT_FLOAT_EQ(light->intensity, lights[i].after);
        if (lights[i].line) {
            EXPECT_NE(out.find(lights[i].line), std::string::npos) << out;
        }
    }
    EXPECT_EQ(out.find("Lighting System: light \"Glow\" has size 300"), std::string::npos);
    room.driver.Step(3); // the room still plays
}

} // namespace
