// The player controller end to end: keys and the mouse through the real input,
// physics and animation systems, in a small room with a flat floor.
#include "GameplayRig.h"
#include "content/LevelLoader.h"
#include "core/Engine.h"
#include "ecs/Transform.h"
#include "ecs/World.h"
#include "gameplay/Player.h"
#include "gameplay/PlayerSystem.h"
#include "physics/Collider.h"
#include "physics/RigidBody.h"
#include "platform/spine/Skeleton.h"
#include "render/EmitterBehaviour.h"
#include "render/RenderSystem.h"
#include "render/SpineAnimation.h"
#include "render/Sprite.h"
#include <gtest/gtest.h>
#include <vector>

namespace {

// A box's centre, 48 units above the floor's surface: -352 + 48 = -304.
constexpr float BoxY = RoomPlan::FloorTop + 48;

// One row of the table below. Designated initializers must follow the order of these fields, and
// whatever a row leaves out keeps its default.
struct StateCase {
    const char* name;
    bool gauntlet = true;
    bool box = false;  // a box just in front (right) of the player
    bool grab = false; // E pressed first
    bool aim = false;  // the left button held, the cursor up and to the right
    std::vector<SDL_Keycode> held;
    bool tapJump = false;
    // Counted after the held keys go down. A jump's tap adds one frame before them, so 8 looks at
    // the ninth frame from the press.
    int frames = 10;
    int32_t state;
    const char* animation;
    float timeScale = 1;
    bool facingRight = true;
};

// The jump and fall rows use the same input and differ only in when they look: after 9 frames and
// after 41.
const StateCase StateCases[] = {
    {.name = "idle", .gauntlet = false, .state = Idle, .animation = "character_Idle"},
    {.name = "idle with the gauntlet", .state = Idle, .animation = "character_Idle_Gloved"},
    {.name = "run right", .held = {SDLK_d}, .state = Run, .animation = "character_Run_Gloved", .timeScale = 1.75f},
    {.name = "run left turns", .gauntlet = false, .held = {SDLK_a}, .state = Run, .animation = "character_Run",
     .timeScale = 1.75f, .facingRight = false},
    {.name = "left and right stand", .held = {SDLK_a, SDLK_d}, .state = Idle, .animation = "character_Idle_Gloved"},
    {.name = "jump", .tapJump = true, .frames = 8, .state = Jump, .animation = "character_Jump_Gloved"},
    {.name = "fall after the top", .tapJump = true, .frames = 40, .state = Fall, .animation = "character_Fall_Gloved"},
    {.name = "grab idle", .box = true, .grab = true, .state = GrabIdle, .animation = "character_Idle_PushPull_Gloved"},
    {.name = "push", .box = true, .grab = true, .held = {SDLK_d}, .state = Push, .animation = "character_Push_Gloved",
     .timeScale = 1.25f},
    {.name = "pull keeps the facing", .box = true, .grab = true, .held = {SDLK_a}, .state = Pull,
     .animation = "character_Pull_Gloved", .timeScale = 1.25f},
    {.name = "idle aiming", .aim = true, .state = Idle, .animation = "character_Idle_Aiming"},
    {.name = "backwards run while aiming", .aim = true, .held = {SDLK_a}, .state = RunBackwards,
     .animation = "character_Run_Backwards_Gloved", .timeScale = 2.0f},
};

class StateTable : public ::testing::TestWithParam<StateCase> {};

// The order of the set-up matters: grabbing comes before the held keys so that D pushes the box
// instead of starting a run, and aiming comes before them so that A is a backwards run instead of
// a turn.
TEST_P(StateTable, InputLeadsToTheStateAndItsAnimation) {
    const StateCase& c = GetParam();
    RoomPlan room;
    room.gauntlet = c.gauntlet;
    // With the default spawn the box's centre is at x = -700 + 76 = -624.
    if (c.box)
        room.Place("Box", {room.spawn.x + 76, BoxY});
    GameplayRig rig(room);
    Entity p = rig.player();
    if (c.grab) {
        // Tap already runs the frame with the key down; the extra step runs one with it up before
        // the mode is checked.
        rig.Tap(SDLK_e);
        rig.Step();
        ASSERT_TRUE(rig.players().m_grabMode);
    }
    if (c.aim) {
        // The cursor is to the right of the player, which is why the aiming rows expect it to face
        // right even with A held.
        rig.PointAt(rig.At(p) + Vec2{300, 120});
        rig.Step();
        rig.Mouse(SDL_BUTTON_LEFT, true);
        rig.Step(2);
    }
    // No frame runs between these presses, so A and D count as pressed together in the row where
    // they cancel out.
    for (SDL_Keycode k : c.held)
        rig.Hold(k);
    if (c.tapJump)
        rig.Tap(SDLK_SPACE);
    rig.Step(c.frames);

    EXPECT_EQ(rig.P(p).state, c.state);
    EXPECT_EQ(rig.Animation(p), c.animation);
    EXPECT_FLOAT_EQ(rig.TimeScale(p), c.timeScale);
    EXPECT_EQ(rig.P(p).facingRight, c.facingRight);
    // The skeleton is mirrored exactly when the character faces left.
    auto* skeleton = static_cast<SpineAnimation*>(GetEngine().world->GetComponent(p, CSpineAnimation));
    EXPECT_EQ(skeleton->skeleton->scaleX < 0, !c.facingRight);
    EXPECT_EQ(rig.S(p)->flip, c.facingRight ? FlipNone : FlipRasterizer);
}

INSTANTIATE_TEST_SUITE_P(Player, StateTable, ::testing::ValuesIn(StateCases),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so "run
                             // right" becomes "run_right". Names must still differ after the
                             // replacement.
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST(PlayerMovement, LandingFromAFallDustsAndSoundsOnceThenStands) {
    RoomPlan room;
    room.spawn = {-700, RoomPlan::StandingY + 200}; // 200 units above the floor
    GameplayRig rig(room);
    Entity p = rig.player();
    // The rig's own settling frames are too few to reach the floor from this height, so the fall
    // is still to be seen here.
    ASSERT_TRUE(rig.StepUntil([&] { return rig.P(p).state == Fall; }, 30));
    EXPECT_EQ(rig.Animation(p), "character_Fall_Gloved");
    // Checked in the air first, so that the emission seen later can be put down to the landing.
    EXPECT_FALSE(rig.Emitter(p, 3)->emitting);
    // The wait ends on the first frame that is no longer Fall, which lets the checks below catch
    // Land before the next step turns it into Idle.
    ASSERT_TRUE(rig.StepUntil([&] { return rig.P(p).state != Fall; }, 60));
    // The frame it lands: dust and the landing sound, the fall's pose kept.
    EXPECT_EQ(rig.P(p).state, Land);
    EXPECT_EQ(rig.Animation(p), "character_Fall_Gloved");
    EXPECT_TRUE(rig.Emitter(p, 3)->emitting);
    EXPECT_TRUE(rig.Played("PlayerLand", p));
    EXPECT_FLOAT_EQ(rig.At(p).y, RoomPlan::StandingY);
    rig.Step();
    EXPECT_EQ(rig.P(p).state, Idle);
    EXPECT_EQ(rig.Animation(p), "character_Idle_Gloved");
}

TEST(PlayerMovement, FullSpeedInTheAirAndAStopTheFrameTheKeyIsUp) {
    RoomPlan room;
    GameplayRig rig(room);
    Entity p = rig.player();
    rig.Tap(SDLK_SPACE);
    // The key goes down only once the player has left the floor, so the speed is gained in the
    // air.
    rig.Step(3);
    rig.Hold(SDLK_d);
    rig.Step(2);
    float x = rig.At(p).x;
    rig.Step();
    // One frame at 260 units a second is 260 / 60, about 4.33 units.
    EXPECT_NEAR(rig.At(p).x - x, 260.0f / 60, 0.01f); // no friction in the air
    EXPECT_TRUE(rig.P(p).state == Jump);
    rig.Release(SDLK_d);
    // Two frames pass after the release; from then on x must not change from one frame to the
    // next.
    rig.Step(2);
    x = rig.At(p).x;
    rig.Step();
    EXPECT_FLOAT_EQ(rig.At(p).x, x);
}

TEST(PlayerMovement, HoldingUpJumpsAgainWheneverGroundedButNotInGrabMode) {
    RoomPlan room;
    room.Place("Box", {room.spawn.x + 76, BoxY});
    GameplayRig rig(room);
    Entity p = rig.player();
    rig.Hold(SDLK_w);
    rig.Step(2);
    EXPECT_EQ(rig.P(p).state, Jump);
    // W stays down from the first jump to this landing, so the second jump comes from the held key
    // and not from a new press.
    ASSERT_TRUE(rig.StepUntil([&] { return rig.Body(p).Has(RigidBody::BlockedBottom); }, 120));
    rig.Step(2);
    EXPECT_GT(rig.Body(p).Velocity.y, 0) << "up still held: off again";
    rig.Release(SDLK_w);
    // The player has to be standing again before the grab, or the jump check would start in
    // mid-air.
    ASSERT_TRUE(rig.StepUntil([&] { return rig.P(p).state == Idle; }, 120));

    rig.Tap(SDLK_e);
    rig.Step();
    ASSERT_TRUE(rig.players().m_grabMode);
    rig.Tap(SDLK_SPACE);
    rig.Step(3);
    // The height is unchanged four frames after the press, so the jump key was ignored.
    EXPECT_FLOAT_EQ(rig.At(p).y, RoomPlan::StandingY);
    EXPECT_EQ(rig.P(p).state, GrabIdle);
}

TEST(PlayerMovement, DebugFlightMovesAtFourHundredWithoutGravityAndGivesTheWeightBack) {
    RoomPlan room;
    GameplayRig rig(room);
    Entity p = rig.player();
    // Kept by value, since flight sets the body's weight to zero and the last check needs the
    // original.
    const float weight = rig.Body(p).Weight;
    rig.Tap(SDLK_y);
    rig.Step();
    EXPECT_TRUE(rig.players().m_flying);
    EXPECT_EQ(rig.Body(p).Weight, 0);
    rig.Hold(SDLK_w);
    rig.Hold(SDLK_d);
    rig.Step(2);
    Vec2 before = rig.At(p);
    rig.Step();
    // One frame at 400 units a second is 400 / 60, about 6.67 units. Sideways only the direction
    // is checked.
    EXPECT_NEAR(rig.At(p).y - before.y, 400.0f / 60, 0.01f);
    EXPECT_GT(rig.At(p).x - before.x, 0);
    rig.Release(SDLK_w);
    rig.Release(SDLK_d);
    // Lets the movement stop before the height is noted, so that any later change would be
    // gravity's.
    rig.Step(2);
    before = rig.At(p);
    rig.Step(5);
    EXPECT_EQ(rig.At(p).y, before.y) << "hovering: gravity does not act";
    // The same key switches flight off again.
    rig.Tap(SDLK_y);
    rig.Step();
    EXPECT_FALSE(rig.players().m_flying);
    EXPECT_EQ(rig.Body(p).Weight, weight);
}

TEST(PlayerMovement, FootstepsOfTheRunDustAndSoundAtEachFoot) {
    RoomPlan room;
    GameplayRig rig(room);
    Entity p = rig.player();
    rig.Hold(SDLK_a);
    // Stops on the frame of the first footstep, so the dust's side and the sound are read at that
    // same step.
    ASSERT_TRUE(rig.StepUntil([&] { return rig.Emitter(p, 1)->emitting; }, 60));
    EXPECT_EQ(rig.Emitter(p, 1)->sideValue, 1); // facing left
    EXPECT_TRUE(rig.Played("Footstep", p));
}

} // namespace

namespace {

TEST(PlayerMovement, AfterTheRoomsAreExchangedThePlayerStandsDrawnOnceAtTheNewSpawn) {
    RoomPlan room;
    GameplayRig rig(room);
    Engine& engine = GetEngine();
    LevelLoader& levels = *engine.levelLoader;
    // A copy of the current record with only the spawn changed. RoomPlan::next would not do here,
    // as the room it makes keeps the first room's spawn.
    LevelRecord next = levels.levels[room.name];
    next.spawn = {300, RoomPlan::StandingY, 5};
    levels.levels["Next Room"] = next;
    levels.levels[room.name].nextLevel = "Next Room";
    Entity p = rig.player();
    // The address is kept to show later that the exchange did not replace the record.
    Player* before = &rig.P(p);

    ASSERT_TRUE(levels.StartTransit());
    // The start of the transition is awaited first; otherwise the wait for its end could succeed
    // before it had begun.
    ASSERT_TRUE(rig.StepUntil([&] { return engine.render->transitionActive; }, 2));
    ASSERT_TRUE(rig.StepUntil([&] { return !engine.render->transitionActive; }, 200)); // the camera's pan
    rig.Step(5);
    World& world = *engine.world;
    EXPECT_EQ(world.slots[0].set, 1) << "the rooms were exchanged";
    EXPECT_EQ(&rig.P(p), before) << "one Player record for both rooms";
    EXPECT_EQ(rig.P(p).state, Idle);
    EXPECT_EQ(rig.At(p), (Vec2{300, RoomPlan::StandingY}));
    // The rig's accessors read index 0, the current room; index 1 reaches the same entity's sprite
    // in the other one.
    auto* other = static_cast<Sprite*>(world.GetManager(1, CSprite)->Find(p));
    EXPECT_TRUE(rig.S(p)->active);
    EXPECT_FALSE(other->active) << "drawn once, in the current room";
    auto* skeleton = static_cast<SpineAnimation*>(world.GetComponent(p, CSpineAnimation));
    EXPECT_FLOAT_EQ(skeleton->skeleton->x, 300) << "posed where the current room has the player";
}

} // namespace

namespace {

TEST(PlayerMovement, TheGamepadWalksJumpsAimsAndFires) {
    RoomPlan room;
    GameplayRig rig(room);
    if (!rig.driver.AttachGamepad())
        GTEST_SKIP() << "no virtual gamepad";
    Entity p = rig.player();
    // 32767 is the top of SDL's axis range, the stick fully to the right.
    rig.driver.PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    rig.Step(10);
    EXPECT_EQ(rig.P(p).state, PlayerState::Run);
    // The stick is centred first, so the jump goes straight up and ends in Idle instead of Run.
    rig.driver.PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    rig.driver.PadButton(SDL_CONTROLLER_BUTTON_A, true);
    rig.Step();
    rig.driver.PadButton(SDL_CONTROLLER_BUTTON_A, false);
    rig.Step(5);
    EXPECT_EQ(rig.P(p).state, Jump);
    ASSERT_TRUE(rig.StepUntil([&] { return rig.P(p).state == Idle; }, 120));

    // The pointer sits at the view's centre, up and to the right of the player.
    rig.driver.PadAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    // The left trigger stays held from here on: it aims, and the right trigger fires.
    rig.Step(3);
    EXPECT_TRUE(rig.players().m_aiming);
    rig.driver.PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    rig.Step();
    // The shot is already in flight after a single frame of the trigger, so letting go does not
    // affect the check.
    rig.driver.PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
    EXPECT_TRUE(rig.players().m_projectileInFlight);
    // The clone appears only once the shot has landed, hence the wait of up to 90 frames.
    EXPECT_TRUE(rig.StepUntil([&] { return rig.players().m_cloneActive; }, 90));
}

} // namespace
