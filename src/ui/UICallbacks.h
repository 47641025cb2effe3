#pragma once
// Every action of a menu element. Each Invoke first plays its sound (unowned;
// an empty name plays nothing). The plain functions the confirm dialog runs on
// Yes and No are at the end.
//
//   hover      UIChangeSpriteIndexCallBack, UIAddSpriteIndexCallBack
//   main menu  UIStartNewGameCallback, UIContinueGameCallback, UIQuitGameCallback
//   panels     UITurnPanelOnCallBack, UITurnLevelSelectOnCallBack, UITurnPanelOnCreditsCallBack,
//              UITurnSelfOffCallback, UITurnLevelSelectOffCallback, UITurnPanelOnWithPauseCallBack,
//              UITurnSelfOffWithUnpauseCallback, UISwitchToMainMenuCallBack, UIResetLevelCallBack
//   dialog     UIConfirmYesCallback, UIConfirmNoCallback
//   options    UIFullScreenCallback, UIInGameHintCallback, UIControllerCallback,
//              UIResArrowCallback, UISoundMusicSlider, UIApplyCallback, UITurnOnMainMenuCallback
//   levels     UISwitchToLevelCallBack, UINextSetOfLevelsCallBack
#include "ui/UICallback.h"
#include <functional>
#include <memory>
#include <string>

class SettingsLoader;

// A callback that plays a sound first.
class UISoundCallback : public UICallback {
public:
    explicit UISoundCallback(std::string sound_) : sound(std::move(sound_)) {}
    void Invoke() final;
    std::string sound;

protected:
    virtual void Run() = 0;
};

class UIChangeSpriteIndexCallBack : public UISoundCallback {
public:
    UIChangeSpriteIndexCallBack(int frame_, std::string sound) : UISoundCallback(std::move(sound)), frame(frame_) {}
    int frame;

protected:
    void Run() override;
};

class UIAddSpriteIndexCallBack : public UISoundCallback {
public:
    UIAddSpriteIndexCallBack(int delta_, std::string sound) : UISoundCallback(std::move(sound)), delta(delta_) {}
    int delta;

protected:
    void Run() override;
};

class UIStartNewGameCallback : public UISoundCallback {
public:
    using UISoundCallback::UISoundCallback;

protected:
    void Run() override;
};

class UIContinueGameCallback : public UISoundCallback {
public:
    using UISoundCallback::UISoundCallback;

protected:
    void Run() override;
};

class UIQuitGameCallback : public UISoundCallback {
public:
    using UISoundCallback::UISoundCallback;

protected:
    void Run() override;
};

// Yes and No of the confirm dialog: close it, then run the answer.
class UIConfirmCallback : public UISoundCallback {
public:
    UIConfirmCallback(std::function<void()> answer_, std::string sound)
        : UISoundCallback(std::move(sound)), answer(std::move(answer_)) {}
    void Step(int direction) override;
    std::function<void()> answer; // may be empty

protected:
    void Run() override;
};
class UIConfirmYesCallback : public UIConfirmCallback {
public:
    using UIConfirmCallback::UIConfirmCallback;
};
class UIConfirmNoCallback : public UIConfirmCallback {
public:
    using UIConfirmCallback::UIConfirmCallback;
};

// The on/off options: each keeps its own copy of the setting.
class UIToggleCallback : public UISoundCallback {
public:
    UIToggleCallback(bool SettingsLoader::*setting_, std::string sound);
    bool state;

protected:
    void Run() override;

private:
    bool SettingsLoader::*m_setting;
};
class UIFullScreenCallback : public UIToggleCallback {
public:
    explicit UIFullScreenCallback(std::string sound);
};
class UIInGameHintCallback : public UIToggleCallback {
public:
    explicit UIInGameHintCallback(std::string sound);
};
class UIControllerCallback : public UIToggleCallback {
public:
    explicit UIControllerCallback(std::string sound);
};

class UIApplyCallback : public UISoundCallback {
public:
    using UISoundCallback::UISoundCallback;

protected:
    void Run() override;
};

// A volume knob on its track. In the press slot with the pointer disabled (the
// d-pad or arrow keys step it), in the slide slot following the held pointer.
class UISoundMusicSlider : public UICallback {
public:
    static constexpr float TrackWidth = 127;
    UISoundMusicSlider(int kind_, float width_, bool pointerDisabled_)
        : kind(kind_), width(width_), pointerDisabled(pointerDisabled_) {}
    void Step(int direction) override;
    void Invoke() override;

    int kind;             // 1 music, 0 sound effects
    float width;          // of the track
    bool pointerDisabled;

private:
    void MoveKnobTo(float offset);
    void Store(float offset);
};

class UITurnPanelOnCallBack : public UISoundCallback {
public:
    UITurnPanelOnCallBack(int entry_, std::string sound, int columnHeight_ = 1, int columns_ = 1)
        : UISoundCallback(std::move(sound)), entry(entry_), columnHeight(columnHeight_), columns(columns_) {}
    int entry, columnHeight, columns;

protected:
    void Run() override;
};

class UITurnLevelSelectOnCallBack : public UITurnPanelOnCallBack {
public:
    using UITurnPanelOnCallBack::UITurnPanelOnCallBack;

protected:
    void Run() override;
};

class UITurnPanelOnCreditsCallBack : public UITurnPanelOnCallBack {
public:
    UITurnPanelOnCreditsCallBack(int entry, std::string sound) : UITurnPanelOnCallBack(entry, std::move(sound)) {}

protected:
    void Run() override;
};

class UITurnPanelOnWithPauseCallBack : public UISoundCallback {
public:
    using UISoundCallback::UISoundCallback;

protected:
    void Run() override;
};

class UITurnOnMainMenuCallback : public UISoundCallback {
public:
    using UISoundCallback::UISoundCallback;

protected:
    void Run() override;
};

class UIResArrowCallback : public UISoundCallback {
public:
    UIResArrowCallback(int direction_, Entity label_, std::string sound)
        : UISoundCallback(std::move(sound)), direction(direction_), label(label_) {}
    int direction;
    Entity label;

protected:
    void Run() override;
};

class UITurnSelfOffCallback : public UISoundCallback {
public:
    using UISoundCallback::UISoundCallback;

protected:
    void Run() override;
};

// Steps within a row of buttons that are not on the grid: to a given focus
// index, or to the neighbour.
class UIJumpingCallback : public UISoundCallback {
public:
    UIJumpingCallback(std::string sound, int jump_) : UISoundCallback(std::move(sound)), jump(jump_) {}
    void Step(int direction) override;
    int jump; // -1: the neighbour

protected:
    void Run() override = 0;
};

class UITurnLevelSelectOffCallback : public UIJumpingCallback {
public:
    using UIJumpingCallback::UIJumpingCallback;

protected:
    void Run() override;
};

class UIResetLevelCallBack : public UISoundCallback {
public:
    using UISoundCallback::UISoundCallback;

protected:
    void Run() override;
};

class UITurnSelfOffWithUnpauseCallback : public UISoundCallback {
public:
    using UISoundCallback::UISoundCallback;

protected:
    void Run() override;
};

class UISwitchToMainMenuCallBack : public UISoundCallback {
public:
    using UISoundCallback::UISoundCallback;

protected:
    void Run() override;
};

// A level thumbnail: decides at construction whether its level is open.
class UISwitchToLevelCallBack : public UICallback {
public:
    UISwitchToLevelCallBack(std::string level_, Entity thumbnail, std::string sound_, int jump_ = -1);
    void Step(int direction) override;
    void Invoke() override;

    std::string level;
    std::string sound;
    int jump;
    bool unlocked;
};

class UINextSetOfLevelsCallBack : public UIJumpingCallback {
public:
    UINextSetOfLevelsCallBack(Entity hide_, Entity show_, int levelCount_, std::string sound, int jump = -1)
        : UIJumpingCallback(std::move(sound), jump), hide(hide_), show(show_), levelCount(levelCount_) {}
    Entity hide, show;
    int levelCount;

protected:
    void Run() override;
};

// The plain functions of the confirm dialog.
namespace UIActions {
void Quit();
void Resume();
void ResetLevel();
void GoToMainMenu();
void StartNewGame();
// Pauses without the pause menu (with it when `withMenu`), only in gameplay.
void PauseWithoutMenu(bool withMenu);
// A level the level list holds: the name itself, else the nearest one below
// it, else the first level.
std::string PlayableLevel(const std::string& name);
bool LevelExists(const std::string& name);
// A new game would throw away saved progress (a later level or a corruption).
bool ProgressExists();
} // namespace UIActions

// Buttons' hover look: frame 1 with "uiHighlight" on entering, frame 0 on leaving.
struct HoverCallbacks {
    std::unique_ptr<UICallback> enter, exit;
};
HoverCallbacks ButtonHover();
HoverCallbacks ToggleHover();
