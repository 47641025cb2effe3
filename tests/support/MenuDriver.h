#pragma once
// Plays the menus as a player does, with one of three devices: the mouse
// (point and click), the keyboard (arrow keys and Enter, Escape to pause) or
// a virtual gamepad (d-pad and A, Start to pause). Elements are named as the
// menus name them; the driver finds them in the panel that shows them.
#include "core/Engine.h"
#include "core/SceneManager.h"
#include "support/EngineDriver.h"
#include "ui/UISystem.h"
#include <string>

enum class Device { Mouse, Keyboard, Gamepad };
const char* DeviceName(Device device);

class MenuDriver {
public:
    MenuDriver(EngineDriver& driver, Device device);

    // From the logo to the main menu, past its fade.
    void SkipLogoToMainMenu();
    // Steps until the scene is current and its fade from black is over.
    bool WaitForScene(int scene, double seconds = 30);

    // The nth element (in creation order) of that name under the panel-list entry.
    Entity Find(int panel, const std::string& name, int nth = 0) const;
    // Points at the element and confirms it.
    void Press(Entity element);
    void Press(int panel, const std::string& name, int nth = 0) { Press(Find(panel, name, nth)); }
    // Focuses the element, then steps it (navigate left or right) `times` times.
    void StepOn(Entity element, int direction, int times = 1);
    // Escape, Start, or a click on the HUD's pause button.
    void Pause();
    // The element hovered (mouse) or focused (keys, pad).
    void Focus(Entity element);
    // One press of a menu key (arrow keys, Enter, Escape) or pad button (d-pad, A, Start).
    enum Action { Next, Previous, Left, Right, Confirm, PauseKey };
    void Tap(Action action);
    // The mouse to a UI-space point.
    void PointAt(Vec2 ui);

    // The element the UI has hovered or focused (0 for none).
    Entity Hovered() const;
    // Pixel of a UI-space point in the driver's window.
    void ToPixel(Vec2 ui, int& x, int& y) const;

    EngineDriver& driver;
    Device device;

};

// A user settings file made from the shipped defaults with some keys replaced
// (values as JSON text), written where the game will read it.
void WriteUserSettings(const std::string& userFolder, std::initializer_list<std::pair<const char*, const char*>> keys);

UISystem& UI();
SceneManager& Scenes();
