// The scenes as the player meets them: skipping the logo, the menu character's
// twitch and its jump into a new game, and the level editor's shortcut.
#include "support/MenuDriver.h"
#include "content/LevelLoader.h"
#include "core/CameraList.h"
#include "core/Input.h"
#include "ecs/MessageSystem.h"
#include "ecs/TransformManager.h"
#include "ecs/World.h"
#include "gameplay/Player.h"
#include "render/Sprite.h"
#include "scenes/SceneEditor.h"
#include "scenes/SceneLogo.h"
#include "scenes/SceneMain.h"
#include "settings/SettingsLoader.h"
#include <gtest/gtest.h>

namespace {

// The static_cast does not check the type, so each slot must hold the scene its index names. The
// scene is looked up on every call because each test builds its own engine.
SceneLogo& Logo() { return *static_cast<SceneLogo*>(Scenes().scenes[SceneIndexLogo]); }
SceneMain& Menu() { return *static_cast<SceneMain*>(Scenes().scenes[SceneIndexMain]); }

// The press and the release both fall between two frames, so the key is already up when the next
// frame runs. The skip must come from the press itself, not from the key being held.
TEST(LogoSkipTest, ATapOfSpaceShorterThanAFrameSkips) {
    EngineDriver driver;
    driver.Step(5);
    driver.PressKey(SDLK_SPACE);
    driver.ReleaseKey(SDLK_SPACE); // both before the next frame
    driver.Step();
    EXPECT_TRUE(Logo().start);
    driver.Step(3);
    EXPECT_EQ(Scenes().current, Scenes().scenes[SceneIndexMain]);
}

struct PadCase {
    SDL_GameControllerButton button;
    bool skips;
};
class LogoPadTest : public ::testing::TestWithParam<PadCase> {};

// The button is held for two frames and start is read a frame after it is let go, so the flag has
// to last. For B and X, start must still be false after 5 + 2 + 1 = 8 frames, which also shows
// that the logo does not set it on its own that early.
TEST_P(LogoPadTest, StartOrASkipsAndNoOtherButton) {
    EngineDriver driver;
    ASSERT_TRUE(driver.AttachGamepad());
    driver.Step(5);
    driver.PadButton(GetParam().button, true);
    driver.Step(2);
    driver.PadButton(GetParam().button, false);
    driver.Step();
    EXPECT_EQ(Logo().start, GetParam().skips);
}

INSTANTIATE_TEST_SUITE_P(Buttons, LogoPadTest,
                         ::testing::Values(PadCase{SDL_CONTROLLER_BUTTON_START, true}, PadCase{SDL_CONTROLLER_BUTTON_A, true},
                                           PadCase{SDL_CONTROLLER_BUTTON_B, false},
                                           PadCase{SDL_CONTROLLER_BUTTON_X, false}));

// A menu character standing in for the one the player system places.
struct MenuCharacter {
    Entity entity = NoEntity;
    std::vector<std::string> sounds;
    // Both hooks capture this, so the object must stay where it is for as long as the menu may
    // call them. Install has to run before the menu sets up its character, which is why the tests
    // call it before leaving the logo.
    void Install(SceneMain& menu) {
        menu.hooks.setUpPlayer = [this] {
            World& world = *GetEngine().world;
            entity = world.CreateEntity("Player", 0);
            Transform t;
            t.position = {100, -180};
            world.AddComponent(entity, t);
            world.AddComponent(entity, Sprite());
            world.AddComponent(entity, Player());
        };
        menu.hooks.playSound = [this](const std::string& s) { sounds.push_back(s); };
    }
    // Gives -1 when the entity has no sprite, a value no corruption stage produces, so a missing
    // character cannot pass for one at rest.
    float Parameter() const {
        Sprite* s = GetEngine().world->Manager<SpriteManager>(0, CSprite)->Find(entity);
        return s ? s->parameter : -1;
    }
    int Count(const std::string& sound) const { return static_cast<int>(std::count(sounds.begin(), sounds.end(), sound)); }
};

// The parameter is the Corruption value written to the settings. The plain TESTs below share only
// the suite's name and get no parameter.
class MenuSceneTest : public ::testing::TestWithParam<int> {};

TEST_P(MenuSceneTest, TheCharacterTwitchesOnlyAtCorruptionOneToThree) {
    int corruption = GetParam();
    std::string folder = MakeTempFolder("twitch");
    // The file has to be there before the driver starts the engine on this folder.
    WriteUserSettings(folder, {{"Corruption", std::to_string(corruption).c_str()}});
    EngineDriver driver({.userFolder = folder});
    MenuCharacter character;
    character.Install(Menu());
    MenuDriver menu(driver, Device::Mouse);
    menu.SkipLogoToMainMenu();
    ASSERT_EQ(Menu().character, character.entity);
    EXPECT_EQ(Menu().twitchLevel, corruption);
    // At 60 frames a second this is seven seconds, one more than the longest gap.
    driver.Step(7 * 60); // a twitch comes at least every six seconds
    bool twitches = corruption >= 1 && corruption <= 3;
    EXPECT_EQ(character.Count("ShortTwitch") > 0, twitches);
    if (twitches) {
        // Between twitches the character shows its corruption stage.
        driver.StepUntil([&] { return Menu().CoroutineCount() == 0; }, 5);
        // Read only once no coroutine runs, as a twitch in progress may show another value. Stage
        // 1 rests at 0.25 and stage 3 at 0.75.
        EXPECT_FLOAT_EQ(character.Parameter(), corruption * 0.25f);
    }
}

// 1 and 3 are the ends of the twitching range, 0 and 4 the values just outside it.
INSTANTIATE_TEST_SUITE_P(Stages, MenuSceneTest, ::testing::Values(0, 1, 3, 4));

TEST(MenuSceneTest, TheEndingSetsTheTwitchLevel) {
    EngineDriver driver;
    MenuDriver menu(driver, Device::Mouse);
    menu.SkipLogoToMainMenu();
    GetEngine().messageSystem->Post(Message(MsgEndingDone, 2));
    // The message is posted, not handled on the spot, so frames must pass before the level is
    // read.
    driver.Step(2);
    EXPECT_EQ(Menu().twitchLevel, 2);
}

TEST(MenuSceneTest, ANewGameJumpsTheCharacterOffTheScreenIntoTheFirstRoom) {
    EngineDriver driver;
    MenuCharacter character;
    character.Install(Menu());
    MenuDriver menu(driver, Device::Mouse);
    menu.SkipLogoToMainMenu();
    float x0 = GetEngine().world->Transforms(0)->Find(character.entity)->position.x;
    menu.Press(UISystem::PanelMainMenu, "StartGame");
    EXPECT_TRUE(Menu().newGame);
    // The jump has to start between frame 51 and frame 70 after the button press, roughly 0.8 to
    // 1.2 seconds in.
    driver.Step(50); // the first second: waiting
    EXPECT_EQ(character.Count("PlayerJump"), 0);
    driver.Step(20);
    EXPECT_EQ(character.Count("PlayerJump"), 1);
    driver.Step(30);
    Transform* t = GetEngine().world->Transforms(0)->Find(character.entity);
    ASSERT_TRUE(t);
    EXPECT_GT(t->position.x, x0);
    ASSERT_TRUE(menu.WaitForScene(SceneIndexGameplay));
    EXPECT_EQ(GetEngine().levelLoader->currentLevel, "Level 01");
    EXPECT_FALSE(UI().newGameRequested); // the new scene's UI starts afresh
}

TEST(EditorSceneTest, ShiftEOpensTheRoomInTheEditorAndPlaysItAgain) {
    EngineDriver driver;
    MenuDriver menu(driver, Device::Mouse);
    menu.SkipLogoToMainMenu();
    Engine& engine = GetEngine();
    // A new game opens Level 01, so starting in Level 02 shows that the editor keeps the room
    // instead of falling back to the first.
    GetEngine().levelLoader->startLevel = "Level 02";
    Scenes().RequestScene(SceneIndexGameplay);
    ASSERT_TRUE(menu.WaitForScene(SceneIndexGameplay));
    uint32_t mask = engine.systemMask;

    driver.PressKey(SDLK_LSHIFT);
    driver.TapKey(SDLK_e);
    driver.ReleaseKey(SDLK_LSHIFT);
    driver.Step(3);
    ASSERT_EQ(Scenes().current, Scenes().scenes[SceneIndexEditor]);
    EXPECT_TRUE(engine.stateFlags & EditorActive);
    EXPECT_FALSE(engine.stateFlags & GameplayActive);
    EXPECT_EQ(engine.levelLoader->currentLevel, "Level 02");
    // The XOR flips each bit of the group and the AND drops the bits outside it. With a group of
    // 0110 and 0010 set during play, the editor must have 0100.
    EXPECT_EQ(engine.systemMask & MaskGroup::EditorToggle, (mask ^ MaskGroup::EditorToggle) & MaskGroup::EditorToggle);

    if (!engine.cameras->View())
        engine.cameras->AddCamera({0, 0, 0}, 1, 0); // the camera system is not built yet
    Camera& view = *engine.cameras->View();
    float x = view.position.x;
    driver.PressKey(SDLK_d);
    driver.Step(30);
    driver.ReleaseKey(SDLK_d);
    driver.Step();
    // Thirty frames are half a second of panning. The tolerance of PanSpeed / 30 is two frames'
    // travel, for the frames in which the key goes down and up.
    EXPECT_NEAR(view.position.x - x, SceneEditor::PanSpeed * 0.5f, SceneEditor::PanSpeed / 30);

    driver.PressKey(SDLK_LSHIFT);
    driver.TapKey(SDLK_e);
    driver.ReleaseKey(SDLK_LSHIFT);
    ASSERT_TRUE(menu.WaitForScene(SceneIndexGameplay));
    EXPECT_TRUE(engine.stateFlags & GameplayActive);
    EXPECT_EQ(engine.levelLoader->currentLevel, "Level 02");
    EXPECT_EQ(engine.systemMask & MaskGroup::EditorToggle, MaskGroup::EditorToggle);
}

} // namespace

namespace {
// Shift let go before N: the next Shift+N still skips a room.
TEST(GameplaySceneTest, AShortcutLetGoAfterShiftStillWorksTheNextTime) {
    EngineDriver driver;
    MenuDriver menu(driver, Device::Mouse);
    menu.SkipLogoToMainMenu();
    Engine& engine = GetEngine();
    engine.levelLoader->startLevel = "Level 01";
    Scenes().RequestScene(SceneIndexGameplay);
    ASSERT_TRUE(menu.WaitForScene(SceneIndexGameplay));
    driver.PressKey(SDLK_LSHIFT);
    driver.PressKey(SDLK_n);
    driver.Step();
    // Shift goes up a frame before N, so the shortcut ends with its second key still held.
    driver.ReleaseKey(SDLK_LSHIFT);
    driver.Step();
    driver.ReleaseKey(SDLK_n);
    driver.Step();
    EXPECT_EQ(engine.levelLoader->currentLevel, "Level 02");
    // The camera's pan ends (stood in for here).
    engine.stateFlags &= ~SequenceActive;
    // The flag and the message together end the first room change, so that it does not stand in
    // the way of the second shortcut.
    engine.messageSystem->Post(Message(MsgTransitPanDone));
    driver.Step(3);
    driver.PressKey(SDLK_LSHIFT);
    driver.TapKey(SDLK_n);
    driver.ReleaseKey(SDLK_LSHIFT);
    driver.Step();
    // Level 02 here would mean the second shortcut was lost, and a later room that it fired more
    // than once.
    EXPECT_EQ(engine.levelLoader->currentLevel, "Level 03");
}
} // namespace
