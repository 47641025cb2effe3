// The moments the player is not in control, through the real systems: the
// entry walk, the exit walk and the transition it starts, the gauntlet taken
// from and returned to its pedestal (and the corruption stage that a return
// with a clone out raises), the two endings, and the gauntlet's bob.
#include "GameplayRig.h"
#include "content/LevelLoader.h"
#include "core/CameraList.h"
#include "core/Engine.h"
#include "core/SceneManager.h"
#include "ecs/MessageSystem.h"
#include "ecs/Transform.h"
#include "ecs/World.h"
#include "gameplay/CameraSystem.h"
#include "gameplay/Door.h"
#include "gameplay/Player.h"
#include "gameplay/PlayerSystem.h"
#include "gameplay/TransitSystem.h"
#include "platform/UserFolder.h"
#include "physics/RigidBody.h"
#include "render/EmitterBehaviour.h"
#include "render/Graphics.h"
#include "render/LightingSystem.h"
#include "render/Sprite.h"
#include "settings/SettingsLoader.h"
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// BitPlayerSystem is a bit index, so it is shifted into a mask before being compared with the
// engine's systemMask.
constexpr uint32_t PlayerBit = 1u << BitPlayerSystem;

TransitSystem& Transit() { return *GetEngine().transit; }
bool Sequence() { return GetEngine().stateFlags & SequenceActive; }
// Stands for "the player has control" in these tests: the entry walk and the sequences clear this
// bit and give it back when they are done, so waiting for it is how a test finds their end.
bool PlayerRuns() { return GetEngine().systemMask & PlayerBit; }

// What the sequences asked of the UI, in order.
struct UICalls {
    // The hud callback adds to calls alone, while Add fills all three lists. An index into calls
    // is therefore not an index into colours or seconds; Last does the conversion.
    std::vector<std::string> calls;
    std::vector<Vec4> colours;
    std::vector<float> seconds;
    // The callbacks hold this recorder's address, so it must stay alive and in place for as long
    // as the UI may be called.
    void Connect(SequenceUI& ui, bool withCredits) {
        ui.hud = [this](bool on) { calls.push_back(on ? "hud on" : "hud off"); };
        ui.fade = [this](Vec4 c, float s) { Add("fade", c, s); };
        ui.flash = [this](Vec4 c, float s) { Add("flash", c, s); };
        // Without credits the game's own UI is left out too: the ending goes on at once.
        ui.credits = nullptr;
        // Left null, the credits callback tells the ending that there is nothing to wait for; set,
        // it only records the call, and the test itself has to post the message that ends the
        // credits.
        if (withCredits)
            ui.credits = [this](Vec4 c) { Add("credits", c, 0); };
    }
    void Add(const char* what, Vec4 c, float s) {
        calls.push_back(what);
        colours.push_back(c);
        seconds.push_back(s);
    }
    int Count(const std::string& what) const { return static_cast<int>(std::count(calls.begin(), calls.end(), what)); }
    // The colour and seconds of the last call of that kind.
    size_t Last(const std::string& what) const {
        // k counts the entries that have a colour, skipping the hud ones. For "hud off", "fade",
        // "flash", "fade" the last fade is the fourth call but gets index 2, its place in colours
        // and seconds. A kind that was not called also gives 0, so check Count first.
        size_t at = 0, k = 0;
        for (const std::string& c : calls) {
            if (c == "hud on" || c == "hud off")
                continue;
            if (c == what)
                at = k;
            ++k;
        }
        return at;
    }
};

// A run whose saved settings hold the corruption stage `stage`, as a player's would.
DriverOptions AtStage(int32_t stage) {
    // The hook runs after this function has returned, so it captures the stage by value. It starts
    // from the default settings and changes just the corruption, which leaves the rest of the
    // saved file as shipped.
    DriverOptions options = GameplayRig::Headless();
    options.beforeInit = [stage] {
        SettingsLoader settings;
        settings.LoadFrom(settings.m_defaultsPath);
        settings.corruption = stage;
        settings.SaveTo(FindUserFolder() + "Settings.json");
    };
    return options;
}

// The player walks right (holding D) until `done` or `frames` run out, then stops.
bool WalkRightUntil(GameplayRig& rig, const std::function<bool()>& done, int frames) {
    // The key is released whether or not the condition was met, so a failed walk does not leave D
    // held for the steps that follow. The result says which of the two it was.
    rig.Hold(SDLK_d);
    bool reached = rig.StepUntil(done, frames);
    rig.Release(SDLK_d);
    return reached;
}

// ---- the entry walk -----------------------------------------------------------------

struct EntryCase {
    const char* name;
    int32_t corruption;
    bool twitches; // the corruption parameter flickers once the walk is done
};

// The sprite parameter rests at a quarter of the stage: 0, 0.5 and 1 for these three. The flicker
// is expected at the middle value and not at either end.
const EntryCase Entries[] = {{"clean", 0, false}, {"corrupted", 2, true}, {"fully_corrupted", 4, false}};

class EntryWalk : public ::testing::TestWithParam<EntryCase> {};

// Follows the walk frame by frame until the player system is switched back on, then checks where
// the player stands, how opaque he is and whether the parameter strayed from its resting value on
// the way.
TEST_P(EntryWalk, BringsThePlayerInFadingInThenHandsBackControl) {
    const EntryCase& c = GetParam();
    RoomPlan room;
    room.enterAnimation = true;
    GameplayRig rig(room, AtStage(c.corruption));
    Entity p = rig.player();
    // The rig has run the first frames of the walk already.
    EXPECT_FALSE(PlayerRuns());
    EXPECT_GT(rig.At(p).x, room.spawn.x);
    EXPECT_LT(rig.S(p)->colour.w, 1.0f);

    float lastX = rig.At(p).x, lastAlpha = rig.S(p)->colour.w;
    bool flickered = false;
    int frames = 0;
    // The limit of 120 frames, well over the 0.7 s walk, keeps a walk that does not finish from
    // hanging the test; the assertion after the loop then reports it.
    while (!PlayerRuns() && frames++ < 120) {
        rig.Step();
        // Position and opacity may stand still between two frames but must not go back, which
        // would show as a jerk or a blink.
        EXPECT_GE(rig.At(p).x, lastX);
        EXPECT_GE(rig.S(p)->colour.w, lastAlpha);
        lastX = rig.At(p).x, lastAlpha = rig.S(p)->colour.w;
        float expected = c.corruption * 0.25f;
        // One frame away from the resting value is enough to set the flag, and it stays set. The
        // last check of the test still wants the exact resting value once control is back.
        flickered |= std::fabs(rig.S(p)->parameter - expected) > 1e-4f;
    }
    ASSERT_TRUE(PlayerRuns()) << "control comes back once the player stands";
    // 0.7 s at 128 units a second from the spawn.
    EXPECT_NEAR(rig.At(p).x, room.spawn.x + 0.7f * 128, 1.0f);
    EXPECT_EQ(rig.S(p)->colour.w, 1.0f);
    EXPECT_EQ(flickered, c.twitches);
    EXPECT_FLOAT_EQ(rig.S(p)->parameter, c.corruption * 0.25f);
}

INSTANTIATE_TEST_SUITE_P(Transit, EntryWalk, ::testing::ValuesIn(Entries),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TransitTest, APauseDuringTheEntryWalkHoldsItAndKeepsThePlayerOut) {
    RoomPlan room;
    room.enterAnimation = true;
    GameplayRig rig(room);
    Entity p = rig.player();
    ASSERT_FALSE(PlayerRuns());
    ASSERT_TRUE(GetEngine().SetPaused(true, false));
    // The position is compared for exact equality after 60 paused frames, so even a tiny step of
    // the walk would fail.
    const float x = rig.At(p).x;
    rig.Step(60);
    EXPECT_EQ(rig.At(p).x, x) << "nothing moves while paused";
    // Paused, no exit starts either.
    Transit().exitPending = true;
    rig.Step();
    EXPECT_FALSE(Sequence());
    // The flag was raised by hand, with no exit in the room to set it. It has to be cleared before
    // the unpause, or a real exit walk could start on top of the entry walk.
    Transit().exitPending = false;
    ASSERT_TRUE(GetEngine().SetPaused(false, false));
    rig.Hold(SDLK_d); // the unpause gives the player system its bit back: the walk takes it again
    rig.Step(2);
    EXPECT_FALSE(PlayerRuns());
    // Control is kept from the player in two places, the system's bit and m_controlsEnabled. Both
    // are checked because the unpause restores the first by itself.
    EXPECT_FALSE(rig.players().m_controlsEnabled);
    ASSERT_TRUE(rig.StepUntil([] { return PlayerRuns(); }, 90));
    rig.Release(SDLK_d);
    // The interrupted walk still covers 0.7 * 128 = 89.6 units in total, so the paused time was
    // not counted. D is held until control returns, and the tolerance is 5 units instead of the 1
    // of the undisturbed walk.
    EXPECT_NEAR(rig.At(p).x, room.spawn.x + 0.7f * 128, 5.0f);
    EXPECT_TRUE(rig.players().m_controlsEnabled);
}

// ---- the exit walk ------------------------------------------------------------------

TEST(TransitTest, AnExitEnteredInAJumpIsWalkedOnlyAfterLandingAndLeadsToTheNextRoom) {
    RoomPlan room;
    room.next = "Next Room";
    // Above a standing player's head: only a jump reaches it.
    const float exitX = -560;
    room.Place("RoomGoal", {exitX, RoomPlan::StandingY + 138});
    GameplayRig rig(room);
    Entity p = rig.player();
    UICalls ui;
    ui.Connect(Transit().ui, true);

    rig.Hold(SDLK_d);
    // A short run-up, so that the jump carries the player on to the right through the exit instead
    // of straight up below it.
    rig.Step(12);
    rig.Tap(SDLK_SPACE);
    // Touching the exit only marks it as pending. The next check makes sure this happened in
    // mid-air; otherwise the wait for the landing below would prove nothing.
    ASSERT_TRUE(rig.StepUntil([] { return Transit().exitPending; }, 30));
    EXPECT_FALSE(rig.Body(p).Has(RigidBody::BlockedBottom));
    // In the air: the game goes on as before.
    for (int i = 0; i < 60 && !rig.Body(p).Has(RigidBody::BlockedBottom); ++i) {
        EXPECT_FALSE(Sequence());
        EXPECT_TRUE(PlayerRuns());
        rig.Step();
    }
    rig.Release(SDLK_d);
    ASSERT_TRUE(rig.StepUntil([] { return Sequence(); }, 3)) << "the walk starts once the player has landed";
    EXPECT_FALSE(Transit().exitPending);
    // Every system in ExitMask has to be off during the walk, so the masked value must be zero and
    // not merely different from before.
    EXPECT_EQ(GetEngine().systemMask & TransitSystem::ExitMask, 0u);
    EXPECT_EQ(ui.calls.front(), "hud off");
    const float landedX = rig.At(p).x;
    // This has to hold for the next check to mean anything: the player faces left only because the
    // exit is now behind him.
    ASSERT_GT(landedX, exitX) << "the jump carried the player past the exit";
    EXPECT_FALSE(rig.P(p).facingRight) << "the player turns to the exit";

    // Back to the exit, fading out, then the next room is built beside this one.
    float lastAlpha = 1;
    // The condition also does the checking, once a frame: opacity may not rise, with a little
    // slack for rounding. The sprite is looked up anew each time and may be null while rooms are
    // exchanged, which counts as fully faded.
    ASSERT_TRUE(rig.StepUntil(
        [&] {
            EXPECT_LE(rig.S(p) ? rig.S(p)->colour.w : 0.0f, lastAlpha + 1e-6f);
            if (Sprite* s = rig.S(p))
                lastAlpha = s->colour.w;
            return GetEngine().levelLoader->currentLevel == "Next Room";
        },
        240));
    EXPECT_NEAR(rig.At(p).x, exitX, 1.0f);
    EXPECT_TRUE(GetEngine().levelLoader->previousObjects.size() > 0) << "the room left stays while the camera pans";
    // The pan, then the new room starts with the player and the simulation back.
    ASSERT_TRUE(rig.StepUntil([] { return !Sequence() && PlayerRuns(); }, 200));
    // Compared with the whole mask, so a single simulation system left off fails the test.
    EXPECT_EQ(GetEngine().systemMask & MaskGroup::Simulation, MaskGroup::Simulation);
    EXPECT_TRUE(rig.S(p)->active);
    EXPECT_EQ(rig.S(p)->colour.w, 1.0f);
    EXPECT_EQ(rig.At(p).x, room.spawn.x);
}

TEST(TransitTest, AnExitWithoutANextRoomLetsThePlayerStepBackIn) {
    RoomPlan room; // no next room
    room.Place("RoomGoal", {-560, RoomPlan::StandingY});
    GameplayRig rig(room);
    Entity p = rig.player();
    // The exit walk does start without a next room. What differs is its end: the same level stays
    // loaded and the sequence finishes by itself.
    ASSERT_TRUE(WalkRightUntil(rig, [] { return Sequence(); }, 60));
    ASSERT_TRUE(rig.StepUntil([] { return !Sequence(); }, 180));
    EXPECT_EQ(GetEngine().levelLoader->currentLevel, room.name);
    EXPECT_EQ(GetEngine().systemMask & TransitSystem::ExitMask, TransitSystem::ExitMask);
    // The walk fades the player out, so staying in the room means he must be made visible again,
    // not just given back his controls.
    EXPECT_TRUE(rig.S(p)->active);
    EXPECT_EQ(rig.S(p)->colour.w, 1.0f);
}

// ---- the gauntlet -------------------------------------------------------------------

constexpr float PedestalX = -500;

// A pedestal with the gauntlet over it, its "Press E" and a door, all one group.
RoomPlan PedestalRoom(bool carrying) {
    RoomPlan room;
    room.gauntlet = carrying;
    room.Place("Pedestal", {PedestalX, RoomPlan::StandingY}, 4, 1)
        .Place("Gauntlet", {PedestalX, RoomPlan::StandingY + 100}, 4.6f, 1, !carrying)
        .Place("TutorialPressE", {PedestalX, RoomPlan::StandingY + 200}, 4.5f, 1, false)
        .Place("Door", {400, RoomPlan::FloorTop + 64}, 4, 1);
    return room;
}

// These four lookups go by the order of the Place calls in PedestalRoom. Placing something before
// or between them shifts the indices.
Entity PedestalOf(const GameplayRig& rig) { return rig.Object(0); }
Entity GauntletOf(const GameplayRig& rig) { return rig.Object(1); }
Entity HintOf(const GameplayRig& rig) { return rig.Object(2); }
Entity DoorOf(const GameplayRig& rig) { return rig.Object(3); }

// Keeps just the three messages that close a sequence, in the order received; ids[i] and
// entities[i] come from the same message. The message system is given its address, so it must not
// move once added.
struct Posted : Listener {
    std::vector<int32_t> ids;
    std::vector<uint32_t> entities;
    void Receive(const Message& m) override {
        if (m.id == MsgGauntletTaken || m.id == MsgGauntletReturned || m.id == MsgEndingDone) {
            ids.push_back(m.id);
            entities.push_back(m.entity);
        }
    }
};

TEST(TransitTest, TheGrabKeyInTheAirAtThePedestalDoesNothingOnTheGroundItTakesTheGauntlet) {
    GameplayRig rig(PedestalRoom(false));
    Entity p = rig.player();
    Posted posted;
    GetEngine().messageSystem->AddListener(&posted);
    UICalls ui;
    ui.Connect(Transit().ui, true);
    ASSERT_FALSE(rig.players().m_hasGauntlet);
    // pedestalState is 1 for a player at the pedestal without the gauntlet and 2 for one who
    // carries it, as in the return test below. It falls back to 0 when the sequence begins.
    ASSERT_TRUE(WalkRightUntil(rig, [] { return Transit().pedestalState == 1; }, 60));
    rig.Step(2);
    EXPECT_TRUE(rig.S(HintOf(rig))->active) << "the hint shows at the pedestal";

    rig.Tap(SDLK_SPACE);
    rig.Step(3);
    ASSERT_FALSE(rig.Body(p).Has(RigidBody::BlockedBottom));
    rig.Tap(SDLK_e);
    rig.Step();
    EXPECT_FALSE(Sequence()) << "nothing happens in the air";
    // The refused key press must leave the state at 1, or the second press on the ground would
    // find nothing to take.
    EXPECT_EQ(Transit().pedestalState, 1);
    ASSERT_TRUE(rig.StepUntil([&] { return rig.Body(p).Has(RigidBody::BlockedBottom); }, 60));
    rig.Step(5);

    rig.Tap(SDLK_e);
    // Checked straight after the tap with no further step, so the sequence has to start within the
    // tap's own frames.
    EXPECT_TRUE(Sequence());
    EXPECT_FALSE(PlayerRuns());
    EXPECT_FALSE(rig.players().m_controlsEnabled);
    EXPECT_EQ(Transit().pedestalState, 0);
    rig.Step(60);
    // Looked at 60 frames in, while the sequence is still running. Mode 2 is the close-up; the
    // mode is back at 0 when the sequence is over.
    EXPECT_EQ(GetEngine().camera->currentMode, 2) << "the camera closes in";
    EXPECT_GT(GetEngine().cameras->View()->zoom, 1.2f);
    EXPECT_FALSE(rig.S(HintOf(rig))->active) << "the pedestal was switched off: the player left it";
    ASSERT_TRUE(rig.StepUntil([] { return !Sequence(); }, 600));

    EXPECT_TRUE(rig.players().m_hasGauntlet);
    EXPECT_TRUE(rig.Emitter(p, 16)->emitting) << "the gauntlet's glow on the hand";
    EXPECT_FALSE(rig.S(GauntletOf(rig))->active);
    EXPECT_FALSE(rig.Emitter(PedestalOf(rig), 17)->emitting);
    EXPECT_TRUE(PlayerRuns());
    EXPECT_TRUE(rig.players().m_controlsEnabled);
    EXPECT_EQ(GetEngine().camera->currentMode, 0);
    // One more frame lets the message posted at the end reach the listener. The whole list is
    // compared, so a message sent twice would fail as well.
    rig.Step();
    ASSERT_EQ(posted.ids, std::vector<int32_t>{MsgGauntletTaken});
    EXPECT_EQ(posted.entities[0], 0u);
    EXPECT_EQ(ui.Count("flash"), 1);
    EXPECT_EQ(ui.calls.back(), "hud on");
    // The pedestal is spent: pressing the key there again starts nothing.
    rig.Tap(SDLK_e);
    rig.Step(2);
    EXPECT_FALSE(Sequence());
}

struct ReturnCase {
    const char* name;
    bool cloneOut;
    int32_t before, after; // the corruption stage
};

// A clone left out adds one stage, up to 4: 0 becomes 1 and 3 becomes 4, but 4 stays 4. Without a
// clone the stage does not change.
const ReturnCase Returns[] = {
    {"no_clone", false, 0, 0},
    {"clone_out", true, 0, 1},
    {"clone_out_again", true, 3, 4},
    {"clone_out_at_the_top", true, 4, 4},
};

class GauntletReturn : public ::testing::TestWithParam<ReturnCase> {};

// Starts with the gauntlet on the hand and a saved stage, optionally fires a clone, and returns
// the gauntlet. The stage is then checked in the transit system, the settings, the saved file and
// the player's sprite, which all have to agree.
TEST_P(GauntletReturn, PutsItBackAndACloneLeftOutRaisesTheCorruptionForGood) {
    const ReturnCase& c = GetParam();
    GameplayRig rig(PedestalRoom(true), AtStage(c.before));
    Entity p = rig.player();
    Posted posted;
    GetEngine().messageSystem->AddListener(&posted);
    ASSERT_TRUE(rig.players().m_hasGauntlet);
    ASSERT_FALSE(rig.Emitter(PedestalOf(rig), 17)->emitting) << "the gauntlet was taken already";
    ASSERT_FALSE(rig.S(GauntletOf(rig))->active);

    if (c.cloneOut) {
        // Aimed to the left, away from the pedestal, so that the clone is out of the way of the
        // walk to the right.
        rig.AimAndFire({-900, RoomPlan::StandingY});
        ASSERT_TRUE(rig.StepUntil([&] { return rig.players().m_cloneActive; }, 60));
    }
    // Right up to the pedestal: the player first backs off a step.
    ASSERT_TRUE(WalkRightUntil(rig, [&] { return rig.At(p).x > PedestalX - 20; }, 120));
    ASSERT_EQ(Transit().pedestalState, 2);
    rig.Step(3);
    rig.Tap(SDLK_e);
    ASSERT_TRUE(Sequence());
    rig.Step(40);
    // He stopped within about 20 units of the pedestal, so a distance of 65 can only come from the
    // step back. Two units are allowed for where that step ends.
    EXPECT_GE(std::fabs(rig.At(p).x - PedestalX), 65.0f - 2.0f);
    ASSERT_TRUE(rig.StepUntil([] { return !Sequence(); }, 600));
    rig.Step();

    EXPECT_FALSE(rig.players().m_hasGauntlet);
    EXPECT_FALSE(rig.players().m_cloneActive) << "the clone went with the gauntlet";
    EXPECT_TRUE(rig.S(GauntletOf(rig))->active);
    EXPECT_TRUE(rig.Emitter(PedestalOf(rig), 17)->emitting);
    ASSERT_EQ(posted.ids, std::vector<int32_t>{MsgGauntletReturned});
    EXPECT_EQ(Transit().corruption, c.after);
    EXPECT_EQ(GetEngine().settings->corruption, c.after);
    auto* door = static_cast<Door*>(GetEngine().world->GetManager(0, CDoor)->Find(DoorOf(rig)));
    ASSERT_TRUE(door);
    EXPECT_EQ(door->pressCount, c.cloneOut ? 1 : 0) << "a clone left out opens the pedestal's door";
    if (c.cloneOut) {
        EXPECT_FLOAT_EQ(door->TimeScale, 90);
        // Saved at once: the stage is in the user's file before any room is left.
        SettingsLoader saved;
        // A second loader reads the file from disk, so a stage changed only in the running game's
        // settings would not pass.
        ASSERT_TRUE(saved.LoadFrom(GetEngine().settings->GetUserFolder() + "Settings.json"));
        EXPECT_EQ(saved.corruption, c.after);
    }
    // The player's look follows the new stage at once: stage 1 gives 0.25 and stage 4 gives 1.
    EXPECT_FLOAT_EQ(rig.S(p)->parameter, c.after * 0.25f);
}

INSTANTIATE_TEST_SUITE_P(Transit, GauntletReturn, ::testing::ValuesIn(Returns),
                         [](const auto& info) { return std::string(info.param.name); });

// In the wide room the view follows the player: after the close-up of the
// return it glides back to him, not to the room's middle, and follows on.
TEST(TransitTest, AfterTheReturnInTheWideRoomTheViewFollowsThePlayerAgain) {
    RoomPlan room(120); // 3840 units
    // The camera goes by the room's name: under this one it ends in mode 1, following the player,
    // where the ordinary pedestal room ends in mode 0.
    room.name = CameraSystem::WideLevel;
    room.gauntlet = true;
    const float pedestalX = -600;
    room.spawn = {pedestalX - 300, RoomPlan::StandingY};
    room.Place("Pedestal", {pedestalX, RoomPlan::StandingY}, 4, 1)
        .Place("Gauntlet", {pedestalX, RoomPlan::StandingY + 100}, 4.6f, 1, false);
    GameplayRig rig(room);
    Entity p = rig.player();
    ASSERT_TRUE(WalkRightUntil(rig, [&] { return rig.At(p).x > pedestalX - 20; }, 240));
    rig.Step(3);
    rig.Tap(SDLK_e);
    ASSERT_TRUE(Sequence());
    ASSERT_TRUE(rig.StepUntil([] { return !Sequence(); }, 600));
    rig.Step(90); // the glide back
    // A reference, so the later reads of view.position see the camera as it is then; before is a
    // copy taken ahead of the second walk.
    Camera& view = *GetEngine().cameras->View();
    EXPECT_EQ(GetEngine().camera->currentMode, 1);
    EXPECT_FLOAT_EQ(view.zoom, 1);
    EXPECT_NEAR(view.position.x, rig.At(p).x, 960 * 0.2f + 1) << "the player is within the dead zone";
    float before = view.position.x;
    ASSERT_TRUE(WalkRightUntil(rig, [&] { return rig.At(p).x > pedestalX + 500; }, 300));
    // The walk is at least 500 units long and the dead zone reaches 960 * 0.2 = 192 to either
    // side, so the view has to move by at least 500 - 2 * 192 = 116.
    EXPECT_GT(view.position.x, before + 100) << "and followed on";
}

TEST(TransitTest, ASceneStartedDuringASequenceDropsItAndGivesControlBack) {
    GameplayRig rig(PedestalRoom(false));
    ASSERT_TRUE(WalkRightUntil(rig, [] { return Transit().pedestalState == 1; }, 60));
    rig.Step(3);
    rig.Tap(SDLK_e);
    ASSERT_TRUE(Sequence());
    GetEngine().sceneManager->RequestScene(SceneIndexGameplay); // the room again, as the overlay's jump does
    // The request is carried out in the frames that follow, not in the call, so the checks wait a
    // few steps.
    rig.Step(3);
    EXPECT_FALSE(Sequence());
    EXPECT_TRUE(rig.players().m_controlsEnabled);
    // The sequence's coroutine has to be gone, not just its flag: one left over would go on
    // working on objects of the room that was replaced.
    EXPECT_EQ(Transit().CoroutineCount(), 0u);
}

// ---- the bob ------------------------------------------------------------------------

TEST(TransitTest, TheBobSwingsAboutFourPointSevenOneUnitsEachWayAndWrapsSeamlessly) {
    const float root2 = std::sqrt(2.0f);
    // The largest offsets lie at plus and minus the square root of 2 on the bob's clock. At both
    // ends of the clock the offset is near 0, so going from one end to the other does not show.
    EXPECT_NEAR(TransitSystem::BobOffset(root2), 4.714f, 1e-3f);
    EXPECT_NEAR(TransitSystem::BobOffset(-root2), -4.714f, 1e-3f);
    EXPECT_NEAR(TransitSystem::BobOffset(TransitSystem::BobTurn), 0, 0.01f);
    EXPECT_NEAR(TransitSystem::BobOffset(-TransitSystem::BobTurn), 0, 0.01f);

    GameplayRig rig(PedestalRoom(false));
    Entity g = GauntletOf(rig);
    const float rest = Transit().gauntletRest.y;
    EXPECT_FLOAT_EQ(rest, RoomPlan::StandingY + 100);
    // low and high start beyond any real offset, so the first frame sets them both. last starts at
    // the height before the first step, so that step is measured too.
    float low = 1e9f, high = -1e9f, step = 0, last = rig.At(g).y;
    for (int i = 0; i < 400; ++i) { // past two turns of the clock
        rig.Step();
        float y = rig.At(g).y;
        low = std::min(low, y - rest), high = std::max(high, y - rest);
        step = std::max(step, std::fabs(y - last));
        last = y;
    }
    EXPECT_NEAR(high, 4.714f, 0.01f);
    EXPECT_NEAR(low, -4.714f, 0.01f);
    // The largest move between two frames stays small against the swing of 4.714, also in the
    // frame where the clock wraps.
    EXPECT_LT(step, 0.2f) << "no jump where the clock turns";
    EXPECT_EQ(rig.At(g).x, PedestalX);
}

// ---- the endings --------------------------------------------------------------------

struct EndingCase {
    const char* name;
    int32_t corruption;
    bool credits;  // the UI rolls credits (else the ending goes on to the menu at once)
    Vec4 lastFade; // the UI's last fade
    float fadeSeconds;
    int32_t postMode; // the composition at the end
};

// The plain ending leaves through a quick white fade with no credits; the corrupted one fades
// slowly to black and rolls them. So the two rows cover both ways back to the menu.
const EndingCase Endings[] = {
    {"plain", 0, false, {1, 1, 1, 1}, 0.2f, PostLightMerge},
    {"corrupted", 2, true, {0, 0, 0, 1}, 2.0f, PostBlur},
};

class Ending : public ::testing::TestWithParam<EndingCase> {};

// Walks into the ending and follows it until its message arrives, noting what can only be seen
// while the room exists. It then checks the fade, the picture and the menu's song, ends the
// credits if there are some, and waits for the menu.
TEST_P(Ending, WalksOffChoosesItsFadeAndReturnsToTheMainMenu) {
    const EndingCase& c = GetParam();
    RoomPlan room;
    room.Place("Ending", {-560, RoomPlan::StandingY});
    room.Place("QuestionMark", {0, 0}, 4.5f, 0, false);
    room.Place("QuestionMarkSmall", {0, 0}, 4.5f, 0, false);
    GameplayRig rig(room, AtStage(c.corruption));
    Entity p = rig.player();
    Posted posted;
    GetEngine().messageSystem->AddListener(&posted);
    UICalls ui;
    ui.Connect(Transit().ui, c.credits);
    // A copy, because the ending moves the camera and the final height is measured from here.
    const Vec3 view = GetEngine().cameras->View()->position;

    ASSERT_TRUE(WalkRightUntil(rig, [] { return Transit().endingPending; }, 60));
    EXPECT_FALSE(PlayerRuns());
    const float startX = rig.At(p).x;
    bool questionShown = false;
    // Followed frame by frame: without credits the menu replaces the room at once.
    float lastX = startX, viewY = view.y;
    ASSERT_TRUE(rig.StepUntil(
        [&] {
            // Object 1 is the large question mark, by the order of placing. It may show only for a
            // while, so the flag remembers it; the null check covers the room being gone already.
            if (Sprite* s = rig.S(rig.Object(1)))
                questionShown |= s->active && s->colour.w > 0.9f;
            // Position and view are noted only while the gameplay scene is current, so the last
            // values from the room survive the change to the menu.
            if (GetEngine().GetCurrentSceneIndex() == SceneIndexGameplay) {
                lastX = rig.At(p).x;
                viewY = GetEngine().cameras->View()->position.y;
            }
            return !posted.ids.empty();
        },
        1500));
    EXPECT_EQ(posted.ids[0], MsgEndingDone);
    // The message carries the corruption stage in its entity field, which tells a listener which
    // ending was reached.
    EXPECT_EQ(posted.entities[0], static_cast<uint32_t>(c.corruption));
    EXPECT_EQ(Sequence(), c.credits) << "held while the credits roll";
    EXPECT_EQ(questionShown, c.corruption != 0);
    // 0.85 * 260 * 2.9 is about 641 units, so the player has to keep walking for most of the
    // ending and not stop where it began.
    EXPECT_GT(lastX, startX + 0.85f * 260 * 2.9f) << "the player walked off to the right";
    EXPECT_NEAR(viewY, view.y - 1100, 1.0f);
    ASSERT_GE(ui.Count("fade"), 1);
    size_t last = ui.Last("fade");
    EXPECT_EQ(ui.colours[last], c.lastFade);
    EXPECT_FLOAT_EQ(ui.seconds[last], c.fadeSeconds);
    EXPECT_EQ(GetEngine().lighting->postMode, c.postMode);
    const std::string& menuSong = GetEngine().levelLoader->levels["MainMenu"].song;
    // The song is changed in the menu's level data before the menu loads, and only for a corrupted
    // run.
    EXPECT_EQ(menuSong == "NightJungle", c.corruption != 0);

    if (c.credits) {
        ASSERT_EQ(ui.Count("credits"), 1);
        EXPECT_EQ(ui.colours[ui.Last("credits")], (Vec4{1, 1, 1, 1})) << "white letters on the dark";
        rig.Step(30);
        // Half of the proof that the credits hold the ending: 30 frames pass and the room is still
        // there. The message posted next is what lets it go on.
        EXPECT_EQ(GetEngine().GetCurrentSceneIndex(), SceneIndexGameplay) << "the credits are still rolling";
        GetEngine().messageSystem->Post(Message(MsgUISequenceDone)); // they end
    }
    ASSERT_TRUE(rig.StepUntil([] { return GetEngine().levelLoader->currentLevel == "MainMenu"; }, 10));
    EXPECT_EQ(GetEngine().GetCurrentSceneIndex(), SceneIndexMain);
    EXPECT_FALSE(Sequence());
    // Both the sequence flag and the pending ending must be cleared, or the next game started from
    // the menu would begin inside an ending.
    EXPECT_FALSE(Transit().endingPending);
}

INSTANTIATE_TEST_SUITE_P(Transit, Ending, ::testing::ValuesIn(Endings),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
