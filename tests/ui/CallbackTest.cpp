// What each menu action does, with the edge cases of options, levels and the
// new game; the settings a test needs are written into its user folder first.
#include "support/MenuDriver.h"
#include "audio/AudioSystem.h"
#include "content/LevelLoader.h"
#include "core/Input.h"
#include "ecs/MessageSystem.h"
#include "ecs/Transform.h"
#include "ecs/World.h"
#include "render/Sprite.h"
#include "render/Text.h"
#include "render/Texture.h"
#include "settings/SettingsLoader.h"
#include "ui/UICallbacks.h"
#include <gtest/gtest.h>

namespace {
using P = UISystem;

bool EndsWith(const std::string& s, const std::string& tail) {
    // The length test comes first: with a longer tail the unsigned subtraction would wrap and
    // compare would throw.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The main menu, after a settings file with the given keys.
class MenuTest : public ::testing::Test {
protected:
    // Kept for the whole test, so a second driver started on it finds the settings the first one
    // saved.
    std::string folder = MakeTempFolder("menu");
    // Declared before the menu driver, which holds a reference to it: members are destroyed in
    // reverse order, so the menu driver goes first.
    std::unique_ptr<EngineDriver> driver;
    std::unique_ptr<MenuDriver> menu;
    SettingsLoader& settings() { return *GetEngine().settings; }

    void Start(std::initializer_list<std::pair<const char*, const char*>> keys = {}, Device device = Device::Mouse) {
        // The file has to be there before the engine driver is made, since the engine reads its
        // settings as it starts.
        WriteUserSettings(folder, keys);
        driver = std::make_unique<EngineDriver>(DriverOptions{.userFolder = folder});
        menu = std::make_unique<MenuDriver>(*driver, device);
        menu->SkipLogoToMainMenu();
    }
    void OpenOptions() {
        // The lookup counts from 0, so this is the second element of that name in the panel.
        menu->Press(P::PanelMainMenu, "SettingsSelect", 1);
        ASSERT_TRUE(UI().IsTopPanel(P::PanelOptions));
    }
    Entity Option(UISystem::OptionsItem item) { return UI().options[item]; }
    // The knob's local x, measured from the middle of its track: 0 is the centre, negative is
    // quieter.
    float KnobOffset(UISystem::OptionsItem item) { return UI().TransformOf(Option(item))->position.x; }
    int LabelFrame() { return UI().SpriteOf(Option(P::OptionLabel))->frame; }
    UISelectable& Knob(UISystem::OptionsItem item) { return *UI().Selectable(Option(item)); }
    // Level n's thumbnail (1..21).
    Entity Thumbnail(int n) {
        // The thumbnails of a page share one name, so they are told apart by creation order. These
        // tables give the level at each place: level 2 stands at index 3 and is therefore the
        // fourth "LevelP01".
        static const int firstPage[] = {1, 3, 5, 2, 4, 6, 7, 9, 11, 8, 10, 12};
        static const int secondPage[] = {13, 15, 17, 14, 16, 18, 19, 21, 20};
        for (int i = 0; i < 12; ++i)
            if (firstPage[i] == n)
                return menu->Find(P::PanelLevelSelect, "LevelP01", i);
        for (int i = 0; i < 9; ++i)
            if (secondPage[i] == n)
                return menu->Find(P::PanelLevelSelect, "LevelP02", i);
        return NoEntity;
    }
    bool Locked(int n) { return UI().SpriteOf(Thumbnail(n))->texture->name == "Locked"; }
    // Rooms are added as they are built: what the shipped list holds decides.
    static std::string LevelName(int n) { return (n < 10 ? "Level 0" : "Level ") + std::to_string(n); }
    static bool Built(int n) { return GetEngine().levelLoader->Find(LevelName(n)) != nullptr; }
    // Goes upwards and keeps the latest hit, so gaps in the list do no harm. The result is empty
    // if no level is built.
    static std::string LastBuilt() {
        std::string last;
        for (int n = 1; n <= 21; ++n)
            if (Built(n))
                last = LevelName(n);
        return last;
    }
};

TEST_F(MenuTest, ResolutionArrowsWrapWithinTheMonitorsRows) {
    Start({{"ScreenWidth", "1024"}, {"ScreenHeight", "576"}});
    settings().m_maxResolutionIndex = 0; // a monitor narrower than 1152
    OpenOptions();
    // With a single row both directions wrap onto row 0: one up from the last row is the first,
    // and one down from the first is the last.
    menu->Press(P::PanelOptions, "LeftRes"); // the right-pointing arrow: +1
    EXPECT_EQ(settings().m_resolutionIndex, 0);
    menu->Press(P::PanelOptions, "RightRes");
    EXPECT_EQ(settings().m_resolutionIndex, 0);

    // Seven rows now, 0 to 6. One up from 6 wraps to 0, the 1024 x 576 row, and one down from
    // there returns to 6. The label's frame is the row's number.
    settings().m_maxResolutionIndex = 6;
    settings().m_resolutionIndex = 6;
    menu->Press(P::PanelOptions, "LeftRes");
    EXPECT_EQ(settings().m_resolutionIndex, 0);
    EXPECT_EQ(settings().screenWidth, 1024);
    EXPECT_EQ(settings().screenHeight, 576);
    EXPECT_EQ(LabelFrame(), 0);
    menu->Press(P::PanelOptions, "RightRes");
    EXPECT_EQ(settings().m_resolutionIndex, 6);
    EXPECT_EQ(LabelFrame(), 6);
    EXPECT_TRUE(settings().m_dirty);
}

TEST_F(MenuTest, ADraggedKnobStopsAtTheEndsOfItsTrack) {
    Start({{"Volume", "0.5"}});
    OpenOptions();
    UISelectable& knob = Knob(P::OptionMusicKnob);
    // The selectable's position is in UI space and the knob's offset is local, so their difference
    // is the middle of the track, from which the pointer targets below are counted.
    float trackX = knob.position.x - KnobOffset(P::OptionMusicKnob);
    EXPECT_EQ(KnobOffset(P::OptionMusicKnob), 0); // 100 x 0.5 - 50
    menu->Focus(Option(P::OptionMusicKnob));
    // The button stays down through both loops, so this is one single drag to the right end and
    // then to the left.
    driver->MouseButton(SDL_BUTTON_LEFT, true);
    driver->Step();
    for (float x : {20.0f, 50.0f, 120.0f, 400.0f}) // on past the end of the track
        menu->PointAt({trackX + x, knob.position.y});
    // The pointer goes as far as 400 but the knob stops at 63.5. The volume is (offset + 63.5) /
    // 127, which is 1 here and 0 at the other end.
    EXPECT_FLOAT_EQ(KnobOffset(P::OptionMusicKnob), 63.5f);
    EXPECT_FLOAT_EQ(settings().volume, 1.0f);
    for (float x : {0.0f, -60.0f, -400.0f})
        menu->PointAt({trackX + x, knob.position.y});
    EXPECT_FLOAT_EQ(KnobOffset(P::OptionMusicKnob), -63.5f);
    EXPECT_FLOAT_EQ(settings().volume, 0.0f);
    driver->MouseButton(SDL_BUTTON_LEFT, false);
    driver->Step();
    EXPECT_TRUE(settings().m_dirty);

    // From the very end the keys and the pad still step it back.
    knob.press->Step(1);
    // One unit up from -63.5. A knob at its limit must not be stuck there.
    EXPECT_FLOAT_EQ(KnobOffset(P::OptionMusicKnob), -62.5f);
}

TEST_F(MenuTest, StepsMoveAKnobOneUnitAndALowReadingIsSilence) {
    Start({{"SFXVolume", "0.0"}});
    OpenOptions();
    // The callback is called directly, so neither the pointer nor the frame count plays a part in
    // the steps.
    UICallback& press = *Knob(P::OptionSoundKnob).press;
    // A saved volume v places the knob at 100 x v - 50, so silence stands at -50 and not at the
    // track's end of -63.5. Steps can therefore still go lower.
    EXPECT_EQ(KnobOffset(P::OptionSoundKnob), -50);
    press.Step(-1);
    EXPECT_EQ(KnobOffset(P::OptionSoundKnob), -51);
    // (63.5 - 51) / 127 = 0.098; 8 more steps give (63.5 - 59) / 127 = 0.035: silence.
    EXPECT_NEAR(settings().sfxVolume, 12.5f / 127, 1e-5);
    for (int i = 0; i < 8; ++i)
        press.Step(-1);
    // Compared exactly: 4.5 / 127 is about 0.035, so the reading must have been cut to zero and
    // not merely be small. The cut lies somewhere below the 0.098 accepted above.
    EXPECT_EQ(settings().sfxVolume, 0);
    // The pointer-disabled slider ignores clicks.
    press.Invoke();
    EXPECT_EQ(KnobOffset(P::OptionSoundKnob), -59);
}

TEST_F(MenuTest, TheGamepadStepsAKnobAndHeldDpadKeepsStepping) {
    Start({{"Volume", "0.5"}}, Device::Gamepad);
    OpenOptions();
    menu->StepOn(Option(P::OptionMusicKnob), 1, 2);
    // Each press steps the knob (press slot) and, while held, the slider (slide slot).
    EXPECT_EQ(KnobOffset(P::OptionMusicKnob), 4);
    driver->PadButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    // Ten held frames give one unit for the press and ten for the slide, 11 in all, so the knob
    // ends at -7.
    driver->Step(10);
    driver->PadButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
    driver->Step();
    EXPECT_EQ(KnobOffset(P::OptionMusicKnob), 4 - 11);
}

TEST_F(MenuTest, LevelsPastTheFurthestAndRoomsNotBuiltAreLocked) {
    // The value is JSON text, hence the inner quotes.
    Start({{"MaxLevel", "\"Level 02\""}});
    menu->Press(P::PanelMainMenu, "LevelSelect");
    EXPECT_FALSE(Locked(1));
    EXPECT_FALSE(Locked(2));
    // Level 3 and up are locked whether they are built or not, because the saved progress ends at
    // level 2.
    for (int n = 3; n <= 21; ++n)
        EXPECT_TRUE(Locked(n)) << n;
    AudioSystem& audio = *GetEngine().audio;
    menu->Focus(Thumbnail(3));
    // The callback is invoked directly, so it is the callback itself that has to refuse a locked
    // level, whatever the UI would let through.
    auto* level = static_cast<UISwitchToLevelCallBack*>(UI().Selectable(Thumbnail(3))->press.get());
    level->Invoke();
    EXPECT_FALSE(UI().busy);
    EXPECT_FALSE(audio.IsPlaying("uiPress")); // a locked level makes no sound
    menu->Press(Thumbnail(2));
    // Busy is set as soon as the level is accepted, before the scene has changed; above it shows
    // that the locked level started nothing.
    EXPECT_TRUE(UI().busy);
    ASSERT_TRUE(menu->WaitForScene(SceneIndexGameplay));
    EXPECT_EQ(GetEngine().levelLoader->currentLevel, "Level 02");
}

TEST_F(MenuTest, TheLevelSelectAlwaysOpensOnItsFirstPage) {
    Start();
    menu->Press(P::PanelMainMenu, "LevelSelect");
    menu->Press(P::PanelLevelSelect, "next");
    // The page on show stands at x = 0 and the other is parked at 5000, far outside the 1920 wide
    // view.
    ASSERT_EQ(UI().TransformOf(UI().levelPages[1])->position.x, 0);
    // Leaves from the second page on purpose, so that opening the level select again has something
    // to put back.
    menu->Press(P::PanelLevelSelect, "menu", 1); // the second page's
    menu->Press(P::PanelMainMenu, "LevelSelect");
    EXPECT_EQ(UI().TransformOf(UI().levelPages[0])->position.x, 0);
    EXPECT_EQ(UI().TransformOf(UI().levelPages[1])->position.x, 5000);
    // The selectable keeps a position of its own beside the transform, and it must come back too.
    EXPECT_EQ(UI().Selectable(UI().levelPages[0])->position.x, 0);
}

TEST_F(MenuTest, ANewGameOverSavedProgressAsksFirst) {
    // The corruption value is a witness: it stays 2 after No and becomes 0 after Yes, which shows
    // when the saved progress is really dropped.
    Start({{"CurrentLevel", "\"Level 03\""}, {"Corruption", "2"}});
    menu->Press(P::PanelMainMenu, "StartGame");
    ASSERT_TRUE(UI().IsTopPanel(P::PanelConfirm));
    EXPECT_TRUE(EndsWith(UI().SpriteOf(UI().confirmQuestion)->texture->name, "NewGameAbout.png"));
    menu->Press(P::PanelConfirm, "No");
    EXPECT_FALSE(UI().newGameRequested);
    EXPECT_EQ(settings().corruption, 2);
    menu->Press(P::PanelMainMenu, "StartGame");
    menu->Press(P::PanelConfirm, "Yes");
    EXPECT_TRUE(UI().newGameRequested);
    EXPECT_EQ(settings().corruption, 0);
    ASSERT_TRUE(menu->WaitForScene(SceneIndexGameplay));
    // A new game starts at the first level, not at the saved Level 03.
    EXPECT_EQ(GetEngine().levelLoader->currentLevel, "Level 01");
}

TEST_F(MenuTest, ContinueGoesToTheSavedLevelOrTheNearestThatExists) {
    // No level has this name, so the lookup fails and the furthest level that is built has to take
    // its place.
    Start({{"CurrentLevel", "\"Level 99\""}});
    menu->Press(P::PanelMainMenu, "ContinueGame????");
    ASSERT_TRUE(menu->WaitForScene(SceneIndexGameplay));
    EXPECT_EQ(GetEngine().levelLoader->currentLevel, LastBuilt());
}

TEST_F(MenuTest, TheMenuPagesSitOverTheJournalAndAreCentredInGame) {
    Start();
    EXPECT_EQ(UI().TransformOf(UI().PanelRoot(P::PanelMainMenu))->position.x, -485);
    // The same panels are checked twice, since their place depends on the scene: shifted left over
    // the main menu, at 0 in the gameplay scene.
    for (int panel : {P::PanelOptions, P::PanelHowToPlay, P::PanelCredits})
        EXPECT_EQ(UI().TransformOf(UI().PanelRoot(panel))->position.x, -450) << panel;
    menu->Press(P::PanelMainMenu, "ContinueGame????");
    ASSERT_TRUE(menu->WaitForScene(SceneIndexGameplay));
    for (int panel : {P::PanelPause, P::PanelOptions, P::PanelHowToPlay, P::PanelCredits})
        EXPECT_EQ(UI().TransformOf(UI().PanelRoot(panel))->position.x, 0) << panel;
    // The selectable's own position must follow its panel as well: MenuDriver aims the mouse by
    // it, so a stale one would send clicks beside the button.
    EXPECT_EQ(UI().Selectable(menu->Find(P::PanelOptions, "Apply"))->position.x, 100);
}

TEST_F(MenuTest, UnappliedOptionsAskBeforeTheyAreThrownAway) {
    Start({{"InGameHints", "true"}, {"Volume", "0.6"}});
    OpenOptions();
    menu->Press(P::PanelOptions, "ToggleHints");
    // The volume 0.6 puts the knob at 10, and this step moves it to 11. Both a toggle and a slider
    // are now changed, so throwing the changes away has to restore either kind.
    Knob(P::OptionMusicKnob).press->Step(1);
    ASSERT_FALSE(settings().inGameHints);
    menu->Press(P::PanelOptions, "Back");
    ASSERT_TRUE(UI().IsTopPanel(P::PanelConfirm));
    EXPECT_TRUE(EndsWith(UI().SpriteOf(UI().confirmQuestion)->texture->name, "UnsavedChanges.png"));
    menu->Press(P::PanelConfirm, "No");
    EXPECT_TRUE(UI().IsTopPanel(P::PanelOptions)); // still changing
    menu->Press(P::PanelOptions, "Back");
    menu->Press(P::PanelConfirm, "Yes");
    EXPECT_TRUE(UI().IsTopPanel(P::PanelMainMenu));
    EXPECT_TRUE(settings().inGameHints);
    EXPECT_FLOAT_EQ(settings().volume, 0.6f);
    EXPECT_FALSE(settings().m_dirty);
    // The same float expression as the placing of the knob, so an exact comparison holds: 100 x
    // 0.6 - 50 = 10.
    EXPECT_EQ(KnobOffset(P::OptionMusicKnob), 100 * 0.6f - 50);
    EXPECT_EQ(UI().SpriteOf(Option(P::OptionHints))->frame, 3); // on again
    // The audio volume is compared after two more frames, while the settings above are back at
    // once.
    driver->Step(2);
    EXPECT_FLOAT_EQ(GetEngine().audio->musicVolume, 0.6f); // the saved volume sounds again
}

TEST_F(MenuTest, AnAppliedOptionSurvivesARestart) {
    Start({{"InGameHints", "true"}, {"Controller", "true"}});
    OpenOptions();
    menu->Press(P::PanelOptions, "ToggleHints");
    menu->Press(P::PanelOptions, "Apply");
    menu->Press(P::PanelOptions, "Back");
    EXPECT_TRUE(UI().IsTopPanel(P::PanelMainMenu));
    // The menu driver refers to the engine driver and has to go before it.
    menu.reset();
    driver.reset(); // the game ends

    // Start is not used again because it would write the settings file anew and hide what Apply
    // saved. The settings() helper asks GetEngine each time, so below it reads the new engine's
    // values.
    driver = std::make_unique<EngineDriver>(DriverOptions{.userFolder = folder});
    EXPECT_FALSE(settings().inGameHints);
    EXPECT_TRUE(settings().controller);
}

TEST_F(MenuTest, BadSettingsShowTheNearestValuesAndNothingIndexesPastItsList) {
    // Each value is outside what the menu can show: a size that is compared with the label's frame
    // count, a level past the last, and volumes above 1 and below 0, which place the knobs as 1
    // and 0 would.
    Start({{"ScreenWidth", "1366"}, {"ScreenHeight", "768"}, {"MaxLevel", "\"Level 99\""}, {"Volume", "7"},
           {"SFXVolume", "-3"}});
    OpenOptions();
    Texture* resolutions = UI().SpriteOf(Option(P::OptionLabel))->texture;
    ASSERT_TRUE(resolutions);
    EXPECT_LT(LabelFrame(), resolutions->frameCount);
    EXPECT_EQ(KnobOffset(P::OptionMusicKnob), 50);  // loud as it goes
    EXPECT_EQ(KnobOffset(P::OptionSoundKnob), -50); // silent
    // Nine presses each way outnumber the seven rows used in the resolution test, so the index
    // goes round the list and its wrap is checked at both ends.
    for (const char* arrow : {"LeftRes", "RightRes"})
        for (int i = 0; i < 9; ++i) {
            menu->Press(P::PanelOptions, arrow);
            EXPECT_GE(settings().m_resolutionIndex, 0);
            EXPECT_LE(settings().m_resolutionIndex, settings().m_maxResolutionIndex);
            EXPECT_EQ(LabelFrame(), settings().m_resolutionIndex);
        }
    menu->Press(P::PanelOptions, "Back");
    // The arrows have left unapplied changes, so Back asks first and the level select is reached
    // only after Yes.
    menu->Press(P::PanelConfirm, "Yes");
    menu->Press(P::PanelMainMenu, "LevelSelect");
    for (int n = 1; n <= 21; ++n)
        EXPECT_EQ(Locked(n), !Built(n)) << n; // past every room: only those not built are locked
}

TEST_F(MenuTest, TheMainMenuFromPauseStopsEffectsAtOnceAndFadesOut) {
    Start();
    menu->Press(P::PanelMainMenu, "ContinueGame????");
    ASSERT_TRUE(menu->WaitForScene(SceneIndexGameplay));
    AudioSystem& audio = *GetEngine().audio;
    // Started by hand, so that there is an effect playing when the player leaves for the menu.
    audio.Play("DoorMove", NoEntity, false);
    menu->Pause();
    menu->Press(P::PanelPause, "ToMenu");
    menu->Press(P::PanelConfirm, "Yes");
    EXPECT_FALSE(audio.IsPlaying("DoorMove"));
    EXPECT_TRUE(audio.IsPlaying("LevelTrack1")); // the music fades with the screen
    // The scene request waits for the fade, so right after Yes the room is still current and only
    // the effects have stopped.
    EXPECT_EQ(Scenes().current, Scenes().scenes[SceneIndexGameplay]);
    // Half a second at 60 frames a second, by when the overlay must be more than half opaque.
    driver->Step(30);
    EXPECT_GT(UI().SpriteOf(UI().fadeOverlay)->colour.w, 0.5f);
    ASSERT_TRUE(menu->WaitForScene(SceneIndexMain));
}

TEST_F(MenuTest, AfterTheEndingTheSceneFadesInFromLightGrey) {
    Start();
    // Set by hand in place of playing the ending. The flag serves one scene change and must be
    // cleared by it, or later fades would be grey too.
    UI().endingReturn = true;
    Scenes().RequestScene(SceneIndexGameplay);
    // The overlay is read at the start of the fade, while it is still fully opaque. After 70 more
    // frames it must be entirely gone.
    driver->Step(2);
    Vec4 overlay = UI().SpriteOf(UI().fadeOverlay)->colour;
    EXPECT_FLOAT_EQ(overlay.x, 0.8f);
    EXPECT_FLOAT_EQ(overlay.w, 1.0f);
    EXPECT_FALSE(UI().endingReturn);
    driver->Step(70);
    EXPECT_EQ(UI().SpriteOf(UI().fadeOverlay)->colour.w, 0);
}

// The first text of the credits, and how far it rose in the frames given.
float CreditsRise(EngineDriver& driver, int frames) {
    // One text is enough to measure the speed. The difference is taken over whole frames, so it
    // does not depend on where the text was when measuring began.
    Text* first = UI().TextOf(UI().Selectable(UI().creditsRoot)->texts.front());
    float y = first->position.y;
    driver.Step(frames);
    return first->position.y - y;
}

TEST_F(MenuTest, CreditsRiseFasterWithSpaceAndEscapeEndsThem) {
    Start();
    menu->Press(P::PanelMainMenu, "Credits");
    ASSERT_TRUE(UI().creditsRunning);
    float normal = CreditsRise(*driver, 30);
    // The speed is 50 units a second, so 30 frames at 60 a second give 25 units. With Space held
    // it is four times that, about 100.
    EXPECT_NEAR(normal, 50 * 30 / 60.0f, 1);
    // Held down over the whole measurement; a tap would speed up only a few of the frames.
    driver->PressKey(SDLK_SPACE);
    float fast = CreditsRise(*driver, 30);
    driver->ReleaseKey(SDLK_SPACE);
    EXPECT_NEAR(fast, 4 * normal, 2);

    AudioSystem& audio = *GetEngine().audio;
    // A track started here gives Escape something to stop, so the check below is not met by
    // silence alone.
    audio.Play("CaveTrack1", NoEntity, false);
    driver->PressKey(SDLK_ESCAPE);
    driver->Step(2);
    driver->ReleaseKey(SDLK_ESCAPE);
    EXPECT_FALSE(UI().creditsRunning);
    EXPECT_FALSE(audio.IsPlaying("CaveTrack1"));
    // Everything is back where it started, hidden again.
    Text* first = UI().TextOf(UI().Selectable(UI().creditsRoot)->texts.front());
    // The texts have risen by over 100 units by now, so this shows that ending the credits puts
    // them back for the next showing.
    EXPECT_NEAR(first->position.y, -450, 1e-3);
    EXPECT_EQ(first->colour.w, 0);
}

TEST_F(MenuTest, TheWindowsCloseButtonAsksInTheMenuAndQuitsOnYes) {
    Start();
    driver->CloseWindow();
    driver->Step(2);
    // Closing is only a request: the game keeps running until the question is answered with Yes.
    ASSERT_TRUE(driver->running());
    ASSERT_TRUE(UI().IsTopPanel(P::PanelConfirm));
    EXPECT_TRUE(EndsWith(UI().SpriteOf(UI().confirmQuestion)->texture->name, "QuitGameAbout.png"));
    menu->Press(P::PanelConfirm, "No");
    EXPECT_TRUE(driver->running());
    EXPECT_TRUE(UI().IsTopPanel(P::PanelMainMenu));
    // Asked a second time after No, which shows that a refused request does not block the next
    // one.
    driver->CloseWindow();
    driver->Step(2);
    menu->Press(P::PanelConfirm, "Yes");
    driver->Step(2);
    EXPECT_FALSE(driver->running());
}

TEST_F(MenuTest, ClosingTheWindowInGamePausesAndNoReturnsToTheGame) {
    Start();
    menu->Press(P::PanelMainMenu, "ContinueGame????");
    ASSERT_TRUE(menu->WaitForScene(SceneIndexGameplay));
    driver->CloseWindow();
    driver->Step(2);
    EXPECT_TRUE(GetEngine().stateFlags & Paused);
    ASSERT_TRUE(UI().IsTopPanel(P::PanelConfirm));
    menu->Press(P::PanelConfirm, "No");
    EXPECT_FALSE(GetEngine().stateFlags & Paused);
    // The question was opened straight from the room, so No leaves no panel behind, not even the
    // pause menu.
    EXPECT_TRUE(UI().panelStack.empty());
    EXPECT_TRUE(driver->running());
}

TEST_F(MenuTest, ResetAsksAndRestartsTheRoom) {
    Start();
    menu->Press(P::PanelMainMenu, "ContinueGame????");
    ASSERT_TRUE(menu->WaitForScene(SceneIndexGameplay));
    // A copy of the list, since the loader's own changes when the room is built again. After No
    // the entities must be the same, and after Yes they must differ although the level's name has
    // not changed.
    std::vector<Entity> before = GetEngine().levelLoader->currentObjects;
    menu->Press(P::PanelHUD, "Reset");
    EXPECT_TRUE(GetEngine().stateFlags & Paused);
    menu->Press(P::PanelConfirm, "No");
    EXPECT_FALSE(GetEngine().stateFlags & Paused);
    EXPECT_EQ(GetEngine().levelLoader->currentObjects, before);
    menu->Press(P::PanelHUD, "Reset");
    menu->Press(P::PanelConfirm, "Yes");
    EXPECT_FALSE(GetEngine().stateFlags & Paused);
    EXPECT_EQ(GetEngine().levelLoader->currentLevel, "Level 01");
    EXPECT_NE(GetEngine().levelLoader->currentObjects, before); // built anew
}

TEST_F(MenuTest, TheHUDShowsTheLevelsName) {
    // Level 3 has to be unlocked, or pressing its thumbnail would do nothing and the wait for the
    // scene would fail.
    Start({{"MaxLevel", "\"Level 03\""}});
    menu->Press(P::PanelMainMenu, "LevelSelect");
    menu->Press(Thumbnail(3));
    ASSERT_TRUE(menu->WaitForScene(SceneIndexGameplay));
    Text* name = UI().TextOf(UI().levelNameText);
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text, L"Level 03");
    EXPECT_TRUE(name->active);
    EXPECT_EQ(name->position, (Vec2{-5, 470}));
}

} // namespace
