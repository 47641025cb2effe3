#pragma once
// In-game hints: sprites with a Tutorial component, shown while the player or the
// clone stands in the "Tutorial Trigger" region of their group, their button icons
// following the active input device. Nothing changes while "InGameHints" is off.
//
//   Receive 7   the hint list of the new room; icons for the device in use
//   Receive 8   a trigger entered or left: the group's sprites on or off
//   Receive 19  the device changed: keyboard and gamepad icon frames swapped
//   Update      with the gamepad, the aim hint shows both triggers while aiming
//
// Icon frames come in pairs: keyboard 7, 8, 6 are gamepad 0, 1, 4.
#include "core/ISystem.h"
#include "ecs/Component.h"
#include "ecs/Observer.h"
#include <vector>

struct PlayerCollision;
struct Texture;

class TutorialSystem : public ISystem, public Listener {
public:
    std::string GetName() override { return "Tutorial System"; }
    bool Init() override;
    void Update(float dt) override;
    void Receive(const Message& message) override;

    void SwitchIcons(bool gamepad);

    bool gamepadActive = false;
    std::vector<Entity> hints; // every Tutorial of the current room

private:
    static bool Enabled();
    void OnLevelStarted();
    void OnTrigger(const PlayerCollision& message);
    // Every frame-0 hint (the aim icon) shows `texture`, `wide` for the two-trigger picture.
    void ShowAimHint(Texture* texture, bool wide);

    Texture* m_triggers = nullptr; // "Gamepad_Left_RightTrigger.png"
    Texture* m_buttons = nullptr;  // "uiTutorialButtons.png"
};
