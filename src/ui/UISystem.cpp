/*
 * Runs the menus and the HUD: builds their entities for each scene, turns pointer, keyboard or
 * gamepad input into one hovered element, runs its callbacks and draws the result. A scene change
 * calls Rebuild, which replaces the entities and clears what referred to them. Update resumes the
 * running sequences, reads the input, picks a candidate, swaps the hover and then runs callbacks
 * unless `busy` is set. The top of panelStack takes the input, and focus lists the leaves that
 * keys and gamepad step through. The fades are coroutines sharing one overlay sprite, so
 * overlapping ones overwrite each other.
 */
#include "ui/UISystem.h"
#include "audio/AudioSystem.h"
#include "core/Engine.h"
#include "core/EngineSystem.h"
#include "core/Input.h"
#include "core/Scene.h"
#include "core/SceneManager.h"
#include "ecs/Message.h"
#include "ecs/MessageSystem.h"
#include "ecs/TransformManager.h"
#include "ecs/World.h"
#include "content/LevelLoader.h"
#include "render/Graphics.h"
#include "render/ShaderProgram.h"
#include "render/Sprite.h"
#include "render/Text.h"
#include "render/Texture.h"
#include "render/TextureLoader.h"
#include "settings/SettingsLoader.h"
#include "ui/MenuBuilder.h"
#include "ui/UICallbacks.h"
#include <algorithm>
#include <limits>

namespace {
// Indices for Input::IsDown, not the Key values that KeyPressed and KeyHeld take.
constexpr int KeyF10 = 41;
constexpr int PadLeftHeld = 48, PadRightHeld = 49;

UIManager* Selectables(World& world) { return world.Manager<UIManager>(0, CUISelectable); }
TransformManager* UITransforms(World& world) { return world.Manager<TransformManager>(0, CUITransform); }
SpriteManager* UISprites(World& world) { return world.Manager<SpriteManager>(0, CUISprite); }
ComponentManager<Text>* Texts(World& world) { return world.Manager<ComponentManager<Text>>(0, CText); }

// The fades' curve over t = elapsed / duration: up to 1 at t = 1, back to 0 at t = 2.
float Ease(float t) { return -t * (t - 2); }

// Flags the whole subtree, because the children are placed relative to their parent: a moved
// parent makes their world matrices stale too.
void MarkDirtyTree(TransformManager& transforms, Entity root) {
    Transform* t = transforms.Find(root);
    if (!t)
        return;
    t->dirty = true;
    for (Entity child : t->children)
        MarkDirtyTree(transforms, child);
}
} // namespace

UISystem* GetUI() { return GetEngine().ui; }

UISystem::UISystem(World* world) : m_world(world) {
    // Maps the 1920 x 1080 UI space, centred on the origin, to -1..1: x = 960 gives 1 and y = -540
    // gives -1.
    uiProjection = Mat4::Scale(1.0f / 960.0f, 1.0f / 540.0f, 1);
    m_owned.reserve(300);
    m_walk.reserve(64);
    panels.reserve(PanelEntryCount);
    focus.reserve(32);
    World& w = TheWorld();
    if (TransformManager* t = UITransforms(w))
        t->storage.items.reserve(150);
    if (UIManager* s = Selectables(w))
        s->elements.reserve(150);
}

UISystem::~UISystem() = default;

// Prefers the world given at construction, else the engine's. One of the two must exist, as the
// result is dereferenced without a test; Draw does its own null check instead.
World& UISystem::TheWorld() const { return m_world ? *m_world : *GetEngine().world; }

// Registers for the messages that Receive handles. Rebuild runs on MsgSceneChanged, so no panels
// exist until the first one arrives. A service that is absent is skipped, and its messages then
// don't come.
bool UISystem::Init() {
    Engine& engine = GetEngine();
    engine.ui = this;
    if (engine.window)
        Subscribe(engine.window->observers);
    if (engine.messageSystem)
        engine.messageSystem->AddListener(this);
    if (engine.sceneManager)
        Subscribe(engine.sceneManager->observers);
    // Half of the 48 x 60 cursor sprite made in Rebuild; Update uses it to put the arrow's tip on
    // the mouse point.
    cursorSize = {24, 30};
    return true;
}

// ---- Lookups -------------------------------------------------------------------

UISelectable* UISystem::Selectable(Entity e) {
    UIManager* m = Selectables(TheWorld());
    // The test of `e` matters: UIManager::Get takes NoEntity for the root, while callers here
    // expect null for an unset handle.
    return m && e ? m->Get(e) : nullptr;
}
Sprite* UISystem::SpriteOf(Entity e) {
    SpriteManager* m = UISprites(TheWorld());
    return m ? m->Find(e) : nullptr;
}
Transform* UISystem::TransformOf(Entity e) {
    TransformManager* m = UITransforms(TheWorld());
    return m ? m->Find(e) : nullptr;
}
Text* UISystem::TextOf(Entity e) {
    ComponentManager<Text>* m = Texts(TheWorld());
    return m ? m->Get(e) : nullptr;
}
bool UISystem::Exists(Entity e) const { return e != NoEntity && TheWorld().GetRecord(e) != nullptr; }

// A frame outside the texture's range is ignored and the old one stays. With frameCount 2, frames
// 0 and 1 are accepted.
void UISystem::SetFrame(Entity e, int frame) {
    Sprite* s = SpriteOf(e);
    if (s && s->texture && frame >= 0 && frame < s->texture->frameCount)
        s->frame = frame;
}

// ---- Building ------------------------------------------------------------------

Entity UISystem::CreateUIElement(const char* name, Vec3 position, Vec3 size, const char* image, bool selectable,
                                 UISelectable** out, Entity parent, int shader) {
    // Position and size are given in UI units, the position relative to the parent. The transform
    // keeps that relative position, while the selectable stores an absolute one so that hit tests
    // need no matrices.
    World& world = TheWorld();
    Entity e = world.CreateEntity(name, World::SlotBoth);
    Remember(e);
    UISelectable* parentSelectable = parent ? Selectable(parent) : nullptr;

    Transform t;
    t.type = CUITransform;
    t.position = {position.x, position.y};
    t.depth = position.z;
    t.scale = size;
    // The scale is inherited, so the wanted size is divided by the parent's. A 100 wide child of a
    // parent with halfWidth 200 gets 100 * 0.5 / 200 = 0.25, a quarter of 400. A parent without a
    // hit box is measured by its transform's scale, and a zero scale there leaves the size
    // undivided.
    if (parentSelectable && parentSelectable->halfWidth > 0 && parentSelectable->halfHeight > 0)
        t.scale = {size.x * 0.5f / parentSelectable->halfWidth, size.y * 0.5f / parentSelectable->halfHeight, size.z};
    else if (Transform* pt = parent ? TransformOf(parent) : nullptr)
        t.scale = {pt->scale.x ? size.x / pt->scale.x : size.x, pt->scale.y ? size.y / pt->scale.y : size.y, size.z};
    world.AddComponent(e, t);
    // The link comes after AddComponent because SetParent works on transforms already in the
    // store.
    if (parent)
        if (TransformManager* transforms = UITransforms(world))
            transforms->SetParent(e, parent);

    Sprite s;
    s.type = CUISprite;
    TextureLoader* textures = GetEngine().textures;
    s.texture = image && textures ? textures->Find(image) : nullptr;
    // The sprite component is added even when the image is missing, only inactive, so later
    // lookups by entity still find it.
    s.active = s.texture != nullptr;
    s.shader = shader;
    world.AddComponent(e, s);

    UIManager* manager = Selectables(world);
    int parentIndex = parent && manager ? manager->IndexOf(parent) : UIManager::Root;
    // A parent without a selectable gives -1; the element then hangs under the root.
    if (parentIndex < 0)
        parentIndex = UIManager::Root;
    if (selectable) {
        UISelectable proto;
        proto.halfWidth = size.x / 2;
        proto.halfHeight = size.y / 2;
        Vec3 base = manager ? manager->elements[parentIndex].position : Vec3{};
        // Adds up along the tree: a parent at (100, 50) and a child at (10, -20) give (110, 30).
        proto.position = base + position;
        proto.parentIndex = parentIndex;
        proto.parent = parent;
        // The pointer goes into the manager's array. Adding another selectable may move that
        // array, so use it before creating the next one.
        auto* added = static_cast<UISelectable*>(world.AddComponent(e, proto));
        if (out)
            *out = added;
    } else {
        if (out)
            *out = nullptr;
        // An element that can't be selected has no node of its own in the tree. Listing it as a
        // decoration lets SetPanelActive show and hide it with the parent.
        if (manager)
            manager->elements[parentIndex].decorations.push_back(e);
    }
    return e;
}

Entity UISystem::CreateUIText(const char* name, const char* font, const std::wstring& text, Vec2 offset, float scale,
                              Vec4 colour, Entity parent) {
    World& world = TheWorld();
    Entity e = world.CreateEntity(name, World::SlotBoth);
    Remember(e);
    Graphics* graphics = GetEngine().graphics;
    // A text has no transform here: its place is worked out once from the translation row of the
    // parent's world matrix, so a later move of the parent doesn't carry it along.
    Vec2 base;
    if (Transform* pt = parent ? TransformOf(parent) : nullptr) {
        const Mat4& m = pt->GetWorldMatrix();
        base = {m.m[3][0], m.m[3][1]};
    }
    Text t(graphics ? graphics->GetFont(font) : nullptr, font, text, base + offset, scale, colour);
    world.AddComponent(e, t);
    // The text joins its parent's list, or the root's when it has no parent, so that
    // SetPanelActive reaches it. With a parent that has no selectable it joins neither.
    if (UISelectable* p = parent ? Selectable(parent) : nullptr)
        p->texts.push_back(e);
    else if (UIManager* manager = Selectables(world); manager && !parent)
        manager->elements[UIManager::Root].texts.push_back(e);
    return e;
}

void UISystem::DestroyOwnEntities() {
    World& world = TheWorld();
    // An entity may have gone already, for instance with its world, so its record is checked
    // before it is destroyed.
    for (Entity e : m_owned)
        if (world.GetRecord(e))
            world.DestroyEntity(e);
    m_owned.clear();
    // After this every index but the root's is stale, which is why Rebuild also resets focus,
    // hovered and m_dragged.
    if (UIManager* manager = Selectables(world))
        manager->WorldCleared();
}

void UISystem::Rebuild() {
    // A sequence of the scene left behind has nothing left to animate.
    DestroyAll();
    DestroyOwnEntities();
    panels.clear();
    panelStack.clear();
    focus.clear();
    focusIndex = 0;
    hovered = m_dragged = -1;
    // The fade and new game sequences clear this only at their own end. Left set by a stopped one,
    // it would block the callbacks of the new scene.
    busy = false;
    newGameRequested = false;
    cursor = fadeOverlay = levelNameText = confirmRoot = confirmQuestion = NoEntity;
    keyMap = journalCover = titleArt = creditsRoot = NoEntity;
    levelPages[0] = levelPages[1] = NoEntity;
    confirmButtons[0] = confirmButtons[1] = NoEntity;
    for (Entity& e : options)
        e = NoEntity;

    bool mainMenu = GetEngine().GetCurrentSceneIndex() == SceneIndexMain;
    BuildPanels(*this, mainMenu);
    if (mainMenu) {
        Entity menu = PanelRoot(PanelMainMenu);
        // Activate before focusing: SetFocusPanel passes over inactive elements and would leave
        // the list empty.
        SetPanelActive(menu, true);
        SetFocusPanel(menu, 1, WholeList);
        panelStack.push_back(menu);
    } else {
        // The HUD is shown without going on the stack, so in gameplay the stack is empty and
        // HitTest starts from the root.
        SetPanelActive(PanelRoot(PanelHUD), true);
    }
    // Made without a selectable, so the cursor can't be hit and never hides an element from the
    // pointer.
    cursor = CreateUIElement("cursor", {0, 0, 0}, {48, 60, 1}, "Curser.png", false, nullptr, NoEntity);
    Input* input = GetEngine().input;
    SetPointerActive(!(input && input->gamepadMode));
    StartSceneFadeIn();
}

// ---- Panels --------------------------------------------------------------------

void UISystem::SetPanelActive(Entity element, bool on) {
    // Switches an element and its whole subtree with their texts and decorations. Focus and
    // panelStack are left alone, so callers update those themselves. NoEntity names the root here
    // and would switch the whole tree.
    UIManager* manager = Selectables(TheWorld());
    if (!manager)
        return;
    // A sprite without a texture never shows: it would draw as a plain quad.
    auto showSprite = [&](Entity e) {
        if (Sprite* s = SpriteOf(e))
            s->active = on && s->texture;
    };
    auto showText = [&](Entity e) {
        if (Text* t = TextOf(e))
            t->active = on;
    };
    auto showAttached = [&](const UISelectable& s) {
        for (Entity t : s.texts)
            showText(t);
        for (Entity d : s.decorations)
            showSprite(d);
    };
    int start = manager->IndexOf(element);
    if (start < 0)
        return;
    // The start element is handled outside the loop: the loop takes NoEntity for a removed slot,
    // which would also rule out the root.
    manager->elements[start].active = on;
    showSprite(element);
    m_walk.assign(manager->elements[start].children.begin(), manager->elements[start].children.end());
    while (!m_walk.empty()) {
        int index = m_walk.back();
        m_walk.pop_back();
        UISelectable& s = manager->elements[index];
        if (s.entity == NoEntity)
            continue; // removed
        s.active = on;
        showSprite(s.entity);
        showText(s.entity);
        showAttached(s);
        m_walk.insert(m_walk.end(), s.children.begin(), s.children.end());
    }
    showAttached(manager->elements[start]);
}

void UISystem::ClearFocus() {
    focus.clear();
    focusIndex = 0;
}

void UISystem::SetFocusPanel(Entity panel, int columns, int height) {
    ClearFocus();
    UIManager* manager = Selectables(TheWorld());
    // The list follows creation order among siblings, with shallower leaves first. Column moves
    // count in that order, so creating a panel's elements in another order changes where left and
    // right lead.
    int start = manager ? manager->IndexOf(panel) : -1;
    if (start < 0)
        return;
    // Breadth first over the active elements; the leaves are what can be focused.
    // A leaf without a single callback (a dimmer, a picture) is passed over.
    m_walk.clear();
    for (int child : manager->elements[start].children)
        m_walk.push_back(child);
    // Goes by index because the list grows while it is read; iterators would be invalidated by the
    // insert.
    for (size_t i = 0; i < m_walk.size(); ++i) {
        const UISelectable& s = manager->elements[m_walk[i]];
        if (!s.active || s.entity == NoEntity)
            continue;
        // An element with children only leads on to them and never takes the focus itself, even if
        // it has callbacks.
        if (!s.children.empty()) {
            m_walk.insert(m_walk.end(), s.children.begin(), s.children.end());
            continue;
        }
        if (s.press || s.hoverEnter || s.hoverExit || s.slide)
            focus.push_back(m_walk[i]);
    }
    m_walk.clear();
    // A height of 0 makes one column of the whole list and leaves gridColumns as it was. Left and
    // right then come back to the same index, since a step of n is undone by the modulo in
    // Candidate.
    if (height != 0) {
        gridColumns = columns;
        columnHeight = height;
    } else {
        columnHeight = static_cast<int>(focus.size());
    }
}

void UISystem::MoveFocusColumn(bool right) {
    int n = static_cast<int>(focus.size());
    if (n == 0)
        return;
    // The list is filled column by column. With n = 10, a column height of 4 and 2 columns, right
    // from 1 gives 5 and left from 5 gives 5 + 10 - 4 = 11, which is 1 again. Indices 8 and 9 lie
    // past the grid: right from 8 gives 8 + 9 + 4 = 21, so 1. The result may exceed the list until
    // Candidate wraps it.
    int h = columnHeight, c = focusIndex, k = gridColumns;
    if (c >= k * h)
        c = right ? c + n - 1 : c + 1; // past the grid: the buttons after it
    focusIndex = right ? c + h : c + n - h;
}

bool UISystem::IsTopPanel(int entry) const {
    return !panelStack.empty() && panelStack.back() == PanelRoot(entry);
}

void UISystem::OpenPanel(int entry, int columns, int height) {
    Entity panel = PanelRoot(entry);
    if (!panel)
        return;
    // The panel below stays visible and on the stack; it only stops taking input, since focus and
    // hit tests go by the top.
    SetPanelActive(panel, true);
    SetFocusPanel(panel, columns, height);
    panelStack.push_back(panel);
}

void UISystem::ClosePanelOf(Entity owner) {
    // Pops the top whatever it is, then hides the owner's parent. The owner therefore has to be a
    // direct child of the panel on top, as a close button is.
    if (!panelStack.empty())
        panelStack.pop_back();
    if (UISelectable* s = Selectable(owner))
        SetPanelActive(s->parent, false);
    // The panel underneath is focused as a single column starting at its first element; an earlier
    // grid or position isn't restored.
    if (panelStack.empty())
        ClearFocus();
    else
        SetFocusPanel(panelStack.back(), 1, WholeList);
}

void UISystem::CloseOptions() {
    if (!panelStack.empty())
        panelStack.pop_back();
    SetPanelActive(PanelRoot(PanelOptions), false);
    if (!panelStack.empty())
        SetFocusPanel(panelStack.back(), 1, WholeList);
}

void UISystem::DiscardOptionChanges() {
    // Takes the top off the stack, so when this runs as the answer to the confirm dialog, the
    // dialog must already be closed.
    CloseOptions();
    SettingsLoader* settings = GetEngine().settings;
    if (!settings)
        return;
    // Has to come before the messages below, which read the volumes from these settings.
    settings->Load();
    // The sliders played their volumes live: the saved ones sound again.
    for (int kind : {0, 1}) {
        GlobalAudioVolumeChange change;
        change.volume = kind == 0 ? settings->volume : settings->sfxVolume;
        change.kind = kind;
        if (MessageSystem* messages = GetEngine().messageSystem)
            messages->Post(change);
    }
    RefreshOptions(*this);
}

// Opens the pause panel, or goes back one panel. It returns true when the pause panel was opened
// or when no panel is left and the HUD is shown again. It returns false while a panel remains on
// top, including when the unsaved changes question has just been asked.
bool UISystem::Back(bool openPause) {
    if (!panels.empty()) {
        if (openPause) {
            Entity pause = PanelRoot(PanelPause);
            SetPanelActive(pause, true);
            SetPanelActive(PanelRoot(PanelHUD), false);
            SetFocusPanel(pause, 1, WholeList);
            panelStack.push_back(pause);
            return true;
        }
        if (!panelStack.empty()) {
            Entity top = panelStack.back();
            SettingsLoader* settings = GetEngine().settings;
            // Unsaved options aren't closed here: the dialog goes on top, and only its Yes
            // discards the changes and closes the panel. No has no action of its own.
            if (top == PanelRoot(PanelOptions) && settings && settings->m_dirty) {
                ShowConfirm([] { if (UISystem* ui = GetUI()) ui->DiscardOptionChanges(); }, nullptr,
                            "UnsavedChanges.png");
                return false;
            }
            SetPanelActive(top, false);
            panelStack.pop_back();
            if (!panelStack.empty()) {
                SetFocusPanel(panelStack.back(), 1, WholeList);
                return false;
            }
            ClearFocus();
        }
    }
    SetPanelActive(PanelRoot(PanelHUD), true);
    return true;
}

void UISystem::ShowConfirm(std::function<void()> onYes, std::function<void()> onNo, const std::string& question) {
    Entity dialog = PanelRoot(PanelConfirm);
    UISelectable* yesButton = Selectable(confirmButtons[0]);
    UISelectable* noButton = Selectable(confirmButtons[1]);
    // Without the dialog or either button nothing is shown and neither answer runs.
    if (!dialog || !yesButton || !noButton)
        return;
    // A picture that can't be found leaves the texture of the previous question in place.
    if (Sprite* topic = SpriteOf(confirmQuestion))
        if (TextureLoader* textures = GetEngine().textures)
            if (Texture* t = textures->Find(question))
                topic->texture = t;
    UISelectable& yes = *yesButton;
    UISelectable& no = *noButton;
    // Each button needs its own pair, because the callbacks are moved into it and have a single
    // owner.
    HoverCallbacks yesHover = ButtonHover(), noHover = ButtonHover();
    yes.SetCallbacks(std::make_unique<UIConfirmYesCallback>(std::move(onYes), "uiPress"), std::move(yesHover.enter),
                     std::move(yesHover.exit), nullptr);
    no.SetCallbacks(std::make_unique<UIConfirmNoCallback>(std::move(onNo), "uiPress"), std::move(noHover.enter),
                    std::move(noHover.exit), nullptr);
    SetPanelActive(dialog, true);
    // Comes after SetCallbacks, as leaves without callbacks aren't listed. Two columns of height 1
    // make left and right step by one: with two buttons, right from 0 gives 1, and left gives 0 +
    // 2 - 1 = 1.
    SetFocusPanel(dialog, 2, 1);
    // Asked again while it is open (the window closed from a dialog): one entry.
    panelStack.erase(std::remove(panelStack.begin(), panelStack.end(), dialog), panelStack.end());
    panelStack.push_back(dialog);
}

void UISystem::MovePage(Entity page, Vec2 position) {
    Transform* t = TransformOf(page);
    UISelectable* s = Selectable(page);
    if (!t)
        return;
    t->position = position;
    // Only the page's own hit box moves; its children keep their absolute positions. HitTest
    // reaches them through the page's box, so a page parked away from the pointer takes its
    // children out of reach.
    if (s)
        s->position = {position.x, position.y, s->position.z};
    if (TransformManager* transforms = UITransforms(TheWorld()))
        MarkDirtyTree(*transforms, page);
}

void UISystem::ShowFirstLevelPage() {
    // 5000 lies far outside the visible range of 960 by 540 around the centre, so the second page
    // is hidden by its place and stays active.
    MovePage(levelPages[1], {5000, 5000});
    MovePage(levelPages[0], {0, 0});
}

void UISystem::SetPointerActive(bool active) {
    if (Sprite* s = SpriteOf(cursor))
        s->active = active && s->texture;
}

void UISystem::ShowLevelName() {
    Text* text = TextOf(levelNameText);
    LevelLoader* loader = GetEngine().levelLoader;
    if (!text || !loader)
        return;
    // Widened byte by byte; SetText cuts to 63 and centres again.
    std::wstring name(loader->currentLevel.begin(), loader->currentLevel.end());
    text->SetText(name);
}

// ---- The frame -----------------------------------------------------------------

UISystem::MenuInput UISystem::ReadMenuInput() {
    MenuInput in;
    Input* input = GetEngine().input;
    if (!input)
        return in;
    if (input->gamepadMode) {
        // The gamepad uses the focus list by itself, so the keyboard has to take over anew after a
        // switch back.
        keyboardFocus = false;
        in.previous = input->pressed & PressedNavigatePrevious;
        in.next = input->pressed & PressedNavigateNext;
        in.left = input->pressed & PressedNavigateLeft;
        in.right = input->pressed & PressedNavigateRight;
        in.confirm = input->pressed & PressedConfirm;
        in.pointerHeld = input->held & HeldPointer;
        in.slideLeft = input->IsDown(PadLeftHeld);
        in.slideRight = input->IsDown(PadRightHeld);
        return in;
    }
    in.confirm = input->pressed & PressedConfirm;
    in.pointerHeld = input->held & HeldPointer;
    // The arrow keys and Enter take over from the pointer until it moves or clicks.
    Vec3 mouse = input->GetMouseReference();
    // The first reading has nothing to be compared with and doesn't count as a movement.
    bool moved = m_haveMouse && (mouse.x != m_lastMouse.x || mouse.y != m_lastMouse.y);
    m_lastMouse = {mouse.x, mouse.y};
    m_haveMouse = true;
    bool keys = input->KeyPressed(Key::Up) || input->KeyPressed(Key::Down) || input->KeyPressed(Key::Left) ||
                input->KeyPressed(Key::Right) || input->KeyPressed(Key::Enter);
    // Tested before the keys, so when the mouse moves and a key is pressed in the same frame, the
    // keyboard wins.
    if (moved || in.confirm)
        keyboardFocus = false;
    if (keys && !keyboardFocus) {
        keyboardFocus = true;
        // Start from what the pointer was on, so Enter takes that.
        auto at = std::find(focus.begin(), focus.end(), hovered);
        // hovered is an index into the manager's array and has to be translated into a place in
        // the focus list. The same key press then moves on from there: with the pointer on the
        // third entry, Down goes from 2 to 3.
        focusIndex = at == focus.end() ? 0 : static_cast<int>(at - focus.begin());
    }
    if (keyboardFocus) {
        in.previous = input->KeyPressed(Key::Up);
        in.next = input->KeyPressed(Key::Down);
        in.left = input->KeyPressed(Key::Left);
        in.right = input->KeyPressed(Key::Right);
        in.confirm = input->KeyPressed(Key::Enter);
        // Otherwise a mouse button still held would drag a slider that the keys have focused.
        in.pointerHeld = false;
        in.slideLeft = input->KeyHeld(Key::Left);
        in.slideRight = input->KeyHeld(Key::Right);
    }
    return in;
}

int UISystem::Candidate(const MenuInput& in, Vec2 mouse) {
    Input* input = GetEngine().input;
    if ((input && input->gamepadMode) || keyboardFocus) {
        int n = static_cast<int>(focus.size());
        if (n == 0)
            return -1;
        // Steps with wrap-around: with 5 entries, previous from 0 gives 4 and next from 4 gives 5,
        // which wraps to 0. The double modulo also brings back the large values of MoveFocusColumn
        // and an index left from a longer list.
        if (in.next)
            focusIndex += 1;
        if (in.previous)
            focusIndex += n - 1;
        focusIndex = ((focusIndex % n) + n) % n;
        return focus[focusIndex];
    }
    // In pointer mode the index is kept at 0, so a gamepad taking over starts at the first entry.
    focusIndex = 0;
    UIManager* manager = Selectables(TheWorld());
    // A knob being dragged stays in hand while the button is held, wherever the
    // pointer goes: past the end of its track it stops at the end.
    if (UISelectable* held = manager ? manager->At(m_dragged) : nullptr; held && held->active && in.pointerHeld)
        return m_dragged;
    // An open panel shuts out everything beneath it, as only its own children are tested. Without
    // one, the test covers the root's active children.
    Entity top = panelStack.empty() ? NoEntity : panelStack.back();
    return manager ? manager->HitTest(mouse, top) : -1;
}

void UISystem::RunCallbacks(const MenuInput& in) {
    UIManager* manager = Selectables(TheWorld());
    // Re-read after every call: a callback may close the element's panel.
    auto element = [&]() { return manager ? manager->At(hovered) : nullptr; };
    auto invoke = [&](std::unique_ptr<UICallback> UISelectable::*slot) {
        if (UISelectable* s = element(); s && (s->*slot))
            (s->*slot)->Invoke();
    };
    auto step = [&](std::unique_ptr<UICallback> UISelectable::*slot, int direction) {
        if (UISelectable* s = element(); s && (s->*slot))
            (s->*slot)->Step(direction);
    };
    // A click can run both slots in one frame, slide because the button is down and press because
    // it just went down.
    if (in.pointerHeld)
        invoke(&UISelectable::slide);
    if (in.confirm)
        invoke(&UISelectable::press);
    // Held directions step the slide slot in each frame; the single presses below step the press
    // slot once.
    if (in.slideLeft)
        step(&UISelectable::slide, -1);
    if (in.slideRight)
        step(&UISelectable::slide, 1);
    if (in.left)
        step(&UISelectable::press, -1);
    if (in.right)
        step(&UISelectable::press, 1);
}

void UISystem::Update(float dt) {
    // Comes first, so a sequence ending in this frame clears `busy` before the input is handled.
    ResumeAll(dt);
    Engine& engine = GetEngine();
    Input* input = engine.input;
    UIManager* manager = Selectables(TheWorld());
    Vec3 mouse = input ? input->GetMouseReference() : Vec3{};

    MenuInput in = ReadMenuInput();
    int candidate = Candidate(in, {mouse.x, mouse.y});
    // The old element is left before the new one is entered, and hovered changes in between. This
    // goes on while `busy` is set; only RunCallbacks is held back.
    if (candidate != hovered && manager) {
        if (UISelectable* old = manager->At(hovered); old && old->hoverExit)
            old->hoverExit->Invoke();
        hovered = candidate;
        if (UISelectable* now = manager->At(hovered); now && now->hoverEnter)
            now->hoverEnter->Invoke();
    }
    if (hovered >= 0 && !busy)
        RunCallbacks(in);
    // Looked up again because the callbacks may have changed the elements. A drag starts with a
    // click on an element that has a slide callback and lasts until release; from the next frame
    // Candidate keeps returning it.
    UISelectable* now = manager ? manager->At(hovered) : nullptr;
    if (!in.pointerHeld)
        m_dragged = -1;
    else if (in.confirm && now && now->slide)
        m_dragged = hovered;

    if (input) {
        // After -1 is set, the second test no longer matches and this code leaves the value alone.
        // Otherwise it follows the hover, 1 over an element and 0 elsewhere.
        if (hovered >= 0 && (engine.stateFlags & Paused))
            input->uiCapture = -1;
        if (input->uiCapture >= 0)
            input->uiCapture = hovered >= 0 ? 1 : 0;
    }

    if (Transform* t = TransformOf(cursor)) {
        // The sprite is placed by its centre, at +14 and -25 from the mouse. With half sizes of 24
        // and 30, the mouse point ends up 10 right of the sprite's left edge and 5 below its top.
        t->position = {mouse.x + cursorSize.x - 10, mouse.y - (cursorSize.y - 5)};
        t->dirty = true;
    }
    // Only hides the HUD. It returns when something switches the panel on again, such as Back or
    // Rebuild.
    if (input && input->IsDown(KeyF10))
        SetPanelActive(PanelRoot(PanelHUD), false);
}

void UISystem::Draw() {
    Engine& engine = GetEngine();
    Graphics* graphics = engine.graphics;
    GraphicsDevice* device = graphics ? graphics->Device() : nullptr;
    World* world = m_world ? m_world : engine.world;
    if (!device || !world)
        return;
    // The world is composed into the back buffer first (by the lighting system
    // when it has run); the UI goes on top of it.
    if (!graphics->composedThisFrame)
        graphics->PostProcess(PostLightMerge);
    device->SetRenderTarget(RenderTarget::BackBuffer);
    SpriteManager* sprites = UISprites(*world);
    TransformManager* transforms = UITransforms(*world);
    Mesh* quad = graphics->Quad();
    if (sprites && transforms && quad) {
        for (const Sprite& s : sprites->Sprites()) {
            if (!s.active)
                continue;
            ShaderProgram* program = graphics->Program(s.shader);
            Mesh* mesh = s.mesh ? s.mesh : quad;
            if (!program)
                continue;
            Transform* t = transforms->Find(s.entity);
            // Row vectors: the world matrix applies first, then the projection to -1..1. A sprite
            // without a transform is drawn with the identity.
            Mat4 placed = t ? t->GetWorldMatrix() : Mat4::Identity();
            mesh->Bind();
            program->DrawSprite(*device, mesh->indexCount, mesh->vertexCount, placed * uiProjection, s.colour,
                                s.texture, s.flip, s.frame, s.uvData ? &*s.uvData : nullptr, s.parameter);
        }
    }
    // Drawn after all the sprites, so texts lie on top of them whatever their depth.
    graphics->DrawTexts();
}

// ---- Messages ------------------------------------------------------------------

void UISystem::Receive(const Message& message) {
    switch (message.id) {
    case MsgSceneChanged: Rebuild(); break;
    case MsgRoomTransit: OnRoomTransit(message); break;
    case MsgLevelLoaded: ShowLevelName(); break;
    case MsgInputDevice: OnInputDevice(message.entity == 1); break;
    default: break;
    }
}

void UISystem::OnInputDevice(bool gamepad) {
    // Nothing to update before the first Rebuild, which reads the current mode itself for the
    // pointer.
    if (panels.empty())
        return;
    if (gamepad) {
        StartControllerNotice(*this);
        // The key picture shows frame 1 for a gamepad and frame 0 otherwise; a picture with a
        // single frame stays as it is.
        if (Sprite* s = SpriteOf(keyMap); s && s->texture && s->texture->frameCount > 1)
            s->frame = 1;
    } else {
        SetFrame(keyMap, 0);
    }
}

void UISystem::SetOverlay(Vec3 colour, float alpha) {
    if (Sprite* s = SpriteOf(fadeOverlay))
        s->colour = {colour.x, colour.y, colour.z, alpha};
}

void UISystem::OnRoomTransit(const Message& message) {
    const auto& transit = As<RoomTransitMessage>(message);
    // A jump to a room that is not a neighbour: out to black and back.
    if (transit.offsetX != 0 || transit.offsetY != 0)
        return;
    // A missing duration becomes one second, which also keeps the division below away from zero.
    float duration = transit.duration > 0 ? transit.duration : 1.0f;
    StartCoroutine([this, duration](FrameTimeSource& source) {
        // The duration counts for each half. With 1 second, alpha is 0.75 at 0.5 s, 1 at 1 s and
        // 0.75 again at 1.5 s. The line after it sets the exact end, which the last frame need not
        // hit.
        EveryFrameFor(source, 2 * duration, [&](float elapsed) { SetOverlay({0, 0, 0}, Ease(elapsed / duration)); });
        SetOverlay({0, 0, 0}, 0);
    });
}

// ---- Animations ----------------------------------------------------------------

void UISystem::StartFadeAndSwitch(float duration, int scene) {
    // Keeps further presses from starting a second switch during the fade, as Update skips
    // RunCallbacks.
    busy = true;
    StartCoroutine([this, duration, scene](FrameTimeSource& source) {
        EveryFrameFor(source, duration, [&](float elapsed) { SetOverlay({0, 0, 0}, Ease(elapsed / duration)); });
        SetOverlay({0, 0, 0}, 1);
        if (SceneManager* scenes = GetEngine().sceneManager)
            scenes->RequestScene(scene);
        UIActions::Resume();
        busy = false;
    });
}

void UISystem::StartSceneFadeIn() {
    // The flag set by StartEndingCredits holds for one fade: the next scene appears out of light
    // grey, those after it out of black again.
    Vec3 colour = endingReturn ? Vec3{0.8f, 0.8f, 0.8f} : Vec3{0, 0, 0};
    endingReturn = false;
    SetOverlay(colour, 1);
    StartCoroutine([this, colour](FrameTimeSource& source) {
        const float duration = 0.9f;
        // The first two frames keep it covered: the new scene is still loading.
        for (int frame = 0; frame < 2; ++frame) {
            source();
            if (source.get() == std::numeric_limits<float>::max())
                break;
        }
        EveryFrameFor(source, duration, [&](float elapsed) {
            float t = elapsed / duration;
            // Clears slowly at first: halfway, at 0.45 s, alpha is still 1 - 0.25 = 0.75.
            SetOverlay(colour, 1 - t * t);
        });
        SetOverlay(colour, 0);
    });
}

void UISystem::StartScreenFade(Vec3 colour, float from, float to, float seconds) {
    StartCoroutine([this, colour, from, to, seconds](FrameTimeSource& source) {
        EveryFrameFor(source, seconds, [&](float elapsed) { SetOverlay(colour, from + (to - from) * (elapsed / seconds)); });
        SetOverlay(colour, to);
    });
}

void UISystem::FadeOverlayTo(Vec4 colour, float seconds) {
    Sprite* overlay = SpriteOf(fadeOverlay);
    if (!overlay)
        return;
    // The start colour is copied once. Reading the overlay in each frame would mix from values
    // already changed and bend the straight fade.
    const Vec4 from = overlay->colour;
    StartCoroutine([this, from, colour, seconds](FrameTimeSource& source) {
        auto at = [&](float u) {
            auto mix = [u](float a, float b) { return a + (b - a) * u; };
            SetOverlay({mix(from.x, colour.x), mix(from.y, colour.y), mix(from.z, colour.z)}, mix(from.w, colour.w));
        };
        EveryFrameFor(source, seconds, [&](float elapsed) { at(elapsed / seconds); });
        at(1);
    });
}

void UISystem::FlashOverlay(Vec4 colour, float seconds) {
    StartCoroutine([this, colour, seconds](FrameTimeSource& source) {
        EveryFrameFor(source, seconds, [&](float elapsed) {
            // Doubling the time fits rise and fall into `seconds`: for 2 seconds, alpha is 0.75 of
            // colour.w at 0.5 s, all of it at 1 s and 0 at the end.
            SetOverlay({colour.x, colour.y, colour.z}, colour.w * Ease(2 * elapsed / seconds));
        });
        SetOverlay({colour.x, colour.y, colour.z}, 0);
    });
}

void UISystem::StartEndingCredits(Vec4 textColour) {
    ShowHUD(false);
    endingReturn = true;
    SetPanelActive(creditsRoot, true);
    StartCreditsScroll(*this, -350, 350, textColour, 0);
}

void UISystem::StartNewGameAnimation() {
    busy = true;
    if (Sprite* cover = SpriteOf(journalCover))
        cover->colour = {0.2f, 1, 1, 1};
    if (AudioSystem* audio = GetEngine().audio)
        audio->Play("NewGame", NoEntity, false);
    StartCoroutine([this](FrameTimeSource& source) {
        const float duration = 2.0f;
        UIManager* manager = Selectables(TheWorld());
        EveryFrameFor(source, duration, [&](float s) {
            if (Sprite* cover = SpriteOf(journalCover))
                cover->parameter = s / duration;
            // The menu is gone after the first quarter of the 2 seconds: (1 - 2s) squared gives 1
            // at the start, 0.25 at 0.25 s and 0 at 0.5 s. The cover's parameter runs on from 0 to
            // 1 over the whole time.
            float fade = s <= 0.5f ? (1 - 4 * s / duration) * (1 - 4 * s / duration) : 0;
            if (UISelectable* menu = Selectable(PanelRoot(PanelMainMenu)); menu && manager)
                for (int child : menu->children)
                    if (Sprite* sprite = SpriteOf(manager->elements[child].entity))
                        sprite->colour.w = fade;
            if (Sprite* title = SpriteOf(titleArt))
                title->colour.w = fade;
        });
        if (Sprite* cover = SpriteOf(journalCover))
            cover->parameter = 0;
        // Hidden only at the end, because the steps above fade the sprites while the panel is
        // still active.
        SetPanelActive(PanelRoot(PanelMainMenu), false);
        busy = false;
    });
}
