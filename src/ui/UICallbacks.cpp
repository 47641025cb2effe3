/*
 * Carries out what the menu elements do when pressed, hovered, stepped or dragged. Most actions
 * derive from UISoundCallback, which plays a sound and then calls Run; the volume slider and the
 * level thumbnails have their own Invoke. Actions work on the shared settings, level loader and
 * UISystem, each fetched at the time of use and checked for null. Those that need a confirmation
 * pass a function from UIActions to ShowConfirm, and UIConfirmCallback runs it once the dialog is
 * closed.
 */
#include "ui/UICallbacks.h"
#include "audio/AudioSystem.h"
#include "audio/SoundCatalogue.h"
#include "content/LevelLoader.h"
#include "core/Engine.h"
#include "core/EngineSystem.h"
#include "core/Input.h"
#include "core/Scene.h"
#include "core/SceneManager.h"
#include "ecs/Message.h"
#include "ecs/MessageSystem.h"
#include "ecs/Transform.h"
#include "ecs/World.h"
#include "platform/Window.h"
#include "render/Sprite.h"
#include "render/Texture.h"
#include "render/TextureLoader.h"
#include "settings/SettingsLoader.h"
#include "ui/MenuBuilder.h"
#include "ui/UISystem.h"
#include <algorithm>
#include <cstdio>

namespace {
SettingsLoader* Settings() { return GetEngine().settings; }
LevelLoader* Levels() { return GetEngine().levelLoader; }

// Plays a sound tied to no entity; an empty name or a missing audio system means silence.
void PlayUnowned(const std::string& sound) {
    if (AudioSystem* audio = GetEngine().audio; audio && !sound.empty())
        audio->Play(sound, NoEntity, false);
}

// The focus index after a step to the neighbour (-1 or +1) in a list of n.
void StepFocus(UISystem& ui, int direction) {
    // Adding n - 1 is a step back modulo n that never makes the index negative: in a list of 5,
    // going back from 2 gives 6, which is 1 modulo 5. The sum is not reduced here, and an empty
    // list leaves the index alone.
    int n = static_cast<int>(ui.focus.size());
    if (n > 0)
        ui.focusIndex += direction > 0 ? 1 : n - 1;
}
} // namespace

// ---- Plain functions of the confirm dialog -------------------------------------

namespace UIActions {

void Quit() {
    // The frame loop ends on the quit event and shuts the graphics down before
    // the window goes: destroying the window here, in the middle of a frame,
    // would pull the drawing context from under the rest of the frame.
    EngineSystem* window = GetEngine().window;
    if (Window* w = window ? window->GetWindow() : nullptr)
        w->PostQuit();
}

void Resume() {
    Engine& engine = GetEngine();
    // Does nothing unless the game is paused, so callers need not check first.
    if (engine.stateFlags & Paused)
        engine.SetPaused(false, false);
}

// With `withMenu` false the game is held without asking for the pause menu, which is what the
// reset question needs; the HUD's pause button passes true.
void PauseWithoutMenu(bool withMenu) {
    Engine& engine = GetEngine();
    // SetPaused refuses outside gameplay, during a sequence and when paused already.
    engine.SetPaused(true, withMenu);
}

void ResetLevel() {
    Engine& engine = GetEngine();
    if (LevelLoader* loader = Levels()) {
        loader->UnloadCurrentRoom();
        loader->LoadLevel(loader->currentLevel, 0);
    }
    if (MessageSystem* messages = engine.messageSystem) {
        // The queue is reset before MsgLevelLoaded is posted; the other way round, the reset could
        // drop that message.
        messages->queue.Reset();
        messages->Post(Message(MsgLevelLoaded));
    }
    // The reset question paused the game before it was shown, so a confirmed reset has to end the
    // pause itself.
    Resume();
}

void GoToMainMenu() {
    Engine& engine = GetEngine();
    // Sound effects stop at once; the music fades with the screen.
    if (engine.audio && engine.sounds)
        for (const auto& [name, entry] : engine.sounds->entries) {
            // Type 1 entries are left playing; these are the music that fades along with the
            // screen.
            if (entry.type == 1)
                continue;
            // Stop is repeated while the name still plays, with 64 tries as a limit so that a
            // sound that keeps reporting itself as playing cannot hang the frame.
            for (int guard = 0; guard < 64 && engine.audio->IsPlaying(name); ++guard)
                engine.audio->Stop(name, NoEntity);
        }
    if (UISystem* ui = GetUI())
        ui->StartFadeAndSwitch(0.9f, SceneIndexMain);
}

void StartNewGame() {
    UISystem* ui = GetUI();
    if (!ui)
        return;
    ui->newGameRequested = true;
    ui->StartNewGameAnimation();
    // Changes the value in memory; nothing is saved at this point.
    if (SettingsLoader* settings = Settings())
        settings->corruption = 0;
}

bool LevelExists(const std::string& name) {
    LevelLoader* loader = Levels();
    return loader && loader->Find(name);
}

std::string PlayableLevel(const std::string& name) {
    if (LevelExists(name))
        return name;
    // A hand-edited file may name a level the list does not hold: the nearest
    // level below it by name, so "Level 99" continues in the last level.
    LevelLoader* loader = Levels();
    // Finds the greatest listed name below the wanted one. Plain text comparison gives level order
    // because the numbers are padded to two digits. Names without "Level" are passed over, and if
    // nothing lies below, as with an empty name, the result is "Level 01".
    std::string best;
    if (loader)
        for (const std::string& level : loader->levelNames)
            if (level.find("Level") != std::string::npos && level < name && level > best)
                best = level;
    return best.empty() ? "Level 01" : best;
}

bool ProgressExists() {
    SettingsLoader* settings = Settings();
    if (!settings)
        return false;
    // Standing at "Level 01" or having no level recorded does not count as progress, but a story
    // stage other than 0 does, even at the first level.
    bool later = !settings->currentLevel.empty() && settings->currentLevel != "Level 01";
    return later || settings->corruption != 0;
}

} // namespace UIActions

// ---- Shared --------------------------------------------------------------------

void UISoundCallback::Invoke() {
    PlayUnowned(sound);
    Run();
}

// Sets fixed frames, which suits sheets with one normal and one lit picture.
HoverCallbacks ButtonHover() {
    return {std::make_unique<UIChangeSpriteIndexCallBack>(1, "uiHighlight"),
            std::make_unique<UIChangeSpriteIndexCallBack>(0, "")};
}

// Moves relative to the current frame, because a toggle has two pairs: off goes from 1 to 0 and on
// from 3 to 2. A press while hovered sets 2 or 0, and leaving then lands on 3 or 1.
HoverCallbacks ToggleHover() {
    return {std::make_unique<UIAddSpriteIndexCallBack>(-1, "uiHighlight"),
            std::make_unique<UIAddSpriteIndexCallBack>(1, "")};
}

void UIChangeSpriteIndexCallBack::Run() {
    if (UISystem* ui = GetUI())
        ui->SetFrame(owner, frame);
}

void UIAddSpriteIndexCallBack::Run() {
    UISystem* ui = GetUI();
    if (Sprite* s = ui ? ui->SpriteOf(owner) : nullptr)
        ui->SetFrame(owner, s->frame + delta);
}

// ---- Main menu -----------------------------------------------------------------

void UIStartNewGameCallback::Run() {
    UISystem* ui = GetUI();
    if (!ui)
        return;
    // A new game starts again at the first level with the story reset: ask
    // before throwing a saved place away.
    if (UIActions::ProgressExists())
        ui->ShowConfirm(UIActions::StartNewGame, nullptr, "NewGameAbout.png");
    else
        UIActions::StartNewGame();
}

void UIContinueGameCallback::Run() {
    UISystem* ui = GetUI();
    LevelLoader* loader = Levels();
    if (!ui || !loader)
        return;
    // Missing settings give an empty name, for which PlayableLevel falls back to a usable level.
    std::string level = UIActions::PlayableLevel(Settings() ? Settings()->currentLevel : std::string());
    loader->currentLevel = level;
    loader->startLevel = level;
    ui->StartFadeAndSwitch(1.0f, SceneIndexGameplay);
}

void UIQuitGameCallback::Run() {
    if (UISystem* ui = GetUI())
        ui->ShowConfirm(UIActions::Quit, nullptr, "QuitGameAbout.png");
}

void UIConfirmCallback::Step(int direction) {
    if (UISystem* ui = GetUI())
        ui->MoveFocusColumn(direction > 0);
}

void UIConfirmCallback::Run() {
    // The answer may close the dialog's owner: keep a copy of it.
    std::function<void()> run = answer;
    // The dialog closes before the answer runs, so whatever the answer opens or starts is not
    // affected by this closing. A null answer, as for a plain "no", just closes.
    if (UISystem* ui = GetUI())
        ui->ClosePanelOf(owner);
    if (run)
        run();
}

// ---- Options -------------------------------------------------------------------

UIToggleCallback::UIToggleCallback(bool SettingsLoader::*setting, std::string sound)
    : UISoundCallback(std::move(sound)), state(Settings() && Settings()->*setting), m_setting(setting) {}

void UIToggleCallback::Run() {
    // `state` is this callback's own copy. The setting follows it at once and is marked dirty, but
    // it is saved and applied by UIApplyCallback.
    state = !state;
    if (SettingsLoader* settings = Settings()) {
        settings->*m_setting = state;
        settings->m_dirty = true;
    }
    if (UISystem* ui = GetUI())
        ui->SetFrame(owner, state ? 2 : 0); // the highlighted frames: the element is hovered
}

// The three toggles differ in the SettingsLoader member they point at; the base class reads and
// writes through that pointer, so another bool setting needs no new logic.
UIFullScreenCallback::UIFullScreenCallback(std::string sound)
    : UIToggleCallback(&SettingsLoader::fullScreen, std::move(sound)) {}
UIInGameHintCallback::UIInGameHintCallback(std::string sound)
    : UIToggleCallback(&SettingsLoader::inGameHints, std::move(sound)) {}
UIControllerCallback::UIControllerCallback(std::string sound)
    : UIToggleCallback(&SettingsLoader::controller, std::move(sound)) {}

void UIApplyCallback::Run() {
    if (SettingsLoader* settings = Settings()) {
        // Apply runs whatever Save returns, so a file that cannot be written does not keep the
        // choice from being used.
        settings->Save();
        settings->Apply();
    }
}

void UIResArrowCallback::Run() {
    SettingsLoader* settings = Settings();
    if (!settings)
        return;
    // Keeps the highest allowed index inside kResolutions. Steps wrap round it: with a top of 4,
    // going up from 4 gives 0 and going down from 0 gives 4.
    int top = std::clamp(settings->m_maxResolutionIndex, 0, kResolutionCount - 1);
    int i = settings->m_resolutionIndex + direction;
    if (i > top)
        i = 0;
    if (i < 0)
        i = top;
    // Index, width and height describe the same choice and have to change together.
    settings->m_resolutionIndex = i;
    settings->screenWidth = kResolutions[i].width;
    settings->screenHeight = kResolutions[i].height;
    settings->m_dirty = true;
    if (UISystem* ui = GetUI())
        ui->SetFrame(label, i);
}

void UITurnOnMainMenuCallback::Run() {
    UISystem* ui = GetUI();
    if (!ui)
        return;
    // Unsaved changes are put to the player first, and agreeing discards them; with nothing
    // changed the page closes straight away.
    if (Settings() && Settings()->m_dirty)
        ui->ShowConfirm([] { if (UISystem* u = GetUI()) u->DiscardOptionChanges(); }, nullptr,
                        "UnsavedChanges.png");
    else
        ui->CloseOptions();
}

void UISoundMusicSlider::MoveKnobTo(float offset) {
    UISystem* ui = GetUI();
    Transform* t = ui ? ui->TransformOf(owner) : nullptr;
    UISelectable* s = ui ? ui->Selectable(owner) : nullptr;
    if (!t || !s)
        return;
    // Uses the old offset, so it must come before the transform is written; the absolute position
    // moves by the same distance as the knob.
    s->position.x += offset - t->position.x;
    t->position.x = offset;
    t->dirty = true;
}

void UISoundMusicSlider::Store(float offset) {
    // Turns the knob's offset into a volume: with a width of 100, offset 25 gives 0.75. Anything
    // under 0.05 becomes 0, so offset -46 is silence and the player need not hit the very end.
    float v = (width / 2 + offset) / width;
    if (v < 0.05f)
        v = 0;
    SettingsLoader* settings = Settings();
    if (!settings)
        return;
    float& stored = kind == 1 ? settings->volume : settings->sfxVolume;
    if (v == stored)
        return; // a held pointer that does not move changes nothing
    std::printf("%f\n", v);
    if (kind == 1)
        settings->SetMusicVolume(v);
    else
        settings->SetSoundVolume(v);
}

void UISoundMusicSlider::Step(int direction) {
    UISystem* ui = GetUI();
    Transform* t = ui ? ui->TransformOf(owner) : nullptr;
    if (!t)
        return;
    float half = width / 2;
    float x = t->position.x;
    // A knob at either end (where dragging leaves it) still steps back inwards.
    float next = x + static_cast<float>(direction);
    // One step is one unit, or 0.01 of volume on a width of 100. A step past either end leaves the
    // knob where it is, and Store then sees its old place.
    if (next >= -half && next <= half) {
        MoveKnobTo(next);
        x = next;
    }
    Store(x);
}

void UISoundMusicSlider::Invoke() {
    Input* input = GetEngine().input;
    UISystem* ui = GetUI();
    // Dragging needs a pointer, so this does nothing in gamepad mode, where Step moves the knob
    // instead.
    if (pointerDisabled || !input || input->gamepadMode || !ui)
        return;
    UISelectable* knob = ui->Selectable(owner);
    Transform* t = ui->TransformOf(owner);
    if (!knob || !t)
        return;
    // The knob's absolute x less its offset gives the track's middle. With the knob at 125 and
    // offset 25 that is 100; a pointer at 170 is 70 away, is held to 50 and sets full volume.
    float trackX = knob->position.x - t->position.x; // the track's absolute x
    float half = width / 2;
    float offset = std::clamp(input->GetMouseReference().x - trackX, -half, half);
    MoveKnobTo(offset);
    Store(offset);
}

// ---- Panels --------------------------------------------------------------------

void UITurnPanelOnCallBack::Run() {
    if (UISystem* ui = GetUI())
        ui->OpenPanel(entry, columns, columnHeight);
}

void UITurnLevelSelectOnCallBack::Run() {
    UISystem* ui = GetUI();
    if (!ui)
        return;
    ui->SetPanelActive(ui->PanelRoot(entry), true);
    // The focus goes to a page inside the panel and not to its root, so the opening steps are
    // written out here instead of calling OpenPanel.
    ui->SetFocusPanel(ui->levelPages[0], columns, columnHeight);
    ui->panelStack.push_back(ui->PanelRoot(entry));
    Transform* first = ui->TransformOf(ui->levelPages[0]);
    // An x other than 0 means the second page was left on show last time, so the first is brought
    // back.
    if (first && first->position.x != 0)
        ui->ShowFirstLevelPage();
}

void UITurnPanelOnCreditsCallBack::Run() {
    UISystem* ui = GetUI();
    if (!ui)
        return;
    ui->OpenPanel(entry, 1, UISystem::WholeList);
    // Comes after OpenPanel because the scroll checks that the panel is active. The band is 250
    // either side of the centre, the tint black and the wait zero.
    StartCreditsScroll(*ui, -250, 250, {0, 0, 0, 1}, 0);
}

void UITurnPanelOnWithPauseCallBack::Run() { UIActions::PauseWithoutMenu(true); }

void UITurnSelfOffCallback::Run() {
    if (UISystem* ui = GetUI())
        ui->ClosePanelOf(owner);
}

void UIJumpingCallback::Step(int direction) {
    UISystem* ui = GetUI();
    if (!ui)
        return;
    // A negative jump means an ordinary step to the neighbour; otherwise either direction goes to
    // that fixed index, which lets a button sit out of line with the rows.
    if (jump < 0)
        StepFocus(*ui, direction);
    else
        ui->focusIndex = jump;
}

void UITurnLevelSelectOffCallback::Run() {
    UISystem* ui = GetUI();
    if (!ui)
        return;
    ui->ClosePanelOf(owner);
    // The root is switched off by name as well, because the focus was given to a page inside it
    // when it was opened.
    ui->SetPanelActive(ui->PanelRoot(UISystem::PanelLevelSelect), false);
}

void UIResetLevelCallBack::Run() {
    // Pauses before asking, so the level stands still behind the question. Both answers end the
    // pause: "no" through Resume, "yes" at the end of ResetLevel.
    UIActions::PauseWithoutMenu(false);
    if (UISystem* ui = GetUI())
        ui->ShowConfirm(UIActions::ResetLevel, UIActions::Resume, "uiResetLevel.png");
}

void UITurnSelfOffWithUnpauseCallback::Run() { UIActions::Resume(); }

void UISwitchToMainMenuCallBack::Run() {
    if (UISystem* ui = GetUI())
        ui->ShowConfirm(UIActions::GoToMainMenu, nullptr, "MainMenuAbout.png");
}

// ---- Level select --------------------------------------------------------------

UISwitchToLevelCallBack::UISwitchToLevelCallBack(std::string level_, Entity thumbnail, std::string sound_, int jump_)
    : level(std::move(level_)), sound(std::move(sound_)), jump(jump_) {
    SettingsLoader* settings = Settings();
    // Past the furthest level reached, or a level the list does not hold (a
    // room that was never built): shown locked, and it refuses.
    bool reached = settings && !(settings->maxLevel < level);
    // Worked out once, when the thumbnail is built. With a furthest level of "Level 07", 7 is open
    // and "Level 08" is locked; without settings every thumbnail is locked.
    unlocked = reached && UIActions::LevelExists(level);
    if (!unlocked)
        if (UISystem* ui = GetUI())
            if (Sprite* s = ui->SpriteOf(thumbnail))
                if (TextureLoader* textures = GetEngine().textures)
                    s->texture = textures->Find("Locked");
}

void UISwitchToLevelCallBack::Step(int direction) {
    UISystem* ui = GetUI();
    if (!ui)
        return;
    if (jump < 0)
        ui->MoveFocusColumn(direction > 0);
    else
        ui->focusIndex = jump;
}

void UISwitchToLevelCallBack::Invoke() {
    UISystem* ui = GetUI();
    LevelLoader* loader = Levels();
    // The lock is tested before the sound plays, so a locked thumbnail stays silent.
    if (!unlocked || !ui || !loader)
        return;
    PlayUnowned(sound);
    loader->startLevel = level;
    ui->StartFadeAndSwitch(1.0f, SceneIndexGameplay);
}

void UINextSetOfLevelsCallBack::Run() {
    UISystem* ui = GetUI();
    Transform* hidden = ui ? ui->TransformOf(hide) : nullptr;
    if (!hidden)
        return;
    // The pages swap only if the one to hide is on show; otherwise just the focus is set.
    if (hidden->position.x == 0) {
        ui->MovePage(hide, {5000, 5000});
        ui->MovePage(show, {0, 0});
    }
    // A count of 12 gives four columns and the 9 passed by the "next" button gives three.
    ui->SetFocusPanel(show, levelCount > 11 ? 4 : 3, 3);
}
