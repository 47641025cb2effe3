// Buttons and doors in a room of the real game (null graphics, 60 Hz): boxes
// fall onto buttons through the physics, characters stand in the doorway.
// The room is the tests' hall, whose floor top runs at y = -352 left of x = 450.
#include "audio/AudioSystem.h"
#include "core/Engine.h"
#include "ecs/Message.h"
#include "ecs/TransformManager.h"
#include "ecs/World.h"
#include "gameplay/Door.h"
#include "gameplay/DoorSystem.h"
#include "physics/Collider.h"
#include "render/Sprite.h"
#include "support/GameRoom.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float Floor = -352;
constexpr float BoxHalf = 48; // the box prefab is 96 units tall
constexpr float DoorClosedY = -288, DoorOpenY = -160; // 128 tall, opening one height up

Door* DoorOf(Entity e) { return static_cast<Door*>(GetEngine().world->FindComponent(e, CDoor)); }
Sprite* SpriteOf(Entity e) { return static_cast<Sprite*>(GetEngine().world->FindComponent(e, CSprite)); }

bool Playing(const char* sound, Entity owner) {
    auto& playing = GetEngine().audio->playing;
    auto it = playing.find(sound);
    return it != playing.end() && std::any_of(it->second.begin(), it->second.end(),
                                              [owner](const AudioSystem::Instance& i) { return i.owner == owner; });
}

class DoorTest : public ::testing::Test {
protected:
    // One gate group: its buttons at `buttons` (x), its door at `doorX`; boxes dropped from
    // above at `boxes` (x).
    void Enter(std::initializer_list<float> buttons, float doorX, std::initializer_list<float> boxes) {
        std::string objects = R"({"Gate": {"IsGroup": true)";
        for (float x : buttons)
            objects += R"(, "Button": {"Position": [)" + std::to_string(x) + R"(, -336, 4]})";
        objects += R"(, "Door": {"Position": [)" + std::to_string(doorX) + R"(, -288, 4]}})";
        for (float x : boxes)
            objects += R"(, "Box": {"Position": [)" + std::to_string(x) + R"(, -200, 4]})";
        objects += "}";
        room.AddLevel("Door Fixture", objects);
        ASSERT_TRUE(room.Play("Door Fixture"));
        door = room.Find("Door");
        ASSERT_NE(door, NoEntity);
    }
    float DoorY() { return room.TransformOf(door)->position.y; }
    bool StepUntil(int frames, const std::function<bool()>& done) { return room.StepUntil(frames, done); }
    bool Settles(float y) {
        return StepUntil(300, [&] { return std::fabs(DoorY() - y) <= DoorSystem::ArriveTolerance && DoorOf(door)->atRest; });
    }

    GameRoom room;
    Entity door = NoEntity;
};

TEST_F(DoorTest, OpensWhileABoxRestsOnItsButtonAndClosesWhenTheBoxLeaves) {
    Enter({-480}, -100, {-480});
    Door& d = *DoorOf(door);
    EXPECT_EQ(d.closedPosition, (Vec3{-100, DoorClosedY, 4}));
    EXPECT_EQ(d.openPosition, (Vec3{-100, DoorOpenY, 4}));
    Entity button = room.Find("Button"), box = room.Find("Box");

    ASSERT_TRUE(StepUntil(120, [&] { return d.pressCount == 1; })) << "the box never reached the button";
    room.driver.Step(10);
    EXPECT_NEAR(room.TransformOf(box)->position.y, Floor + BoxHalf, 0.5f) << "the box rests on the floor";
    EXPECT_TRUE(Playing("DoorMove", door)) << "the door grinds while it moves";
    EXPECT_GT(DoorY(), DoorClosedY);
    ASSERT_TRUE(Settles(DoorOpenY));
    EXPECT_FALSE(Playing("DoorMove", door)) << "and falls silent when it arrives";
    EXPECT_EQ(SpriteOf(button)->frame, DoorSystem::ButtonLastFrame) << "the button shows pressed";
    room.driver.Step(60);
    EXPECT_NEAR(DoorY(), DoorOpenY, 0.1f) << "an open door stays open while the box stays";

    room.Teleport(box, {-700, Floor + BoxHalf});
    ASSERT_TRUE(StepUntil(10, [&] { return d.pressCount == 0; }));
    ASSERT_TRUE(Settles(DoorClosedY));
    EXPECT_EQ(SpriteOf(button)->frame, 0) << "the button comes back up";
}

TEST_F(DoorTest, TwoButtonsAndTwoBodiesCountIntoTheOneDoor) {
    // The second box covers only the right part of its button, to leave room for a character.
    Enter({-600, -300}, 100, {-600, -260});
    Door& d = *DoorOf(door);
    ASSERT_TRUE(StepUntil(120, [&] { return d.pressCount == 2; }));
    ASSERT_TRUE(Settles(DoorOpenY));

    // A character joins the second box on its button: bodies count, not buttons.
    Entity player = room.AddCharacter("Player", {-345, Floor + 100});
    ASSERT_TRUE(StepUntil(60, [&] { return d.pressCount == 3; }));
    const struct {
        Entity leaving;
        int count;
    } steps[] = {{room.Find("Box", 0), 2}, {room.Find("Box", 1), 1}};
    for (const auto& step : steps) {
        // Well right of the door, clear of the buttons and of the player's spawn.
        room.Teleport(step.leaving, {600 + 200.0f * step.count, Floor + BoxHalf});
        ASSERT_TRUE(StepUntil(10, [&] { return d.pressCount == step.count; })) << step.count;
        room.driver.Step(60);
        EXPECT_NEAR(DoorY(), DoorOpenY, 0.1f) << "still held open by " << step.count;
    }
    room.Teleport(player, {900, Floor + 200});
    ASSERT_TRUE(StepUntil(10, [&] { return d.pressCount == 0; }));
    EXPECT_TRUE(Settles(DoorClosedY));
}

// A door closing on a body backs off by the depth it went in and waits: for a
// character while it still stands under it, for a box until the buttons change.
class DoorBlockTest : public DoorTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DoorBlockTest, AClosingDoorBacksOffABodyInItsWayAndWaits) {
    bool character = GetParam();
    Enter({-600}, 0, {-600});
    Door& d = *DoorOf(door);
    Entity box = room.Find("Box");
    ASSERT_TRUE(StepUntil(120, [&] { return d.pressCount == 1; }));
    ASSERT_TRUE(Settles(DoorOpenY));

    // The button is let go while something stands in the doorway.
    float standY = Floor + (character ? 64 : BoxHalf);
    Entity body = character ? room.AddCharacter("Player", {0, standY}) : box;
    room.Teleport(box, {character ? -800.0f : 0.0f, Floor + BoxHalf});
    ASSERT_TRUE(StepUntil(10, [&] { return d.pressCount == 0; }));
    ASSERT_TRUE(StepUntil(240, [&] { return d.blockedClosing; })) << "the door never met the body";
    room.driver.Step(60);
    float bodyTop = standY + (character ? 64 : BoxHalf);
    EXPECT_GT(DoorY() - 64, bodyTop - 20) << "the door stops on the body instead of closing through it";
    EXPECT_NEAR(room.TransformOf(body)->position.y, standY, 1) << "the body is not crushed";
    EXPECT_TRUE(d.blockedClosing);
    EXPECT_EQ(GetEngine().doors->blocker, character ? body : NoEntity);

    room.Teleport(body, {-800, standY});
    room.driver.Step(60);
    if (character) {
        EXPECT_TRUE(Settles(DoorClosedY)) << "once the character is out of the doorway the door shuts";
        return;
    }
    EXPECT_TRUE(d.blockedClosing) << "after a box only the button frees the door";
    EXPECT_GT(DoorY(), DoorClosedY + 10);
    room.Teleport(box, {-600, Floor + BoxHalf});
    ASSERT_TRUE(StepUntil(10, [&] { return d.pressCount == 1; }));
    EXPECT_TRUE(Settles(DoorOpenY));
}

INSTANTIATE_TEST_SUITE_P(ByWhatStandsInTheWay, DoorBlockTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Character" : "Box"; });

// The rules of a deep push, straight into the system (the physics sends id 10 when a
// push is deeper than sqrt(300)).
TEST_F(DoorTest, DeepPushRules) {
    Enter({-600}, 0, {});
    Door& d = *DoorOf(door);
    Entity character = room.AddCharacter("Player", {-800, Floor + 64});
    const struct {
        const char* nameB;
        float timeScale;
        bool closing;
        int32_t lastBlock;
        float moved;      // along y
        bool blockedClosing, blockedOpening;
        int32_t lastBlockAfter;
    } cases[] = {
        {"Player", 1.5f, true, 0, 5, true, false, 1},  // closing: back toward open
        {"Box", 1.5f, false, 0, -5, false, true, 2},   // opening: back toward closed
        {"Box", 1.5f, true, 2, 5, false, false, 2},    // after an opening block a closing one only backs off
        {"Player", 4.0f, true, 0, 0, false, false, 0}, // slow doors are never pushed back
        {"Clone", 1.5f, true, 0, 0, false, false, 0},  // only players and boxes count
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nameB + std::string(" ") + std::to_string(c.timeScale));
        d.TimeScale = c.timeScale;
        d.closing = c.closing;
        d.lastBlock = c.lastBlock;
        d.blockedClosing = d.blockedOpening = false;
        room.TransformOf(door)->position.y = -200;
        GetEngine().doors->blocker = 12345;
        PlayerCollision m;
        m.id = MsgCollisionResolved;
        m.entity = door;
        PlayerCollision::CopyName(m.nameA, "Door");
        PlayerCollision::CopyName(m.nameB, c.nameB);
        m.other = std::strcmp(c.nameB, "Player") == 0 ? character : room.Find("Button");
        m.extra.f = 25; // five units deep
        GetEngine().doors->Receive(m);
        EXPECT_FLOAT_EQ(DoorY(), -200 + c.moved);
        EXPECT_EQ(d.blockedClosing, c.blockedClosing);
        EXPECT_EQ(d.blockedOpening, c.blockedOpening);
        EXPECT_EQ(d.lastBlock, c.lastBlockAfter);
        if (std::strcmp(c.nameB, "Clone") != 0) {
            EXPECT_EQ(GetEngine().doors->blocker, std::strcmp(c.nameB, "Player") == 0 ? character : NoEntity);
        }
    }
}

TEST_F(DoorTest, ALevelStartCapturesTheDoorsWhereTheyStand) {
    Enter({-600}, 0, {});
    Door& d = *DoorOf(door);
    d.pressCount = 3;
    room.TransformOf(door)->position = {40, -250};
    GetEngine().doors->Receive(Message(MsgLevelLoaded));
    EXPECT_EQ(d.closedPosition, (Vec3{40, -250, 4}));
    EXPECT_EQ(d.openPosition, (Vec3{40, -122, 4}));
    EXPECT_EQ(d.pressCount, 3) << "a count lives as long as its door";
}

TEST_F(DoorTest, AGroupWithoutAButtonAndAButtonWithoutADoorAreReportedAndThePlayGoesOn) {
    testing::internal::CaptureStdout();
    room.AddLevel("Lonely", R"({
        "Shut": {"IsGroup": true, "Door": {"Position": [0, -288, 4]}},
        "Idle": {"IsGroup": true, "Button": {"Position": [-480, -336, 4]}},
        "Box": {"Position": [-480, -200, 4]}})");
    ASSERT_TRUE(room.Play("Lonely"));
    std::string out = testing::internal::GetCapturedStdout();
    door = room.Find("Door");
    EXPECT_NE(out.find("Door System: \"Door\" at (0, -288) has no button in its group"), std::string::npos) << out;
    EXPECT_NE(out.find("Door System: \"Button\" at (-480, -336) has no door in its group"), std::string::npos) << out;
    room.driver.Step(120); // the box lands on the button that opens nothing
    EXPECT_NEAR(room.TransformOf(room.Find("Box"))->position.y, Floor + BoxHalf, 0.5f);
    EXPECT_FLOAT_EQ(DoorY(), DoorClosedY);
    EXPECT_EQ(DoorOf(door)->pressCount, 0);
}

} // namespace
