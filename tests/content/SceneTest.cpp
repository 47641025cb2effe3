// The scenes on the real engine (dummy video, null graphics, fixed 60 Hz clock).
#include "content/LevelLoader.h"
#include "content/ObjectLoader.h"
#include "core/CameraList.h"
#include "core/Engine.h"
#include "core/SceneManager.h"
#include "scenes/SceneGameplay.h"
#include "scenes/SceneLogo.h"
#include "ecs/MessageSystem.h"
#include "ecs/TransformManager.h"
#include "ecs/World.h"
#include "render/RenderSystem.h"
#include "render/Sprite.h"
#include "settings/SettingsLoader.h"
#include "support/EngineDriver.h"
#include <gtest/gtest.h>
#include <set>

namespace {

SceneManager& Scenes() { return *GetEngine().sceneManager; }
LevelLoader& Levels() { return *GetEngine().levelLoader; }

struct SceneChanges : Listener {
    std::vector<std::string> entered;
    void Receive(const Message& m) override {
        if (m.id == MsgSceneChanged)
            entered.push_back(Scenes().current->name);
    }
};

// Keys held down as the scenes see them.
struct Keys {
    std::set<int> down;
    std::set<int> seen; // IsDownOnce latches
    void Install(SceneHooks& hooks) {
        hooks.isDown = [this](int code) { return down.count(code) != 0; };
        hooks.isDownOnce = [this](int code) {
            if (!down.count(code)) {
                seen.erase(code);
                return false;
            }
            return seen.insert(code).second;
        };
    }
};

// Once a room has started, everything simulates again; the player's own bit
// comes back when the entry walk has brought it in and it stands on the floor.
void ExpectTheRoomRunning(SteppedGame& game) {
    Engine& engine = GetEngine();
    const uint32_t playerBit = 1u << BitPlayerSystem;
    EXPECT_EQ(engine.systemMask & MaskGroup::Simulation, MaskGroup::Simulation & ~playerBit) << "the entry walk";
    for (int i = 0; i < 120 && !(engine.systemMask & playerBit); ++i)
        game.Step();
    EXPECT_EQ(engine.systemMask & MaskGroup::Simulation, MaskGroup::Simulation);
}

float Alpha(Entity e) {
    Sprite* s = GetEngine().world->Manager<SpriteManager>(0, CSprite)->Find(e);
    return s ? s->colour.w : -1;
}

TEST(SceneTest, SkippingTheLogoLoadsThePrefabsAndShowsTheMainMenu) {
    EngineDriver driver;
    SceneChanges changes;
    Scenes().observers.AddObserver(&changes);
    auto* logo = static_cast<SceneLogo*>(Scenes().scenes[SceneIndexLogo]);
    Keys keys;
    keys.Install(logo->hooks);
    int texturesFinished = 0;
    logo->hooks.finishTextureLoading = [&] { ++texturesFinished; };

    ASSERT_TRUE(driver.Step(10)); // in the first second: the maker logo is fading in
    EXPECT_EQ(Scenes().current, logo);
    EXPECT_EQ(GetEngine().systemMask & MaskGroup::Menu, 0u);
    EXPECT_NEAR(Alpha(logo->pictures[SceneLogo::Maker]), 0.05f, 1e-4);
    EXPECT_FALSE(GetEngine().objectLoader->Has("Box"));

    keys.down = {KeyCode::Space};
    driver.Step();
    keys.down.clear();
    EXPECT_TRUE(logo->start);
    EXPECT_EQ(Alpha(logo->pictures[SceneLogo::Maker]), 0);
    EXPECT_EQ(Alpha(logo->pictures[SceneLogo::Loading]), 1);
    EXPECT_EQ(texturesFinished, 0);

    driver.Step(); // waits for the textures, reads the prefabs, asks for the menu
    EXPECT_EQ(texturesFinished, 1);
    EXPECT_TRUE(GetEngine().objectLoader->Has("Box"));
    EXPECT_EQ(Scenes().sceneIndex, SceneIndexMain);

    driver.Step();
    EXPECT_EQ(Scenes().current, Scenes().scenes[SceneIndexMain]);
    EXPECT_EQ(Scenes().previous, logo);
    EXPECT_EQ(Levels().currentLevel, "MainMenu");
    EXPECT_FALSE(Levels().currentTiles.empty());
    EXPECT_EQ(changes.entered, (std::vector<std::string>{"SceneMain"})); // none for the logo
    EXPECT_EQ(GetEngine().systemMask & MaskGroup::Menu, 0u); // the menu scene keeps them off
}

TEST(SceneTest, TheSpaceKeySkipsTheLogoThroughTheInputSystem) {
    EngineDriver driver;
    driver.Step(5);
    driver.TapKey(SDLK_SPACE);
    driver.Step(4);
    EXPECT_EQ(Scenes().current, Scenes().scenes[SceneIndexMain]);
    EXPECT_EQ(Levels().currentLevel, "MainMenu");
}

TEST(SceneTest, TheLogoClockAdvancesFiveMillisecondsAFrameAtSixtyFramesASecond) {
    EngineDriver driver;
    auto* logo = static_cast<SceneLogo*>(Scenes().scenes[SceneIndexLogo]);
    driver.Step(100);
    EXPECT_NEAR(logo->clock, 0.5f, 1e-4);
    EXPECT_NEAR(Alpha(logo->pictures[SceneLogo::Maker]), 0.5f, 1e-3);
    EXPECT_EQ(Alpha(logo->pictures[SceneLogo::Background]), 1);
}

// Counts the calls the scene manager makes on the gameplay scene.
struct CountingGameplay : SceneGameplay {
    int enter = 0, load = 0, unload = 0, freed = 0;
    void Enter() override { ++enter, SceneGameplay::Enter(); }
    void Load() override { ++load, SceneGameplay::Load(); }
    void Unload() override { ++unload, SceneGameplay::Unload(); }
    void Free() override { ++freed, SceneGameplay::Free(); }
};

TEST(SceneTest, RequestingGameplayInGameplayRunsOnlyUnloadAndLoad) {
    EngineDriver driver;
    auto* gameplay = new CountingGameplay();
    delete Scenes().scenes[SceneIndexGameplay];
    Scenes().scenes[SceneIndexGameplay] = gameplay;
    driver.Step();
    GetEngine().objectLoader->LoadPrefabs();
    Scenes().RequestScene(SceneIndexGameplay);
    driver.Step(2);
    EXPECT_EQ(Levels().currentLevel, "Level 01");
    EXPECT_TRUE(GetEngine().stateFlags & GameplayActive);
    size_t entities = GetEngine().world->entities.size();
    Scenes().RequestScene(SceneIndexGameplay);
    driver.Step(2);
    EXPECT_EQ(gameplay->enter, 1);
    EXPECT_EQ(gameplay->load, 2);
    EXPECT_EQ(gameplay->unload, 1);
    EXPECT_EQ(gameplay->freed, 0);
    EXPECT_EQ(GetEngine().world->entities.size(), entities); // the old room went away
    ExpectTheRoomRunning(driver); // after id 7
}

struct GameplayFixture {
    EngineDriver driver;
    Keys keys;
    GameplayFixture() {
        driver.Step();
        GetEngine().objectLoader->LoadPrefabs();
        keys.Install(static_cast<SceneGameplay*>(Scenes().scenes[SceneIndexGameplay])->hooks);
        Scenes().RequestScene(SceneIndexGameplay);
        driver.Step(2);
    }
    void Shortcut(int key) {
        keys.down = {KeyCode::LeftShift, key};
        driver.Step();
        keys.down.clear();
    }
};

TEST(SceneTest, ShiftNTransitsToTheNextRoomAndTheExchangeStartsIt) {
    GameplayFixture f;
    Engine& engine = GetEngine();
    World& world = *engine.world;
    ASSERT_EQ(Levels().currentLevel, "Level 01");
    std::vector<Entity> oldRoom = Levels().currentTiles;
    oldRoom.insert(oldRoom.end(), Levels().currentObjects.begin(), Levels().currentObjects.end());

    f.Shortcut(KeyCode::N);
    EXPECT_EQ(Levels().currentLevel, "Level 02");
    EXPECT_TRUE(engine.stateFlags & SequenceActive);
    for (Entity e : Levels().currentTiles)
        EXPECT_EQ(EntitySet(e), 1u);
    f.driver.Step(); // id 6 arrives
    EXPECT_TRUE(GetEngine().render->transitionActive);
    EXPECT_EQ(GetEngine().render->transitionOffset, (Vec2{1920, 0}));
    EXPECT_EQ(engine.systemMask & MaskGroup::Simulation, 0u);
    for (Entity e : oldRoom)
        EXPECT_TRUE(world.GetRecord(e)); // both rooms alive during the pan

    // The camera pans for the room's transit duration (2 s), then clears the
    // sequence flag and posts 13.
    Camera& view = *engine.cameras->View();
    int frames = 0;
    while ((engine.stateFlags & SequenceActive) && frames < 200 && f.driver.Step())
        ++frames;
    EXPECT_NEAR(frames, 120, 2);
    EXPECT_EQ(view.position, (Vec3{1920, 0, 0}));
    EXPECT_TRUE(GetEngine().render->transitionActive);
    f.driver.Step();
    EXPECT_FALSE(GetEngine().render->transitionActive);
    EXPECT_EQ(world.slots[0].set, 1);
    EXPECT_TRUE(Levels().previousTiles.empty());
    for (Entity e : oldRoom)
        EXPECT_FALSE(world.GetRecord(e));
    // Compacted: what stays in the left room's set lives in both rooms (the player and its companions).
    for (const Transform& t : world.Transforms(1)->storage.items)
        EXPECT_EQ(EntitySet(t.entity), BothRoomsSet);
    f.driver.Step(); // id 7 starts the new room
    ExpectTheRoomRunning(f.driver);
}

TEST(SceneTest, ShiftBJumpsToTheRoomAfterLevelTwenty) {
    GameplayFixture f;
    f.Shortcut(KeyCode::B);
    EXPECT_EQ(Levels().currentLevel, "Level 21");
}

TEST(SceneTest, ShiftBWithoutLevelTwentyIsRefusedAndTheRoomStays) {
    GameplayFixture f;
    Levels().levels.erase("Level 20"); // a game whose list lacks it
    auto tiles = Levels().currentTiles;
    f.Shortcut(KeyCode::B);
    EXPECT_EQ(Levels().currentLevel, "Level 01");
    EXPECT_EQ(Levels().currentTiles, tiles);
    EXPECT_FALSE(GetEngine().stateFlags & SequenceActive);
    f.Shortcut(KeyCode::N); // the latch lets a new press through
    EXPECT_EQ(Levels().currentLevel, "Level 02");
}

} // namespace

namespace {

// The way a player reaches the rooms until the menu's buttons are in: Shift+G on
// the main menu, then Shift+N from room to room, with the real keys.
TEST(SceneTest, ShiftGStartsANewGameAndShiftNSkipsRoomAfterRoom) {
    EngineDriver driver;
    Engine& engine = GetEngine();
    driver.Step(2);
    driver.TapKey(SDLK_SPACE);
    ASSERT_TRUE(driver.StepUntil([&] { return Scenes().current == Scenes().scenes[SceneIndexMain]; }));
    auto chord = [&](SDL_Keycode key) {
        driver.PressKey(SDLK_LSHIFT);
        driver.PressKey(key);
        driver.Step();
        driver.ReleaseKey(key);
        driver.ReleaseKey(SDLK_LSHIFT);
        driver.Step();
    };
    chord(SDLK_g);
    ASSERT_TRUE(driver.StepUntil([&] { return Levels().currentLevel == "Level 01"; }));
    EXPECT_EQ(Scenes().current, Scenes().scenes[SceneIndexGameplay]);
    for (const char* next : {"Level 02", "Level 03"}) {
        driver.Step(5);
        chord(SDLK_n);
        EXPECT_EQ(Levels().currentLevel, next);
        // The camera pans across from where the room framed it, then the new room starts.
        driver.Step(60);
        EXPECT_NEAR(engine.cameras->View()->position.x, 600, 40) << "halfway to " << next;
        ASSERT_TRUE(driver.StepUntil([&] { return !(engine.stateFlags & SequenceActive); }));
        driver.Step(1);
        ExpectTheRoomRunning(driver);
    }
}

} // namespace
