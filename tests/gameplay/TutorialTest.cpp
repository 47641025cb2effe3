// Tutorial hints in a room of the real game: characters walk (are put) into the
// trigger regions, the physics reports it, the hints of the region show.
#include "core/Engine.h"
#include "core/Input.h"
#include "ecs/Message.h"
#include "ecs/MessageSystem.h"
#include "ecs/TransformManager.h"
#include "ecs/World.h"
#include "gameplay/TutorialSystem.h"
#include "render/Sprite.h"
#include "render/Texture.h"
#include "settings/SettingsLoader.h"
#include "support/GameRoom.h"
#include <gtest/gtest.h>

namespace {

// Puts characters into and out of trigger regions of a small two-region level and reads which hint
// sprites are active, which frame they show and how wide they are. Enter has to run first in each
// test: it sets the hints setting, plays the level and looks up the three hint entities, which are
// NoEntity until then. After that a test moves a character or posts a device message, steps the
// room so that the game reacts, and only then looks at the sprites. Stand comes to -288, the
// height at which both triggers lie, so x alone decides which region a character is in.
constexpr float Stand = -352 + 64; // a character on the floor

// Two regions: a grab hint with its caption, and an aim hint listed before its trigger.
constexpr char Hints[] = R"({
    "Grab": {"IsGroup": true,
        "Tutorial Trigger": {"Position": [-600, -288, 4]},
        "TutorialPressE": {"Position": [-650, -150, 4.5], "IsActive": false},
        "HintCaptionPush": {"Position": [-480, -150, 4.5], "IsActive": false}},
    "Aim": {"IsGroup": true,
        "TutorialHint": {"Position": [0, -150, 4.5], "IsActive": false},
        "Tutorial Trigger": {"Position": [0, -288, 4]}}
})";

// Looks the sprite up anew at each call and does not check the result, so the entity must carry a
// sprite.
Sprite* SpriteOf(Entity e) { return static_cast<Sprite*>(GetEngine().world->FindComponent(e, CSprite)); }
bool Shown(Entity e) { return SpriteOf(e)->active; }

class TutorialTest : public ::testing::Test {
protected:
    // The setting is written before the level is played, because with hints off the tutorial
    // system is expected to end up with an empty list. A failed ASSERT leaves only this function,
    // not the test that called it.
    void Enter(bool hintsOn = true) {
        GetEngine().settings->inGameHints = hintsOn;
        room.AddLevel("Hints", Hints);
        ASSERT_TRUE(room.Play("Hints"));
        grab = room.Find("TutorialPressE");
        caption = room.Find("HintCaptionPush");
        aim = room.Find("TutorialHint");
        ASSERT_TRUE(grab && caption && aim);
    }
    TutorialSystem& Tutorials() {
        return *static_cast<TutorialSystem*>(GetEngine().GetFrameSystem(BitTutorialSystem));
    }
    // Announces a device by message alone, without touching real input, then steps once so that
    // the icons can be checked straight after the call.
    void PostDevice(bool gamepad) {
        GetEngine().messageSystem->Post(Message(MsgInputDevice, gamepad ? 1 : 0));
        room.driver.Step();
    }

    GameRoom room;
    Entity grab = NoEntity, caption = NoEntity, aim = NoEntity;
};

TEST_F(TutorialTest, ARegionShowsItsHintsWhileACharacterStandsInIt) {
    Enter();
    // Three sprites start hidden but only two count as hints: the caption is not in the list.
    EXPECT_EQ(Tutorials().hints.size(), 2u);
    EXPECT_FALSE(Shown(grab) || Shown(caption) || Shown(aim));

    Entity player = room.AddCharacter("Player", {-600, Stand});
    room.driver.Step(2);
    EXPECT_TRUE(Shown(grab) && Shown(caption)) << "the hint and its caption show together";
    EXPECT_FALSE(Shown(aim));

    // -300 lies between the regions at -600 and 0 and belongs to neither.
    room.Teleport(player, {-300, Stand});
    room.driver.Step(2);
    EXPECT_FALSE(Shown(grab) || Shown(caption)) << "walking out hides them";

    // The aim hint is listed before its trigger in its group: it shows all the same.
    room.Teleport(player, {0, Stand});
    room.driver.Step(2);
    EXPECT_TRUE(Shown(aim));
}

TEST_F(TutorialTest, WalkingIntoARegionHidesTheHintsOfEveryOtherAndTheCloneLeavesAimHintsAlone) {
    Enter();
    // The clone goes in first and alone, so the grab hint is already up when the player enters the
    // other region.
    Entity clone = room.AddCharacter("Clone", {-600, Stand});
    room.driver.Step(2);
    ASSERT_TRUE(Shown(grab)) << "the clone shows the grab hint";

    Entity player = room.AddCharacter("Player", {0, Stand});
    room.driver.Step(2);
    EXPECT_TRUE(Shown(aim));
    EXPECT_FALSE(Shown(grab)) << "the player's region wins";
    EXPECT_TRUE(Shown(caption)) << "a caption is not a hint: only its own region hides it";

    // Both leave first: with the player gone from the aim region, whatever shows there afterwards
    // can only be due to the clone.
    room.Teleport(player, {-300, Stand});
    room.Teleport(clone, {-300, Stand});
    room.driver.Step(2);
    room.Teleport(clone, {0, Stand});
    room.driver.Step(2);
    EXPECT_FALSE(Shown(aim)) << "the clone cannot aim: the aim hint stays hidden for it";
}

TEST_F(TutorialTest, IconsFollowTheDeviceAndTheAimHintWidensWhileTheTriggerIsHeld) {
    Enter();
    // Frames 6 and 7 are the keyboard icons, in place before a device message has been posted.
    EXPECT_EQ(SpriteOf(grab)->frame, 6);
    EXPECT_EQ(SpriteOf(aim)->frame, 7);
    PostDevice(true);
    EXPECT_EQ(SpriteOf(grab)->frame, 4);
    EXPECT_EQ(SpriteOf(aim)->frame, 0);
    EXPECT_EQ(SpriteOf(caption)->frame, 3) << "captions are not hints";
    PostDevice(false);
    EXPECT_EQ(SpriteOf(grab)->frame, 6);
    EXPECT_EQ(SpriteOf(aim)->frame, 7);

    // The checks above need no pad and have run by now; the skip drops only the part that reads
    // real gamepad input.
    if (!room.driver.AttachGamepad())
        GTEST_SKIP() << "no virtual gamepad";
    Transform& t = *room.TransformOf(aim);
    // The height serves as the measure for the width: the hint is as wide as it is high at rest
    // and 1.8 times that while the trigger is held.
    const float side = t.scale.y;
    room.driver.PadButton(SDL_CONTROLLER_BUTTON_X, true);
    ASSERT_TRUE(room.StepUntil(10, [] { return GetEngine().input->gamepadMode; })) << "touching the pad switches to it";
    room.driver.PadButton(SDL_CONTROLLER_BUTTON_X, false);
    room.driver.Step(); // the switch is told the next frame
    EXPECT_EQ(SpriteOf(aim)->frame, 0);
    room.driver.PadAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    room.driver.Step();
    EXPECT_NE(SpriteOf(aim)->texture->name.find("Gamepad_Left_RightTrigger.png"), std::string::npos);
    EXPECT_FLOAT_EQ(t.scale.x, 1.8f * side);
    room.driver.PadAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);
    room.driver.Step();
    EXPECT_NE(SpriteOf(aim)->texture->name.find("uiTutorialButtons.png"), std::string::npos);
    EXPECT_FLOAT_EQ(t.scale.x, side);
}

TEST_F(TutorialTest, WithHintsSwitchedOffNothingChanges) {
    Enter(false);
    // This is the spot that shows the grab hint in the first test, so a hint staying hidden here
    // is due to the setting.
    room.AddCharacter("Player", {-600, Stand});
    room.driver.Step(2);
    PostDevice(true);
    EXPECT_FALSE(Shown(grab));
    // The same gamepad message turns this frame to 4 when hints are on.
    EXPECT_EQ(SpriteOf(grab)->frame, 6);
    EXPECT_TRUE(Tutorials().hints.empty());
}

} // namespace
