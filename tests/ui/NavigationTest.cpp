// Hit testing, the focus list and the ways of moving through it.
#include "support/MenuDriver.h"
#include "core/Input.h"
#include "ecs/Transform.h"
#include "ecs/World.h"
#include "ui/UICallbacks.h"
#include "render/Sprite.h"
#include "scenes/WorldManagers.h"
#include <gtest/gtest.h>

namespace {
using P = UISystem;

// A bare UI over a world of its own: no engine, no textures.
struct Tree {
    // Declaration order matters here: `ui` takes the address of `world` and `manager` is looked up
    // in it, so `world` must be built first and, by C++ rules, is destroyed last.
    GameWorld world;
    UISystem ui{&world};
    UIManager& manager = *world.Manager<UIManager>(0, CUISelectable);
    // `at` is the centre relative to the parent, or absolute when the parent is NoEntity. Later
    // elements lie over earlier ones, so the order of the calls is part of a test's setup.
    Entity Add(Entity parent, Vec2 at, Vec2 size) {
        return ui.CreateUIElement("e", {at.x, at.y, 0}, {size.x, size.y, 1}, nullptr, true, nullptr, parent);
    }
    // HitTest yields an index that At turns into an element; a miss comes back as null and is
    // reported as NoEntity. Naming a panel starts the search from that panel.
    Entity Hit(Vec2 point, Entity panel = NoEntity) {
        UISelectable* s = manager.At(manager.HitTest(point, panel));
        return s ? s->entity : NoEntity;
    }
};

TEST(HitTest, TheDeepestLeafWinsAndAmongSiblingsTheLastMade) {
    Tree t;
    // Positions are centres, so in x the panel spans -100 to 300, `under` 50 to 150 and `over` 70
    // to 170. The point 100 lies in both leaves, 55 in `under` alone, 260 in the panel alone and
    // -200 outside everything.
    Entity panel = t.Add(NoEntity, {100, 0}, {400, 400});
    Entity under = t.Add(panel, {0, 0}, {100, 100});
    Entity over = t.Add(panel, {20, 0}, {100, 100}); // overlaps `under`, made later
    EXPECT_EQ(t.Hit({100, 0}), over);
    EXPECT_EQ(t.Hit({55, 0}), under); // only `under` reaches this far left
    EXPECT_EQ(t.Hit({260, 0}), NoEntity); // inside the panel, on no leaf
    EXPECT_EQ(t.Hit({-200, 0}), NoEntity);
    // Children are placed in UI space from their parent's absolute position.
    EXPECT_EQ(t.ui.Selectable(over)->position.x, 120);

    // Switching off the panel alone must hide its leaves too, even when the search is told to
    // start at that panel. Switching it on again brings them back without rebuilding anything.
    t.ui.SetPanelActive(panel, false);
    EXPECT_EQ(t.Hit({100, 0}), NoEntity);
    EXPECT_EQ(t.Hit({100, 0}, panel), NoEntity);
    t.ui.SetPanelActive(panel, true);
    EXPECT_EQ(t.Hit({100, 0}, panel), over);
}

TEST(FocusList, BreadthFirstOverActiveLeavesWithSomethingToDo) {
    Tree t;
    Entity panel = t.Add(NoEntity, {0, 0}, {400, 400});
    // The group has no callbacks, so it stays out of the list itself, yet its child must still be
    // reached through it.
    Entity group = t.Add(panel, {0, 0}, {100, 100});
    Entity a = t.Add(panel, {0, 100}, {10, 10});
    Entity deep = t.Add(group, {0, 0}, {10, 10});
    Entity picture = t.Add(panel, {0, -100}, {10, 10}); // no callbacks: not focusable
    Entity b = t.Add(panel, {0, -150}, {10, 10});
    for (Entity e : {a, deep, b})
        t.ui.Selectable(e)->SetCallbacks(std::make_unique<UIChangeSpriteIndexCallBack>(1, ""), nullptr, nullptr, nullptr);
    t.ui.SetFocusPanel(panel, 1, UISystem::WholeList);
    // `deep` was made before `b` but comes last, because the panel's direct children are all
    // listed before the group's child. A depth-first walk would give deep, a, b.
    std::vector<int> expected = {t.manager.IndexOf(a), t.manager.IndexOf(b), t.manager.IndexOf(deep)};
    EXPECT_EQ(t.ui.focus, expected);
    // With one column the whole list is that column, so its height equals the three entries.
    EXPECT_EQ(t.ui.columnHeight, 3);
    (void)picture;

    // The list is built by SetFocusPanel, so it is called again after the change. With the group
    // inactive `deep` drops out, leaving `a` and `b`.
    t.ui.SetPanelActive(group, false);
    t.ui.SetFocusPanel(panel, 1, UISystem::WholeList);
    EXPECT_EQ(t.ui.focus.size(), 2u);
}

// The column moves of the level grid (3 high, 4 wide, then two buttons) and of
// the confirm dialog (two columns one high).
TEST(FocusList, ColumnMovesOnTheGridAndTheDialog) {
    Tree t;
    struct Case {
        int n, columns, height, from;
        bool right;
        int to; // reduced modulo n
    };
    // In the 14-entry list, indices 0 to 11 are the grid, three to a column, and 12 and 13 are the
    // buttons. A move adds or subtracts the height: 10 + 3 = 13. Wrapping is not plain modulo,
    // though: 12 + 3 = 15 would give 1, while the first level, 0, is expected.
    const Case cases[] = {
        {14, 4, 3, 0, true, 3},   // level 1 -> level 2, the next column
        {14, 4, 3, 10, true, 13}, // the last column -> "next"
        {14, 4, 3, 4, false, 1},  // back one column
        {14, 4, 3, 12, true, 0},  // past the grid: round to the first level
        {2, 2, 1, 0, true, 1},    // Yes -> No
        {2, 2, 1, 1, true, 0},    // No -> Yes
        {2, 2, 1, 0, false, 1},   // left toggles as well
    };
    for (const Case& c : cases) {
        // The entries are mere zeros that give the list its length. The navigation state is set by
        // hand for every case, so no case depends on where the previous one ended.
        t.ui.focus.assign(c.n, 0);
        t.ui.gridColumns = c.columns;
        t.ui.columnHeight = c.height;
        t.ui.focusIndex = c.from;
        t.ui.MoveFocusColumn(c.right);
        // The index may be left at or beyond n, hence the reduction. It must not go negative: in
        // C++ a signed -1 % 2 is -1, which would not match the expected 1.
        EXPECT_EQ(t.ui.focusIndex % c.n, c.to) << "from " << c.from << (c.right ? " right" : " left");
    }
}

class DeviceTest : public ::testing::TestWithParam<Device> {
protected:
    // `driver` must stay declared before `menu`, whose initialiser takes a reference to it. Each
    // test gets an engine of its own, brought to the main menu by SetUp.
    EngineDriver driver;
    MenuDriver menu{driver, GetParam()};
    void SetUp() override { menu.SkipLogoToMainMenu(); }
};

TEST_P(DeviceTest, TheFocusWrapsAtBothEndsOfTheMenu) {
    Entity first = menu.Find(P::PanelMainMenu, "StartGame");
    Entity last = menu.Find(P::PanelMainMenu, "ExitGame");
    menu.Focus(first);
    // StartGame is the first entry, so one step back has to land on the last, and one step forward
    // from there returns to the first.
    menu.Tap(MenuDriver::Previous);
    EXPECT_EQ(menu.Hovered(), last);
    menu.Tap(MenuDriver::Next);
    EXPECT_EQ(menu.Hovered(), first);
    EXPECT_EQ(UI().SpriteOf(first)->frame, 1); // highlighted
    // Frame 0 shows that the highlight was taken off the last entry when the focus left it, not
    // just added to the first.
    EXPECT_EQ(UI().SpriteOf(last)->frame, 0);
}

TEST_P(DeviceTest, LeftAndRightBothToggleBetweenYesAndNo) {
    menu.Press(P::PanelMainMenu, "ExitGame");
    ASSERT_TRUE(UI().IsTopPanel(P::PanelConfirm));
    Entity yes = menu.Find(P::PanelConfirm, "Yes"), no = menu.Find(P::PanelConfirm, "No");
    menu.Focus(yes);
    menu.Tap(MenuDriver::Right);
    EXPECT_EQ(menu.Hovered(), no);
    // The dialog has only two columns, so a second move to the right wraps from No back to Yes.
    menu.Tap(MenuDriver::Right);
    EXPECT_EQ(menu.Hovered(), yes);
    menu.Tap(MenuDriver::Left);
    EXPECT_EQ(menu.Hovered(), no);
    menu.Tap(MenuDriver::Confirm); // No: the dialog closes, the game goes on
    EXPECT_TRUE(UI().IsTopPanel(P::PanelMainMenu));
    EXPECT_TRUE(driver.Step());
}

INSTANTIATE_TEST_SUITE_P(KeysAndPad, DeviceTest, ::testing::Values(Device::Keyboard, Device::Gamepad),
                         [](const auto& info) { return std::string(DeviceName(info.param)); });

// The counter is borrowed, not owned, so it has to be alive whenever Invoke runs.
struct CountingCallback : UICallback {
    int* count;
    explicit CountingCallback(int* c) : count(c) {}
    void Invoke() override { ++*count; }
};

class PointerTest : public ::testing::Test {
protected:
    EngineDriver driver;
    MenuDriver menu{driver, Device::Mouse};
    void SetUp() override { menu.SkipLogoToMainMenu(); }
};

TEST_F(PointerTest, LeavingEveryElementRunsTheLastHoverExitOnce) {
    Entity start = menu.Find(P::PanelMainMenu, "StartGame");
    int exits = 0;
    UISelectable* s = UI().Selectable(start);
    // The counter replaces any exit callback the button already had, and must be in place before
    // the pointer leaves the button.
    s->hoverExit = std::make_unique<CountingCallback>(&exits);
    menu.Focus(start);
    menu.PointAt({600, 0}); // the open room, right of the journal
    // This second point is also over no element. If the exit ran on every move outside instead of
    // on the change, the count would be 2.
    menu.PointAt({700, -100});
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(menu.Hovered(), NoEntity);
    EXPECT_EQ(GetEngine().input->uiCapture, 0);
}

TEST_F(PointerTest, TheArrowKeysTakeOverUntilThePointerMoves) {
    Entity start = menu.Find(P::PanelMainMenu, "StartGame");
    menu.Focus(start);
    // The pointer still rests on StartGame, so the key moves on from that entry to the next one
    // instead of starting at the top of the list.
    driver.TapKey(SDLK_DOWN);
    driver.Step();
    EXPECT_TRUE(UI().keyboardFocus);
    EXPECT_EQ(menu.Hovered(), menu.Find(P::PanelMainMenu, "ContinueGame????")); // from where the pointer was
    // Focusing with the mouse device moves the pointer, which ends the keyboard's hold on the
    // focus.
    menu.Focus(menu.Find(P::PanelMainMenu, "ExitGame"));
    EXPECT_FALSE(UI().keyboardFocus);
}

TEST_F(PointerTest, TheCursorFollowsThePointerAndHidesForTheGamepad) {
    Sprite* cursor = UI().SpriteOf(UI().cursor);
    ASSERT_TRUE(cursor);
    menu.PointAt({0, 0});
    EXPECT_TRUE(cursor->active);
    Vec3 mouse = GetEngine().input->GetMouseReference();
    // The cursor picture sits 14 units right of the pointer and 25 below it, y pointing up: a
    // pointer at (0, 0) puts it at (14, -25).
    EXPECT_EQ(UI().TransformOf(UI().cursor)->position, (Vec2{mouse.x + 14, mouse.y - 25}));
    ASSERT_TRUE(driver.AttachGamepad());
    driver.PadButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
    driver.Step(2);
    EXPECT_TRUE(GetEngine().input->gamepadMode);
    EXPECT_FALSE(UI().SpriteOf(UI().cursor)->active);
    // The button is let go before the pointer moves, so the mouse takes over with no pad button
    // still held.
    driver.PadButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
    menu.PointAt({10, 10});
    EXPECT_TRUE(UI().SpriteOf(UI().cursor)->active);
}

TEST_F(PointerTest, AClickThatClosesThePauseMenuIsNoShot) {
    menu.Press(P::PanelMainMenu, "ContinueGame????");
    ASSERT_TRUE(menu.WaitForScene(SceneIndexGameplay));
    menu.Pause();
    ASSERT_TRUE(GetEngine().stateFlags & Paused);
    Input& input = *GetEngine().input;
    // Focus is used with separate button events, not Press, so that the state between the press
    // and the release can be checked.
    menu.Focus(menu.Find(P::PanelPause, "ResumeGame"));
    driver.MouseButton(SDL_BUTTON_LEFT, true);
    driver.Step();
    EXPECT_FALSE(GetEngine().stateFlags & Paused);
    // The game resumes on the press, while the button is still down. The nonzero capture marks the
    // button as taken by the UI, so holding it does not count as aiming.
    EXPECT_NE(input.uiCapture, 0);
    EXPECT_FALSE(input.held & HeldAim);
    driver.MouseButton(SDL_BUTTON_LEFT, false);
    driver.Step();
    EXPECT_FALSE(input.pressed & PressedFire); // the release belongs to the click
    // The capture ends with the release, leaving the next click free for the game.
    EXPECT_EQ(input.uiCapture, 0);
}

TEST_F(PointerTest, EscapeClosesTheTopPanelFirstAndF10HidesTheHUD) {
    menu.Press(P::PanelMainMenu, "ContinueGame????");
    ASSERT_TRUE(menu.WaitForScene(SceneIndexGameplay));
    Engine& engine = GetEngine();
    Entity hud = UI().PanelRoot(P::PanelHUD);
    EXPECT_TRUE(UI().Selectable(hud)->active);
    driver.TapKey(SDLK_ESCAPE);
    ASSERT_TRUE(engine.stateFlags & Paused);
    EXPECT_FALSE(UI().Selectable(hud)->active); // the pause menu replaces the HUD
    menu.Press(P::PanelPause, "Options");
    // Two panels are open now, options over pause, so it takes two presses of Escape to get back
    // to the game.
    driver.TapKey(SDLK_ESCAPE);
    driver.Step();
    EXPECT_TRUE(engine.stateFlags & Paused); // only the options closed
    EXPECT_TRUE(UI().IsTopPanel(P::PanelPause));
    driver.TapKey(SDLK_ESCAPE);
    driver.Step();
    EXPECT_FALSE(engine.stateFlags & Paused);
    EXPECT_TRUE(UI().Selectable(hud)->active);

    // The key is held down across the check, not tapped, and is released only after the HUD has
    // been found hidden.
    driver.PressKey(SDLK_F10);
    driver.Step(2);
    EXPECT_FALSE(UI().Selectable(hud)->active);
    driver.ReleaseKey(SDLK_F10);
}

TEST_F(PointerTest, EscapeInTheMainMenuDoesNothing) {
    // The same options panel closes on Escape when opened from the pause menu. Here, with the main
    // menu beneath it, it must stay open and the key must not pause either.
    menu.Press(P::PanelMainMenu, "SettingsSelect", 1); // the options
    ASSERT_TRUE(UI().IsTopPanel(P::PanelOptions));
    driver.TapKey(SDLK_ESCAPE);
    driver.Step();
    EXPECT_TRUE(UI().IsTopPanel(P::PanelOptions));
    EXPECT_FALSE(GetEngine().stateFlags & Paused);
}

} // namespace
