#pragma once
// The menus: panels of selectable elements, what is hovered or focused, the
// callbacks that run, the cursor, the fades, and the UI layer's drawing.
// Frame system 17.
//
//   Update   coroutines -> candidate (focus list or hit test) -> hover exit/enter
//            -> slide, press, steps -> uiCapture -> cursor -> F10 hides the HUD
//   Draw     every visible UI sprite through the UI projection, then every text
//   Receive  3 rebuilds everything, 6 pulses the fade on a jump, 7 shows the
//            level's name, 19 answers a change of input device
//
// Navigation: the gamepad and, our addition, the arrow keys with Enter walk the
// focus list of the top panel; the mouse hit-tests under the pointer. The first
// arrow key takes the keyboard into focus navigation, the next pointer move or
// click gives the pointer back.
//
// The panels themselves are built in MenuBuilder; their actions are in
// UICallbacks. Every element is an entity in the shared managers (UI transform
// 15, UI sprite 16, text 10, selectable 17), destroyed with the world on every
// scene change and built again on the scene-changed message.
#include "core/CoroBehaviour.h"
#include "core/ISystem.h"
#include "core/Math.h"
#include "ecs/Observer.h"
#include "ui/UISelectable.h"
#include <deque>
#include <functional>
#include <limits>
#include <string>
#include <vector>

class World;
struct Text;
struct Sprite;
struct Transform;

class UISystem : public ISystem, public Listener, public CoroBehaviour {
public:
    // The panel list, in build order.
    enum PanelEntry {
        PanelHUD, PanelMainMenu, PanelPause, PanelOptions, PanelHowToPlay, PanelCredits,
        PanelLevelSelect, PanelConfirm, PanelControllerNotice, PanelEntryCount,
    };
    static constexpr int WholeList = 0; // column height: one column of the whole focus list

    explicit UISystem(World* world = nullptr);
    ~UISystem() override;
    std::string GetName() override { return "UISystem"; }
    bool Init() override;
    void Update(float dt) override;
    void Draw() override;
    void Receive(const Message& message) override;

    // Building (MenuBuilder). With a parent the position is an offset from it and
    // the size is the element's own; `image` null gives an invisible sprite.
    Entity CreateUIElement(const char* name, Vec3 position, Vec3 size, const char* image, bool selectable,
                           UISelectable** out, Entity parent, int shader = 2);
    // A centred text in the given font; with a parent it shows and hides with it.
    Entity CreateUIText(const char* name, const char* font, const std::wstring& text, Vec2 offset, float scale,
                        Vec4 colour, Entity parent);

    // Panels.
    void SetPanelActive(Entity element, bool on);
    void SetFocusPanel(Entity panel, int columns, int columnHeight);
    void ClearFocus();
    void MoveFocusColumn(bool right);
    // Closes the top panel; with openPause opens the pause menu instead. True when
    // no panel is open any more and the game may resume.
    bool Back(bool openPause);
    // The confirm dialog with a question image; either answer may be empty.
    void ShowConfirm(std::function<void()> onYes, std::function<void()> onNo, const std::string& question);
    // Switches panel-list entry on, focuses it and pushes it on the stack.
    void OpenPanel(int entry, int columns = 1, int columnHeight = WholeList);
    // The close-own-panel step of the callbacks: pops the top, switches the
    // owner's parent off, focuses the new top.
    void ClosePanelOf(Entity owner);
    // Pops the options panel and focuses what lies under it.
    void CloseOptions();
    // Options changed and not applied are thrown away: the saved file again.
    void DiscardOptionChanges();
    void ShowFirstLevelPage();
    // Moves a page and its selectable (children's transforms follow).
    void MovePage(Entity page, Vec2 position);
    Entity PanelRoot(int entry) const {
        return entry >= 0 && entry < static_cast<int>(panels.size()) ? panels[entry] : NoEntity;
    }
    bool IsTopPanel(int entry) const;
    // The HUD shown or hidden (scripted sequences hide it).
    void ShowHUD(bool on) { SetPanelActive(PanelRoot(PanelHUD), on); }
    void SetPointerActive(bool active);

    // Animations (coroutines on this system).
    void StartFadeAndSwitch(float duration, int scene);
    void StartNewGameAnimation();
    void StartSceneFadeIn();
    // The overlay from `from` to `to` alpha in `colour` over `seconds` (the scripted
    // sequences' fades to black or white).
    void StartScreenFade(Vec3 colour, float from, float to, float seconds);
    // The scripted sequences' overlay: from its colour now to `colour` over
    // `seconds`; or up to `colour` and back to clear (alpha -t(t - 2), t 0 to 2).
    void FadeOverlayTo(Vec4 colour, float seconds);
    void FlashOverlay(Vec4 colour, float seconds);
    // The ending's credits: their content alone over the room, the HUD off, the
    // texts in `textColour`; the main menu then fades in from light grey.
    void StartEndingCredits(Vec4 textColour);

    // Component lookups (null when the entity has none).
    UISelectable* Selectable(Entity e);
    Sprite* SpriteOf(Entity e);
    Transform* TransformOf(Entity e);
    Text* TextOf(Entity e);
    // Sets a sprite's frame when the texture has it.
    void SetFrame(Entity e, int frame);
    bool Exists(Entity e) const;
    World& TheWorld() const;

    // The panel list and the open panels (the back is the top).
    std::vector<Entity> panels;
    std::deque<Entity> panelStack;
    std::vector<int> focus;   // selectable indices of the focused panel's leaves
    int focusIndex = 0;       // reduced modulo the list length when used
    int gridColumns = 1;
    int columnHeight = 0;
    int hovered = -1;         // selectable index, or -1

    Entity cursor = NoEntity;
    Vec2 cursorSize{24, 30};
    Entity fadeOverlay = NoEntity;
    Entity levelNameText = NoEntity;
    Entity confirmRoot = NoEntity;
    Entity confirmQuestion = NoEntity;
    Entity keyMap = NoEntity;
    Entity journalCover = NoEntity;
    Entity titleArt = NoEntity;
    Entity creditsRoot = NoEntity;
    Entity levelPages[2] = {NoEntity, NoEntity}; // first and second page of the level select
    Entity confirmButtons[2] = {NoEntity, NoEntity}; // Yes, No
    // The options refresh: resolution label, music knob, sound knob, then the
    // controller, hints and fullscreen toggles.
    enum OptionsItem { OptionLabel, OptionMusicKnob, OptionSoundKnob, OptionController, OptionHints, OptionFullscreen, OptionCount };
    Entity options[OptionCount] = {};

    bool newGameRequested = false;
    bool endingReturn = false;   // the next scene fade-in starts from light grey
    bool creditsRunning = false; // a credits scroll runs; closing the window during a sequence clears it
    bool busy = false;           // no element callbacks run (fades, the new-game animation)
    bool keyboardFocus = false;  // the arrow keys walk the focus list
    Mat4 uiProjection;

private:
    struct MenuInput {
        bool previous = false, next = false, left = false, right = false;
        bool confirm = false, pointerHeld = false, slideLeft = false, slideRight = false;
    };
    MenuInput ReadMenuInput();
    int Candidate(const MenuInput& in, Vec2 mouse);
    void RunCallbacks(const MenuInput& in);
    void Rebuild();
    void DestroyOwnEntities();
    void ShowLevelName();
    void OnInputDevice(bool gamepad);
    void OnRoomTransit(const Message& message);
    void SetOverlay(Vec3 colour, float alpha);
    void Remember(Entity e) { m_owned.push_back(e); }

    World* m_world;
    std::vector<Entity> m_owned;   // every entity the UI made since the last rebuild
    std::vector<int> m_walk;       // scratch for the tree walks
    int m_dragged = -1;            // the knob the held pointer drags, or -1
    Vec2 m_lastMouse;
    bool m_haveMouse = false;
};

UISystem* GetUI();

// Inside a UI coroutine: calls each(elapsed) once a frame for `seconds`, and
// returns early when the coroutine is being driven to its end.
template <typename Each>
void EveryFrameFor(FrameTimeSource& source, float seconds, Each each) {
    float elapsed = 0;
    while (elapsed < seconds) {
        each(elapsed);
        source();
        if (source.get() == std::numeric_limits<float>::max())
            return;
        elapsed += source.get();
    }
}
