/*
 * Builds the game's menus element by element through UISystem and runs two animations over them,
 * the credits scroll and the controller notice. BuildPanels calls one builder per panel; each adds
 * its root to ui.panels, hangs pictures, texts and buttons under it and leaves the panel off.
 * Elements needed later are kept in fields of UISystem, such as creditsRoot, options and
 * levelPages, which is how RefreshOptions, the animations and the callbacks find them again. The
 * animations are coroutines that wait a frame at a time, so they look entities up afresh and have
 * to cope with panels closed or rebuilt meanwhile.
 */
#include "ui/MenuBuilder.h"
#include "audio/AudioSystem.h"
#include "content/LevelLoader.h"
#include "core/Engine.h"
#include "core/Input.h"
#include "ecs/Message.h"
#include "ecs/MessageSystem.h"
#include "ecs/Transform.h"
#include "ecs/World.h"
#include "render/Sprite.h"
#include "render/Text.h"
#include "render/TextureLoader.h"
#include "settings/SettingsLoader.h"
#include "ui/Credits.h"
#include "ui/UICallbacks.h"
#include "ui/UISystem.h"
#include <algorithm>
#include <cstdio>
#include <limits>

namespace {
constexpr const char* Font = "journalWritting48c";
constexpr Vec4 Black{0, 0, 0, 1};
// Alpha 0 hides a text without removing it; the credits texts start with this colour and are set
// back to it when the scroll ends.
constexpr Vec4 Clear{0, 0, 0, 0};
using Press = std::unique_ptr<UICallback>;

// Can be null, so the callers here check the result and fall back to volume 0 or resolution frame
// 0.
SettingsLoader* Settings() { return GetEngine().settings; }

// Appends the new root to ui.panels, so the order in which the builders run fixes the panel's
// place in that list. The root is made selectable because code such as StartControllerNotice
// reaches a panel's texts through its UISelectable.
Entity Root(UISystem& ui, const char* name, Vec2 at, Vec2 size) {
    Entity root = ui.CreateUIElement(name, {at.x, at.y, 0}, {size.x, size.y, 1}, nullptr, true, nullptr, NoEntity);
    ui.panels.push_back(root);
    return root;
}

// A picture that is not selectable, showing one frame of its sheet.
Entity Picture(UISystem& ui, Entity parent, const char* name, const char* image, int frame, Vec2 at, Vec2 size,
               int shader = ShaderTexture) {
    Entity e = ui.CreateUIElement(name, {at.x, at.y, 0}, {size.x, size.y, 1}, image, false, nullptr, parent, shader);
    ui.SetFrame(e, frame);
    return e;
}

// Makes an element that can take callbacks but gives it none. A caller that wants to set them
// passes `out` to receive the UISelectable; the others attach them later or leave the slots empty.
Entity Selectable(UISystem& ui, Entity parent, const char* name, const char* image, Vec2 at, Vec2 size,
                  UISelectable** out = nullptr, int shader = ShaderTexture) {
    return ui.CreateUIElement(name, {at.x, at.y, 0}, {size.x, size.y, 1}, image, true, out, parent, shader);
}

// Frame 0 normal, frame 1 highlighted while hovered.
Entity Button(UISystem& ui, Entity parent, const char* name, const char* image, Vec2 at, Vec2 size, Press press,
              int shader = ShaderTexture) {
    // Stays null if no selectable is handed back; the element is then still returned, only without
    // callbacks.
    UISelectable* s = nullptr;
    Entity e = Selectable(ui, parent, name, image, at, size, &s, shader);
    if (s) {
        HoverCallbacks hover = ButtonHover();
        // The slots are press, hover enter, hover exit and slide; a button has no slide action.
        // Ownership of the callbacks moves to the selectable.
        s->SetCallbacks(std::move(press), std::move(hover.enter), std::move(hover.exit), nullptr);
    }
    return e;
}

// "uiOnOff.png": 0 off lit, 1 off, 2 on lit, 3 on.
void GiveToggle(UISystem& ui, Entity toggle, Press press) {
    UISelectable* s = ui.Selectable(toggle);
    // The cast is not checked at run time, so `press` has to hold a UIToggleCallback. The state is
    // read here because `press` is empty once it has been moved into the selectable below.
    auto* state = static_cast<UIToggleCallback*>(press.get());
    bool on = state && state->state;
    if (s) {
        HoverCallbacks hover = ToggleHover();
        s->SetCallbacks(std::move(press), std::move(hover.enter), std::move(hover.exit), nullptr);
    }
    // Starts on an unlit frame, 3 or 1. ToggleHover then subtracts 1 on enter and adds it back on
    // exit, so starting on a lit frame would shift the pair.
    ui.SetFrame(toggle, on ? 3 : 1);
}

// Gives a volume knob its four callbacks, replacing those it had. Kind 1 is the music volume, any
// other kind the sound effects, as UISoundMusicSlider::Store reads it.
void GiveKnob(UISystem& ui, Entity knob, int kind) {
    if (UISelectable* s = ui.Selectable(knob)) {
        HoverCallbacks hover = ButtonHover();
        // Press and slide get separate slider objects that differ in the last argument alone,
        // since each slot owns its callback.
        s->SetCallbacks(std::make_unique<UISoundMusicSlider>(kind, UISoundMusicSlider::TrackWidth, true),
                        std::move(hover.enter), std::move(hover.exit),
                        std::make_unique<UISoundMusicSlider>(kind, UISoundMusicSlider::TrackWidth, false));
    }
}

// Maps a volume to the knob's x relative to the middle of its track: 0 gives -50, 0.75 gives 25
// and 1 gives 50. UISoundMusicSlider::Store does the reverse from its own width, so the 100 here
// and that width have to agree.
float KnobOffset(float volume) { return 100 * std::clamp(volume, 0.0f, 1.0f) - 50; }

int ResolutionFrame() {
    SettingsLoader* s = Settings();
    // The index doubles as the frame of the resolution label, so it is held within the table: 9
    // becomes 6, and missing settings give 0.
    return std::clamp(s ? s->m_resolutionIndex : 0, 0, kResolutionCount - 1);
}

// Lays a 4000 by 4000 sheet over the screen behind a panel. Credits and level select pass
// `selectable` as true, the other panels leave it a plain picture.
void Dimmer(UISystem& ui, Entity root, const char* name = "GreyOut", bool selectable = false) {
    ui.CreateUIElement(name, {0, 0, 0}, {4000, 4000, 1}, "GreyOut", selectable, nullptr, root);
}
void Page(UISystem& ui, Entity root, const char* name = "SettingsBackground", bool selectable = false) {
    ui.CreateUIElement(name, {0, 0, 0}, {984.2f, 1024.8f, 1}, "SettingsBackground.png", selectable, nullptr, root);
}

// ---- The panels, in the order of the panel list --------------------------------

void BuildHUD(UISystem& ui) {
    Entity root = Root(ui, "OptionsPanel", {0, 0}, {4000, 4000});
    // Parent of the two buttons below, whose positions are therefore relative to it: pause at -50
    // ends up at x 740.
    Entity bar = Selectable(ui, root, "OptionsPanel", "uiGameUI.png", {790, 475}, {200, 50});
    Selectable(ui, root, "OptionsPanel", "uiGameUI.png", {0, 475}, {250, 50});
    // The element names repeat across panels and do not identify anything, so the text's entity is
    // kept in `ui` for later access.
    ui.levelNameText = ui.CreateUIText("idk", Font, L"Level 01", {-5, 470}, 1, Black, root);
    LevelLoader* loader = GetEngine().levelLoader;
    // The text built as "Level 01" gives way to the loader's current level. The copy widens one
    // char at a time, which suits plain ASCII names like these.
    if (Text* t = ui.TextOf(ui.levelNameText); t && loader)
        t->SetText(std::wstring(loader->currentLevel.begin(), loader->currentLevel.end()));
    Button(ui, bar, "pause", "uiPause.png", {-50, 0}, {77, 34.75f}, std::make_unique<UITurnPanelOnWithPauseCallBack>("uiPress"));
    Button(ui, bar, "Reset", "uiReset.png", {50, 0}, {77, 34.75f}, std::make_unique<UIResetLevelCallBack>("uiPress"));
    ui.SetPanelActive(root, false);
}

void BuildMainMenu(UISystem& ui, float x) {
    Entity root = Root(ui, "BackPanel", {x, 0}, {500, 1000});
    // Kept in `ui`, as is the title art below, so that code outside this builder can reach both
    // pictures.
    ui.journalCover = Picture(ui, root, "JournalBackground", "JournalCover", 0, {65, 0}, {984.2f, 1024.8f}, ShaderDissolve);
    if (Sprite* cover = ui.SpriteOf(ui.journalCover))
        cover->colour = Black;
    ui.titleArt = Picture(ui, root, "Title", "uiTitleArt.png", 0, {0, 350}, {660, 120});
    const Vec2 size{512, 72};
    Button(ui, root, "StartGame", "uiNewGame.png", {0, 200}, size, std::make_unique<UIStartNewGameCallback>("uiPress"));
    Button(ui, root, "ContinueGame????", "uiContinue.png", {0, 100}, size,
           std::make_unique<UIContinueGameCallback>("uiPageForward"));
    Button(ui, root, "LevelSelect", "uiLeveSelect.png", {0, 0}, size,
           std::make_unique<UITurnLevelSelectOnCallBack>(UISystem::PanelLevelSelect, "uiPageForward", 3, 4));
    Button(ui, root, "SettingsSelect", "uiHowToPlay.png", {0, -100}, size,
           std::make_unique<UITurnPanelOnCallBack>(UISystem::PanelHowToPlay, "uiPageForward"));
    Button(ui, root, "SettingsSelect", "uiOption.png", {0, -200}, size,
           std::make_unique<UITurnPanelOnCallBack>(UISystem::PanelOptions, "uiPageForward"));
    Button(ui, root, "Credits", "uiCredits.png", {0, -300}, size,
           std::make_unique<UITurnPanelOnCreditsCallBack>(UISystem::PanelCredits, "uiPageForward"));
    Button(ui, root, "ExitGame", "uiQuitGame.png", {0, -400}, size, std::make_unique<UIQuitGameCallback>("uiPageBackward"));
    ui.SetPanelActive(root, false);
}

void BuildPause(UISystem& ui) {
    // The fade overlay belongs to no panel and is always shown; its alpha fades.
    ui.fadeOverlay = ui.CreateUIElement("faing panel", {0, 0, 8}, {1920, 1080, 1}, "white_pixel", false, nullptr, NoEntity);
    // The colour is set to black once here, so a fade has just the alpha left to change.
    if (Sprite* s = ui.SpriteOf(ui.fadeOverlay))
        s->colour = Black;
    // The overlay above was created directly and not through Root, so it takes no place in
    // ui.panels and the pause panel keeps its own.
    Entity root = Root(ui, "PausePanel", {0, 0}, {984.2f, 1024.8f});
    Dimmer(ui, root);
    Page(ui, root);
    Picture(ui, root, "PauseAnnouce", "uiTitles.png", 3, {100, 280}, {375, 75});
    const Vec2 size{512, 70};
    Button(ui, root, "ResumeGame", "uiResumeGame.png", {0, 180}, size,
           std::make_unique<UITurnSelfOffWithUnpauseCallback>("uiPress"));
    Button(ui, root, "HowToPlay", "uiHowToPlay.png", {0, 80}, size,
           std::make_unique<UITurnPanelOnCallBack>(UISystem::PanelHowToPlay, "uiPress"));
    Button(ui, root, "Options", "uiOption.png", {0, -20}, size,
           std::make_unique<UITurnPanelOnCallBack>(UISystem::PanelOptions, "uiPress"));
    Button(ui, root, "ToMenu", "uiTomenu.png", {0, -120}, size, std::make_unique<UISwitchToMainMenuCallBack>("uiPress"));
    Button(ui, root, "Credits", "uiCredits.png", {0, -220}, size,
           std::make_unique<UITurnPanelOnCreditsCallBack>(UISystem::PanelCredits, ""));
    Button(ui, root, "QuitGame", "uiQuitGame.png", {0, -330}, size, std::make_unique<UIQuitGameCallback>("uiPress"));
    ui.SetPanelActive(root, false);
}

// Builds the options page in two passes: first the bare elements, whose entities go into
// ui.options, then RefreshOptions, which reads the settings and attaches the callbacks. That way
// opening state and a later refresh come from the same code.
void BuildOptions(UISystem& ui, float x) {
    Entity root = Root(ui, "OptionsPanel", {x, 0}, {984.2f, 1024.8f});
    Dimmer(ui, root);
    Page(ui, root);
    struct Caption {
        const char* name;
        const char* image;
        int frame;
        Vec2 at, size;
    };
    const Caption captions[] = {
        {"Options", "uiTitles.png", 7, {40, 380}, {375, 75}},
        {"Sound", "uiTitles.png", 8, {50, 180}, {375, 75}},
        {"Music", "uiTitles.png", 2, {-60, 120}, {375, 75}},
        {"SDF", "uiTitles.png", 9, {-60, 40}, {375, 75}},
        {"ToggleInGameHints", "InGameTips.png", 0, {-100, -120}, {512, 512}},
        {"ToggleController", "uiTitles.png", 0, {-60, -40}, {375, 75}},
        {"ToggleFullSCreen", "uiTitles.png", 1, {-60, -200}, {375, 75}},
        {"Res", "uiTitles.png", 6, {-110, -280}, {375, 75}},
    };
    for (const Caption& c : captions)
        Picture(ui, root, c.name, c.image, c.frame, c.at, c.size);
    // Frame i of this sheet goes with kResolutions[i]. The entity is also handed to both arrows
    // below, which set its frame after a step.
    Entity label = Picture(ui, root, "PlaceHolder", "ui_resolution.png", ResolutionFrame(), {110, -280}, {144, 33});
    ui.options[UISystem::OptionLabel] = label;

    SettingsLoader* settings = Settings();
    struct Slider {
        const char* track;
        const char* knob;
        float y;
        int kind;
        UISystem::OptionsItem item;
    };
    // Kind 1 pairs with `volume` and the music knob, kind 0 with `sfxVolume` and the sound knob.
    // RefreshOptions repeats this pairing, so change both together.
    const Slider sliders[] = {{"GlobalSound", "GlobalSound", 120, 1, UISystem::OptionMusicKnob},
                              {"sfdsound", "sliderslider", 40, 0, UISystem::OptionSoundKnob}};
    for (const Slider& s : sliders) {
        // The knob hangs under this track, which makes its transform's x an offset from the
        // track's middle. The visible bar is a separate picture at the same place under the root.
        Entity track = Selectable(ui, root, s.track, "blank", {100, s.y}, {127, 50});
        Picture(ui, root, s.track, "SliderBackground.png", 0, {100, s.y}, {127, 50});
        // Without settings the volume counts as 0 and the knob stands at the left end, offset -50.
        float volume = settings ? (s.kind == 1 ? settings->volume : settings->sfxVolume) : 0;
        ui.options[s.item] = Selectable(ui, track, s.knob, "SliderCirlce.png", {KnobOffset(volume), 0}, {200, 50});
    }

    struct Toggle {
        const char* name;
        float y;
        UISystem::OptionsItem item;
    };
    const Toggle toggles[] = {{"ToggleController", -40, UISystem::OptionController},
                              {"ToggleHints", -120, UISystem::OptionHints},
                              {"ToggleFullscreen", -200, UISystem::OptionFullscreen}};
    for (const Toggle& t : toggles)
        ui.options[t.item] = Selectable(ui, root, t.name, "uiOnOff.png", {150, t.y}, {200, 100});
    // Has to come after both loops and the label, because it looks up the label, the knobs and the
    // toggles in ui.options.
    RefreshOptions(ui); // the knobs' and toggles' callbacks, and their frames

    // The arrow at x 20 steps the resolution by -1 and the one at x 200 by +1. Neither applies the
    // choice; that waits for the Apply button.
    Button(ui, root, "RightRes", "uiArrowLeft.png", {20, -280}, {40.8f, 67.2f},
           std::make_unique<UIResArrowCallback>(-1, label, "uiPress"));
    Button(ui, root, "LeftRes", "uiArrowRight.png", {200, -280}, {40.8f, 67.2f},
           std::make_unique<UIResArrowCallback>(1, label, "uiPress"));
    // Leaving with unsaved changes opens a question first; see UITurnOnMainMenuCallback::Run.
    Button(ui, root, "Back", "uiBack.png", {-100, -380}, {150, 150}, std::make_unique<UITurnOnMainMenuCallback>("uiPageBackward"));
    Button(ui, root, "Apply", "uiApply.png", {100, -380}, {150, 78}, std::make_unique<UIApplyCallback>("uiPress"));
    ui.SetPanelActive(root, false);
}

void BuildHowToPlay(UISystem& ui, float x) {
    Entity root = Root(ui, "PausePanel", {x, 0}, {984.2f, 1024.8f});
    Dimmer(ui, root);
    Page(ui, root);
    Picture(ui, root, "HowToPlay", "uiHowToPlay.png", 0, {0, 280}, {768, 105});
    Input* input = GetEngine().input;
    // Frame 1 is shown in gamepad mode and frame 0 otherwise, also when there is no input system.
    // The mode is read once at build time, so a later switch has to set the frame through
    // ui.keyMap.
    ui.keyMap = Picture(ui, root, "HowToPlay", "uiHowToPlay_KeyMap.png", input && input->gamepadMode ? 1 : 0, {0, -50},
                        {432, 486});
    Button(ui, root, "Back", "uiBack.png", {-100, -380}, {150, 150}, std::make_unique<UITurnSelfOffCallback>("uiPress"));
    ui.SetPanelActive(root, false);
}

// One column from y = -300 down, below the page, for the scroll to bring up.
void BuildCreditsContent(UISystem& ui, Entity content) {
    // Must stay the first selectable child of the content: StartCreditsScroll takes the front of
    // the children for the logo and changes its texture and colour.
    Entity logo = Selectable(ui, content, "aaaaaaaaaaaa", "Kestrow_BLACK_1024px.png", {0, -300}, {512, 123});
    ui.CreateUIText("test Text", Font, L"A Kestrow Interactive game", {0, -450}, 0.5f, Clear, content);
    Entity title = Selectable(ui, content, "aaaaaaaaaaaa", "uiTitleArt.png", {0, -600}, {550, 100});
    // Hidden until the scroll fades them in; the scroll gives the logo its colour.
    for (Entity e : {logo, title})
        if (Sprite* s = ui.SpriteOf(e))
            s->colour = {1, 1, 1, 0};
    // Running y of the next line, starting 140 below the title art. For example, a heading first
    // is placed at -770 and leaves y at -832; a name then sits at -832 and leaves -886; a notice
    // after it sits at -878 and leaves -926.
    float y = -740;
    for (const CreditLine& line : CreditLines()) {
        switch (line.kind) {
        case CreditLine::Heading:
            // Extra space before a heading sets it apart from the block above; the larger step
            // after it makes room for the bigger text.
            y -= 30;
            ui.CreateUIText("test Text", Font, line.text, {0, y}, 0.8f, Clear, content);
            y -= 62;
            break;
        case CreditLine::Name:
            ui.CreateUIText("test Text", Font, line.text, {0, y}, 0.7f, Clear, content);
            y -= 54;
            break;
        case CreditLine::Notice:
            // Raised by 8 without changing y, so the half-size text sits closer to the line above
            // while the steps stay regular.
            ui.CreateUIText("test Text", Font, line.text, {0, y + 8}, 0.5f, Clear, content);
            y -= 40;
            break;
        // Places nothing and just opens 90 units of space.
        case CreditLine::Gap: y -= 90; break;
        }
    }
}

void BuildCredits(UISystem& ui, float x) {
    Entity root = Root(ui, "OptionsPanel", {x, 0}, {984.2f, 1024.8f});
    // The scrolling items get a parent of their own, so that CollectCredits picks up neither the
    // page nor the Back button, which hang under the panel root and must stay still.
    ui.creditsRoot = Selectable(ui, root, "OptionsPanel", "blank", {0, 0}, {984.2f, 1024.8f});
    Dimmer(ui, root, "GreyOut123", true);
    Page(ui, root, "GreyOut1241441", true);
    BuildCreditsContent(ui, ui.creditsRoot);
    Button(ui, root, "Back", "uiBack.png", {-100, -380}, {150, 150}, std::make_unique<UITurnSelfOffCallback>("uiPageBackward"));
    ui.SetPanelActive(root, false);
}

// Thumbnails of one page: numbers laid out column by column, top to bottom.
struct ThumbColumn {
    float x;
    int levels[3]; // 0: an empty cell
};

void Thumbnails(UISystem& ui, Entity page, const char* name, const ThumbColumn* columns, int count) {
    // Row centres 260 apart, so the 256-unit thumbnails leave a gap of 4.
    const float rows[3] = {300, 40, -220};
    for (int c = 0; c < count; ++c)
        for (int r = 0; r < 3; ++r) {
            int n = columns[c].levels[r];
            if (n <= 0)
                continue;
            char image[32], level[24];
            // Both buffers hold any int with its sign. The two-digit padding matters for the level
            // name, because progress is compared as text: "Level 03" sorts before "Level 12",
            // while "Level 3" would not.
            std::snprintf(image, sizeof image, "ThumbNailLevel%d", n);
            std::snprintf(level, sizeof level, "Level %02d", n);
            UISelectable* s = nullptr;
            Entity thumb = Selectable(ui, page, name, image, {columns[c].x, rows[r]}, {256, 256}, &s, ShaderMultiTexture);
            if (!s)
                continue;
            HoverCallbacks hover = ButtonHover();
            // The constructor itself may swap the thumbnail's texture for the locked one. It is
            // given `thumb` because the callback's owner is not written until the selectable takes
            // it.
            s->SetCallbacks(std::make_unique<UISwitchToLevelCallBack>(level, thumb, "uiPress"), std::move(hover.enter),
                            std::move(hover.exit), nullptr);
        }
}

// Builds the level select as two pages under one root, both left active beneath it; which one is
// seen depends on position, with the other parked far off screen.
void BuildLevelSelect(UISystem& ui) {
    Entity root = Root(ui, "OptionsPanel", {0, 0}, {56000, 56000});
    Dimmer(ui, root, "GreyOut", true);
    Selectable(ui, root, "GreyOut", "LevelSelectBackground.png", {0, 0}, {1500.8f, 1024.8f});
    Entity first = Selectable(ui, root, "Holder of IV laytens", "blank", {0, 0}, {4000, 4000});
    Entity second = Selectable(ui, root, "Holder of III laytens", "blank", {0, 0}, {4000, 4000});
    ui.levelPages[0] = first;
    ui.levelPages[1] = second;

    // Filled by column but numbered across in pairs: the left half reads 1 2, 3 4, 5 6 from top to
    // bottom and the right half 7 8, 9 10, 11 12.
    const ThumbColumn firstPage[] = {{-500, {1, 3, 5}}, {-225, {2, 4, 6}}, {225, {7, 9, 11}}, {500, {8, 10, 12}}};
    Thumbnails(ui, first, "LevelP01", firstPage, 4);
    Button(ui, first, "menu", "uiTomenu.png", {-200, -400}, {512, 70},
           std::make_unique<UITurnLevelSelectOffCallback>("uiPageBackward", -1));
    Button(ui, first, "next", "uiNext.png", {500, -400}, {150, 150},
           std::make_unique<UINextSetOfLevelsCallBack>(first, second, 9, "uiPageBackward", -1));

    // The last column is built separately, after the Back button, and the creation order matters
    // to the jump numbers. Counting from 0, eight thumbnails take 0 to 7, Back is 8, level 20 is 9
    // and the menu button is 10, which fits the jumps of 10 on Back and 8 on the menu button.
    // Adding a thumbnail means recounting them.
    const ThumbColumn secondPage[] = {{-500, {13, 15, 17}}, {-225, {14, 16, 18}}, {225, {19, 21, 0}}};
    const ThumbColumn lastColumn[] = {{500, {20, 0, 0}}};
    Thumbnails(ui, second, "LevelP02", secondPage, 3);
    Button(ui, second, "Back", "uiBack.png", {-500, -400}, {150, 150},
           std::make_unique<UINextSetOfLevelsCallBack>(second, first, 12, "uiPageForward", 10));
    Thumbnails(ui, second, "LevelP02", lastColumn, 1);
    Button(ui, second, "menu", "uiTomenu.png", {-200, -400}, {512, 70},
           std::make_unique<UITurnLevelSelectOffCallback>("uiPageBackward", 8));

    // An x of 0 marks the page on show; UINextSetOfLevelsCallBack and UITurnLevelSelectOnCallBack
    // test for exactly that value, so the visible page has to sit at 0.
    ui.MovePage(second, {5000, 5000});
    ui.MovePage(first, {0, 0});
    ui.SetPanelActive(root, false);
}

// Builds one dialog that serves for every question. ShowConfirm is given the picture and the
// answers each time, so the question image here is a first filling and the two buttons get no
// callbacks yet.
void BuildConfirm(UISystem& ui) {
    Entity root = Root(ui, "ConBackPanel", {0, 0}, {3840, 2160});
    ui.confirmRoot = root;
    Picture(ui, root, "geybox", "GreyOut", 0, {0, 0}, {3840, 2160});
    Picture(ui, root, "Background", "uiConfirm.png", 0, {0, 0}, {600, 600});
    ui.confirmQuestion = Picture(ui, root, "Topic", "uiYes.png", 0, {0, 100}, {1024, 1024});
    ui.confirmButtons[0] = Selectable(ui, root, "Yes", "uiYes.png", {-100, -100}, {91, 65});
    ui.confirmButtons[1] = Selectable(ui, root, "No", "uiNo.png", {100, -100}, {91, 70});
    ui.SetPanelActive(root, false);
}

void BuildControllerNotice(UISystem& ui) {
    Entity root = Root(ui, "OptionsPanel", {650, -500}, {56000, 56000});
    // The text belongs to the panel root, and StartControllerNotice finds it in the root's list of
    // texts to fade it.
    ui.CreateUIText("test Text", Font, L"Controller Detected", {0, 0}, 1, {1, 1, 1, 1}, root);
    ui.SetPanelActive(root, false);
}

// Every text and selectable child of the credits content, moved together.
struct CreditsItems {
    // Entities rather than component pointers, so a coroutine can hold them across frames and look
    // the components up each time.
    std::vector<Entity> texts, children;
};
// Gathers the items under ui.creditsRoot, or returns empty lists when the root or the component
// manager is missing, in which case moving and fading do nothing.
CreditsItems CollectCredits(UISystem& ui) {
    CreditsItems items;
    UISelectable* root = ui.Selectable(ui.creditsRoot);
    World& world = ui.TheWorld();
    auto* manager = world.Manager<UIManager>(0, CUISelectable);
    if (!root || !manager)
        return items;
    items.texts = root->texts;
    // The children are stored as indices into the UISelectable manager, so each is resolved to its
    // entity here, and slots without one are skipped.
    for (int child : root->children)
        if (UISelectable* s = manager->At(child); s && s->entity)
            items.children.push_back(s->entity);
    return items;
}

// Shifts all items by dy. A selectable child keeps its place twice, in the transform and as an
// absolute position in UISelectable, and both have to move by the same amount, as CreditsAlpha is
// fed from the second.
void MoveCredits(UISystem& ui, const CreditsItems& items, float dy) {
    for (Entity e : items.texts)
        if (Text* t = ui.TextOf(e))
            t->position.y += dy;
    for (Entity e : items.children) {
        if (Transform* t = ui.TransformOf(e)) {
            t->position.y += dy;
            t->dirty = true;
        }
        if (UISelectable* s = ui.Selectable(e))
            s->position.y += dy;
    }
}

// Gives the opacity for a height outside the band, over a ramp 100 units long on each side. With a
// band of -250 to 250, y -300 gives 0.5, y -350 or lower gives 0, and y 275 gives 0.75. Inside the
// band an item keeps the alpha its last step on the ramp gave it.
float CreditsAlpha(float y, float low, float high) {
    if (y < low)
        return std::clamp((y - (low - 100)) / 100, 0.0f, 1.0f);
    if (y > high)
        return std::clamp(1 - (y - high) / 100, 0.0f, 1.0f);
    return -1; // inside the band: unchanged
}
} // namespace

void BuildPanels(UISystem& ui, bool mainMenuScene) {
    // The menu's root is 500 wide and the pages 984.2, and in the main-menu scene they get
    // slightly different offsets, -485 and -450.
    float menuX = mainMenuScene ? -485.0f : 0.0f;
    float pageX = mainMenuScene ? -450.0f : 0.0f;
    // The calls fill ui.panels in this order, so into an empty list the HUD goes to 0, the main
    // menu to 1 and so on up to the controller notice at 8. A panel inserted in between would move
    // the ones after it.
    BuildHUD(ui);
    BuildMainMenu(ui, menuX);
    BuildPause(ui);
    BuildOptions(ui, pageX);
    BuildHowToPlay(ui, pageX);
    BuildCredits(ui, pageX);
    BuildLevelSelect(ui);
    BuildConfirm(ui);
    BuildControllerNotice(ui);
}

void RefreshOptions(UISystem& ui) {
    SettingsLoader* settings = Settings();
    ui.SetFrame(ui.options[UISystem::OptionLabel], ResolutionFrame());
    // Index 0 is music and index 1 sound effects, in both arrays; the kind passed to GiveKnob
    // below turns that round, as music is kind 1.
    const float volumes[2] = {settings ? settings->volume : 0, settings ? settings->sfxVolume : 0};
    const Entity knobs[2] = {ui.options[UISystem::OptionMusicKnob], ui.options[UISystem::OptionSoundKnob]};
    for (int i = 0; i < 2; ++i) {
        Transform* t = ui.TransformOf(knobs[i]);
        UISelectable* s = ui.Selectable(knobs[i]);
        if (!t || !s)
            continue;
        float offset = KnobOffset(volumes[i]);
        // Has to run before the transform is overwritten, because the absolute position moves by
        // the difference. With the track at x 100, going from offset -50 to 25 shifts the absolute
        // x by 75, from 50 to 125.
        s->position.x += offset - t->position.x;
        t->position.x = offset;
        t->dirty = true;
        GiveKnob(ui, knobs[i], i == 0 ? 1 : 0);
    }
    // Toggles are given new callbacks because a UIToggleCallback copies its setting when it is
    // constructed; an old one would still hold the discarded value.
    GiveToggle(ui, ui.options[UISystem::OptionController], std::make_unique<UIControllerCallback>("uiPress"));
    GiveToggle(ui, ui.options[UISystem::OptionHints], std::make_unique<UIInGameHintCallback>("uiPress"));
    GiveToggle(ui, ui.options[UISystem::OptionFullscreen], std::make_unique<UIFullScreenCallback>("uiPress"));
}

void StartControllerNotice(UISystem& ui) {
    Entity notice = ui.PanelRoot(UISystem::PanelControllerNotice);
    UISelectable* root = ui.Selectable(notice);
    if (!root)
        return;
    ui.SetPanelActive(notice, true);
    // Copied into the lambda, since the coroutine goes on after this function has returned. `ui`
    // is captured by reference and must outlive the coroutine.
    std::vector<Entity> texts = root->texts;
    auto colour = [&ui, texts](float alpha) {
        for (Entity e : texts)
            if (Text* t = ui.TextOf(e))
                t->colour = {1, 1, 1, alpha};
    };
    // An earlier notice may have left the texts at alpha 0, so full opacity is set again.
    colour(1);
    ui.StartCoroutine([&ui, notice, colour](FrameTimeSource& source) {
        float s = 0;
        while (s < 3 && ui.Exists(notice)) {
            // Waits for the next frame; the time read after it is that frame's length. The largest
            // float is a signal to finish at once, and the panel is still switched off below.
            source();
            if (source.get() == std::numeric_limits<float>::max())
                break;
            s += source.get();
            // Full opacity for two seconds, then a one-second fade: at 2.5 seconds the alpha is
            // 0.5.
            if (s > 2)
                colour(std::max(0.0f, 1 - (s - 2)));
        }
        if (ui.Exists(notice))
            ui.SetPanelActive(notice, false);
    });
}

// Starts the scroll as a coroutine over the content that BuildCredits laid out. The panel must
// already be active, because otherwise the loop is skipped and the sequence ends after the wait.
void StartCreditsScroll(UISystem& ui, float low, float high, Vec4 colour, float wait) {
    Entity content = ui.creditsRoot;
    CreditsItems items = CollectCredits(ui);
    // A band that starts lower pushes the items down by the same amount, so the logo, built at
    // -300, still begins 50 below the edge. With `low` at -400 the shift is -150.
    if (low < -250)
        MoveCredits(ui, items, low + 250);
    if (!items.children.empty())
        if (Sprite* logo = ui.SpriteOf(items.children.front())) {
            // Replaces the logo picture set at build time; if the texture is not found, the old
            // one stays and just takes the colour.
            if (TextureLoader* textures = GetEngine().textures)
                if (Texture* white = textures->Find("Kestrow_WHITE_1024px.png"))
                    logo->texture = white;
            logo->colour = colour;
        }
    // Also serves as a stop signal: when other code clears it, the loop ends at its next step.
    ui.creditsRunning = true;
    ui.StartCoroutine([&ui, content, items, low, high, colour, wait](FrameTimeSource& source) {
        EveryFrameFor(source, wait, [](float) {});
        float scrolled = 0, time = 0;
        // Looked up after the wait, since the panel may have been closed or rebuilt during it.
        UISelectable* root = ui.Selectable(content);
        if (root && root->active) {
            // At 50 units a second this makes a travel of about 5900 units. With a band up to 250,
            // an item built below about -5550 would not have faded out by the end, so a longer
            // credits list needs a longer time.
            while (time < 118) {
                Engine& engine = GetEngine();
                Input* input = engine.input;
                float dt = source.get();
                if (dt == std::numeric_limits<float>::max())
                    break; // driven to its end
                bool fast = input && (input->IsDown(43) || input->IsDown(27));
                // Time and distance are both scaled by this, so holding a fast key shortens the
                // scroll but covers the same travel. A frame of 0.02 seconds moves the items 1
                // unit, or 4 when fast.
                float u = fast ? 4 * dt : dt;
                time += u;
                if ((input && input->IsDown(0)) || !ui.creditsRunning) {
                    if (engine.audio && engine.audio->IsPlaying("CaveTrack1"))
                        engine.audio->Stop("CaveTrack1", NoEntity);
                    break;
                }
                MoveCredits(ui, items, 50 * u);
                scrolled += 50 * u;
                for (Entity e : items.texts)
                    if (Text* t = ui.TextOf(e)) {
                        // Texts take the given tint together with the alpha, while the pictures
                        // below have nothing but their alpha changed.
                        float a = CreditsAlpha(t->position.y, low, high);
                        if (a >= 0)
                            t->colour = {colour.x, colour.y, colour.z, a};
                    }
                for (Entity e : items.children) {
                    UISelectable* s = ui.Selectable(e);
                    Sprite* sprite = ui.SpriteOf(e);
                    if (!s || !sprite)
                        continue;
                    float a = CreditsAlpha(s->position.y, low, high);
                    if (a >= 0)
                        sprite->colour.w = a;
                }
                source();
                // The items are gone with the old panels, so there is nothing to move back or
                // hide, and the coroutine leaves without posting the end message.
                if (!ui.Exists(content)) {
                    ui.creditsRunning = false;
                    return; // the panels were rebuilt
                }
                // Fetched again rather than reusing `root`, as that pointer was taken before the
                // wait and may no longer be valid.
                if (UISelectable* r = ui.Selectable(content); !r || !r->active)
                    break;
            }
        }
        // Reached when the time runs out, on a stop, when the panel is closed and when it was not
        // active to begin with, so a listener hears of the end in all these cases.
        if (MessageSystem* messages = GetEngine().messageSystem)
            messages->Post(Message(MsgUISequenceDone));
        // Takes back exactly the distance this loop added, so the items do not start the next
        // scroll from where this one stopped.
        MoveCredits(ui, items, -scrolled);
        for (Entity e : items.texts)
            if (Text* t = ui.TextOf(e))
                t->colour = Clear;
        for (Entity e : items.children) // hidden; the title art keeps its own colours
            if (Sprite* s = ui.SpriteOf(e))
                s->colour.w = 0;
        ui.creditsRunning = false;
    });
}
