// Doors, room transitions, the gauntlet and the endings end to end: replays
// played through the whole game, headless, in the small rooms of
// tests/replay/fixtures (their level list joins the game's), watched frame by
// frame.
#include "content/LevelLoader.h"
#include "core/CameraList.h"
#include "core/Engine.h"
#include "ecs/Message.h"
#include "ecs/MessageSystem.h"
#include "ecs/Transform.h"
#include "ecs/World.h"
#include "gameplay/Door.h"
#include "gameplay/Player.h"
#include "gameplay/PlayerSystem.h"
#include "gameplay/TransitSystem.h"
#include "platform/UserFolder.h"
#include "render/LightingSystem.h"
#include "render/Sprite.h"
#include "scenes/ReplayRun.h"
#include "scenes/SteppedGame.h"
#include "settings/SettingsLoader.h"
#include <gtest/gtest.h>
#include <cmath>
#include <filesystem>
#include <functional>

namespace {

const std::string Fixtures = std::string(VARNHOLD_SOURCE_DIR) + "/tests/replay/fixtures/";

template <typename T>
T* Part(Entity e, int type) {
    World* world = GetEngine().world;
    BaseComponentManager* m = world && e ? world->GetManager(0, type) : nullptr;
    return m ? static_cast<T*>(m->Find(e)) : nullptr;
}

Entity Named(const char* name) { return GetEngine().world->FindEntityByName(name); }
PlayerSystem& Players() { return *GetEngine().player; }

// Plays `file` calling `watch` after every frame (0: before the first); the
// replay's own expectation must be met too.
ReplayOutcome Watch(const std::string& file, const std::function<void(uint64_t)>& watch,
                    const std::string& userFolder = "") {
    Replay replay;
    std::string error;
    EXPECT_TRUE(ReadReplayFile(file, replay, error)) << file << ": " << error;
    ReplayPlayOptions options;
    options.afterFrame = watch;
    options.home = userFolder;
    ReplayOutcome outcome;
    EXPECT_TRUE(PlayReplay(replay, options, outcome, error)) << error;
    for (const std::string& line : outcome.unmet)
        ADD_FAILURE() << file << ": " << line;
    return outcome;
}

// The door of the room and where it stands against its two positions.
struct DoorWatch {
    Entity door = NoEntity;
    Door* Get() {
        door = Named("Door");
        return Part<Door>(door, CDoor);
    }
    float Y() { return Part<Transform>(door, CTransform)->position.y; }
    bool Open() { return Get() && std::fabs(Y() - Get()->openPosition.y) < 0.5f; }
    bool Closed() { return Get() && std::fabs(Y() - Get()->closedPosition.y) < 0.5f; }
};

TEST(TransitReplayTest, ADoorOpensWhileABoxRestsOnItsButtonAndClosesWhenItLeaves) {
    DoorWatch d;
    bool openWithTheBox = false, closedWithout = false;
    Watch(Fixtures + "GateBox.replay", [&](uint64_t frame) {
        if (frame == 0 || !d.Get())
            return;
        openWithTheBox |= d.Open() && d.Get()->pressCount == 1 && Players().m_grabMode;
        closedWithout = openWithTheBox && d.Closed() && d.Get()->pressCount == 0;
    });
    EXPECT_TRUE(openWithTheBox) << "the door never stood open with the box on its button";
    EXPECT_TRUE(closedWithout) << "the door stays open without the box";
}

TEST(TransitReplayTest, ADoorStaysOpenWhileTheCloneStandsOnItsButton) {
    DoorWatch d;
    int heldOpen = 0; // frames the door stood open with the clone alone on its button
    bool closedAfterwards = false;
    Watch(Fixtures + "GateClone.replay", [&](uint64_t frame) {
        if (frame == 0)
            return;
        if (Players().m_cloneActive && d.Open() && d.Get()->pressCount == 1)
            ++heldOpen;
        if (heldOpen > 0 && !Players().m_cloneActive)
            closedAfterwards = d.Closed();
    });
    EXPECT_GT(heldOpen, 30);
    EXPECT_TRUE(closedAfterwards) << "recalled, the clone lets the door close";
}

TEST(TransitReplayTest, AClosingDoorIsPushedBackByThePlayerInItsWayAndClosesOnceHeHasGone) {
    DoorWatch d;
    int blocked = 0, pressing = 0;
    float lastX = 0;
    bool closed = false;
    Watch(Fixtures + "GatePush.replay", [&](uint64_t frame) {
        Entity p = Players().m_player;
        Transform* t = Part<Transform>(p, CTransform);
        if (frame == 0 || !d.Get() || !t)
            return;
        lastX = t->position.x;
        closed = d.Closed();
        if (std::fabs(t->position.x - d.Get()->closedPosition.x) >= 16 + 22)
            return; // not under the door
        // While it waits, the door rests on the player's head (the frame it
        // meets him it may dip in before the push sends it back).
        if (d.Get()->blockedClosing) {
            ++blocked;
            pressing += d.Y() - 64 < t->position.y + 64 - 1;
        }
    });
    EXPECT_GT(blocked, 60) << "the door never waited on the player";
    EXPECT_LE(pressing, 1) << "the door went on pressing into the player";
    EXPECT_GT(lastX, 330.0f) << "the player went on through";
    EXPECT_TRUE(closed) << "and the door shut behind him";
}

TEST(TransitReplayTest, WalkingOutOfARoomPansIntoTheNextAndFadesItsLight) {
    const Vec4 from{0.7f, 0.3f, 0.2f, 1}, to{0.2f, 0.35f, 0.8f, 1}; // the two halls' "Lighting"
    bool walkedOut = false, midway = false, monotonic = true;
    float panX = 0, furthest = 0;
    Vec4 light;
    ReplayOutcome outcome = Watch(Fixtures + "ExitHall.replay", [&](uint64_t frame) {
        Engine& engine = GetEngine();
        if (frame == 0)
            return;
        if (frame == 30) {
            EXPECT_EQ(LightingSystem::EnvironmentColour(), from);
        }
        Sprite* s = Part<Sprite>(Players().m_player, CSprite);
        if (engine.levelLoader->currentLevel == "Exit Hall" && (engine.stateFlags & SequenceActive) && s &&
            s->colour.w < 0.5f && !(engine.systemMask & (1u << BitPlayerSystem)))
            walkedOut = true;
        if (engine.levelLoader->currentLevel == "Next Hall" && engine.cameras->View()->panDuration > 0) {
            float x = engine.cameras->View()->position.x;
            monotonic &= x >= panX;
            panX = x;
            furthest = std::max(furthest, x);
            Vec4 c = LightingSystem::EnvironmentColour();
            midway |= c.x < from.x - 0.1f && c.x > to.x + 0.1f && c.z > from.z + 0.1f && c.z < to.z - 0.1f;
        }
        light = LightingSystem::EnvironmentColour();
    });
    EXPECT_TRUE(walkedOut) << "the player walked out, fading, with the controls held";
    EXPECT_TRUE(monotonic);
    EXPECT_GT(furthest, 1900.0f) << "the view panned one screen across";
    EXPECT_TRUE(midway) << "the light faded from the old room's colour to the new one's";
    EXPECT_EQ(light, to);
    // The run reports the player of the room it ended in: at the new hall's
    // spawn, walked in, not where it left the old one (the other set's copy).
    EXPECT_NEAR(outcome.end.playerPosition.x, -880 + 0.7f * 128, 1.0f);
}

// What the ending asks of the UI, with credits that are over at once.
struct EndingWatch : Listener {
    std::vector<std::string> fades; // "colour seconds"
    int credits = 0;
    Vec4 creditColour;
    int32_t endedWith = -1; // message 29's stage
    void Connect() {
        GetEngine().messageSystem->AddListener(this);
        SequenceUI& ui = GetEngine().transit->ui;
        ui.fade = [this](Vec4 c, float s) {
            fades.push_back(std::to_string(int(c.x)) + std::to_string(int(c.y)) + std::to_string(int(c.z)) + " " +
                            std::to_string(s).substr(0, 3));
        };
        ui.credits = [this](Vec4 c) {
            ++credits;
            creditColour = c;
            GetEngine().messageSystem->Post(Message(MsgUISequenceDone));
        };
    }
    void Receive(const Message& m) override {
        if (m.id == MsgEndingDone)
            endedWith = static_cast<int32_t>(m.entity);
    }
};

// A run through both halls plays the second hall's replay as if the hall had
// been started on its own: the player ends where that replay alone leaves him.
TEST(TransitReplayTest, ARunThroughTwoRoomsPlaysTheSecondRoomsReplayAsOnItsOwn) {
    ReplayOutcome alone = Watch(Fixtures + "NextHall.replay", {});
    ReplayOutcome both = Watch(Fixtures + "Halls.replay", {});
    EXPECT_EQ(both.end.room, "Next Hall");
    EXPECT_TRUE(alone.end.hasPlayer);
    EXPECT_EQ(both.end.playerPosition, alone.end.playerPosition);
    EXPECT_GT(alone.end.playerPosition.x, -600) << "the replay moves the player";
}

TEST(TransitReplayTest, TakingTheGauntletAtItsPedestal) {
    bool before = true, after = false;
    Watch(Fixtures + "PedestalHall.replay", [&](uint64_t frame) {
        if (GetEngine().levelLoader->currentLevel != "Pedestal Hall" || frame == 0)
            return;
        Sprite* gauntlet = Part<Sprite>(Named("Gauntlet"), CSprite);
        if (frame == 100)
            before = !Players().m_hasGauntlet && gauntlet && gauntlet->active;
        if (Players().m_hasGauntlet && gauntlet && !gauntlet->active)
            after = true;
    });
    EXPECT_TRUE(before) << "the gauntlet lies on its pedestal";
    EXPECT_TRUE(after) << "the player carries it off";
}

// The gauntlet given back with no clone out: the plain ending closes the game.
TEST(TransitReplayTest, ThePlainEndingClosesTheGame) {
    EndingWatch ending;
    Watch(Fixtures + "AltarHallClean.replay", [&](uint64_t frame) {
        if (frame == 0)
            ending.Connect();
    });
    EXPECT_EQ(ending.endedWith, 0);
    ASSERT_EQ(ending.fades.size(), 1u);
    EXPECT_EQ(ending.fades[0], "111 0.2") << "to white";
    EXPECT_EQ(ending.credits, 1);
    EXPECT_EQ(ending.creditColour, (Vec4{0, 0, 0, 1}));
}

// The gauntlet given back with the clone out: the stage rises by one, is saved,
// outlasts a restart, and the ending that follows is the corrupted one.
TEST(TransitReplayTest, ReturningTheGauntletWithACloneOutCorruptsForGoodAndLeadsToTheOtherEnding) {
    std::string home = MakeTempFolder("altar");
    EndingWatch ending;
    bool returned = false;
    Watch(
        Fixtures + "AltarHall.replay",
        [&](uint64_t frame) {
            if (frame == 0) {
                ending.Connect();
                EXPECT_EQ(GetEngine().settings->corruption, 0);
                return;
            }
            Sprite* gauntlet = Part<Sprite>(Named("Gauntlet"), CSprite);
            returned |= gauntlet && gauntlet->active && !Players().m_hasGauntlet;
        },
        home);
    EXPECT_TRUE(returned);
    EXPECT_EQ(ending.endedWith, 1);
    ASSERT_GE(ending.fades.size(), 2u);
    EXPECT_EQ(ending.fades.back(), "000 2.0") << "to black";
    EXPECT_EQ(ending.creditColour, (Vec4{1, 1, 1, 1}));

    {
        SteppedGame restarted({.userFolder = home});
        EXPECT_EQ(GetEngine().settings->corruption, 1) << "read back from the user's file at start-up";
        restarted.Step();
    }
    std::error_code removed;
    std::filesystem::remove_all(home, removed);
}

} // namespace
