/*
 * Turns menu actions into device input and steps the engine so that the UI reacts as it would to a
 * player. An element is looked up by panel and name, brought under the pointer or the focus, then
 * confirmed; Press and StepOn both go through Focus, which checks the result with Hovered whatever
 * the device. Failures are reported to gtest rather than returned. WriteUserSettings stands apart
 * and must run before the engine starts, or its values are not read.
 */
#include "support/MenuDriver.h"
#include "core/EngineSystem.h"
#include "core/Input.h"
#include "platform/Window.h"
#include "ecs/World.h"
#include "render/Sprite.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <sstream>

UISystem& UI() { return *GetUI(); }
SceneManager& Scenes() { return *GetEngine().sceneManager; }

const char* DeviceName(Device device) {
    switch (device) {
    case Device::Mouse: return "mouse";
    case Device::Keyboard: return "keyboard";
    default: return "gamepad";
    }
}

namespace {
UIManager& Selectables() { return *GetEngine().world->Manager<UIManager>(0, CUISelectable); }
} // namespace

MenuDriver::MenuDriver(EngineDriver& d, Device dev) : driver(d), device(dev) {
    if (device == Device::Gamepad) {
        // EXPECT rather than ASSERT, because ASSERT returns from its function and cannot be used
        // in a constructor.
        EXPECT_TRUE(driver.AttachGamepad()) << "SDL cannot attach a virtual gamepad";
    }
}

bool MenuDriver::WaitForScene(int scene, double seconds) {
    bool there = driver.StepUntil([&] { return Scenes().current == Scenes().scenes[scene] && !UI().panels.empty(); },
                                  seconds);
    // These frames run even when the wait timed out; the result was taken before them.
    driver.Step(60); // the fade from black
    return there;
}

void MenuDriver::SkipLogoToMainMenu() {
    driver.Step(2);
    driver.TapKey(SDLK_SPACE);
    ASSERT_TRUE(WaitForScene(SceneIndexMain));
}

Entity MenuDriver::Find(int panel, const std::string& name, int nth) const {
    UIManager& m = Selectables();
    int root = m.IndexOf(UI().PanelRoot(panel));
    World& world = *GetEngine().world;
    // Index 0 serves as "no root": the loop is then skipped and the lookup ends in the failure
    // below.
    for (int i = root + 1; root > 0 && i < static_cast<int>(m.elements.size()); ++i) {
        // Climbs from the element to its ancestors until it meets the panel's root or index 0, so
        // elements nested at any depth are found and those of other panels are passed over.
        int up = i;
        while (up > 0 && up != root)
            up = m.elements[up].parentIndex;
        EntityRecord* record = world.GetRecord(m.elements[i].entity);
        if (up == root && record && record->name == name && nth-- == 0)
            return m.elements[i].entity;
    }
    ADD_FAILURE() << "no element \"" << name << "\" in panel " << panel;
    return NoEntity;
}

Entity MenuDriver::Hovered() const {
    UISelectable* s = Selectables().At(UI().hovered);
    return s ? s->entity : NoEntity;
}

void MenuDriver::ToPixel(Vec2 ui, int& x, int& y) const {
    // Applying the options may have resized the window.
    int width = 0, height = 0;
    GetEngine().window->GetWindow()->GetClientSize(width, height);
    // UI space is 1920 x 1080 with its origin in the middle and y up. In a 960 x 540 window the
    // point (480, 270) becomes x = 240 + 480 = 720 and y = 270 - 135 = 135.
    x = static_cast<int>(ui.x * width / 1920.0f + width / 2.0f);
    y = static_cast<int>(height / 2.0f - ui.y * height / 1080.0f);
}

void MenuDriver::Tap(Action what) {
    if (device == Device::Gamepad) {
        // Indexed by Action, as is the key table below, so both must keep the order of that enum.
        static const SDL_GameControllerButton buttons[] = {SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_UP,
                                                           SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
                                                           SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_START};
        driver.PadButton(buttons[what], true);
        driver.Step();
        driver.PadButton(buttons[what], false);
        driver.Step();
        return;
    }
    static const SDL_Keycode keys[] = {SDLK_DOWN, SDLK_UP, SDLK_LEFT, SDLK_RIGHT, SDLK_RETURN, SDLK_ESCAPE};
    driver.TapKey(keys[what]);
    driver.Step();
}

void MenuDriver::PointAt(Vec2 ui) {
    int x = 0, y = 0;
    ToPixel(ui, x, y);
    driver.MoveMouse(x, y);
    driver.Step(2);
}

void MenuDriver::Focus(Entity element) {
    if (device == Device::Mouse) {
        UISelectable* s = UI().Selectable(element);
        ASSERT_TRUE(s);
        PointAt({s->position.x, s->position.y});
        // A real window may miss a frame while another test's window has the focus.
        for (int i = 0; i < 30 && Hovered() != element; ++i)
            driver.Step();
    } else {
        // Tapping Next walks the focus list, and the limit of n + 2 taps allows a full round with
        // some to spare: with 5 entries it gives up after 7.
        size_t n = UI().focus.size();
        for (size_t i = 0; i <= n + 1 && Hovered() != element; ++i)
            Tap(Next);
    }
    ASSERT_EQ(Hovered(), element) << DeviceName(device) << " cannot reach the element";
}

void MenuDriver::Press(Entity element) {
    Focus(element);
    if (device == Device::Mouse) {
        driver.MouseButton(SDL_BUTTON_LEFT, true);
        driver.Step();
        driver.MouseButton(SDL_BUTTON_LEFT, false);
        driver.Step();
    } else {
        Tap(Confirm);
    }
}

void MenuDriver::StepOn(Entity element, int direction, int times) {
    Focus(element);
    ASSERT_NE(device, Device::Mouse) << "the mouse drags instead";
    // Only the sign of the direction matters; zero counts as right.
    for (int i = 0; i < times; ++i)
        Tap(direction < 0 ? Left : Right);
}

void MenuDriver::Pause() {
    if (device == Device::Mouse)
        Press(UISystem::PanelHUD, "pause");
    else
        Tap(PauseKey);
}

void WriteUserSettings(const std::string& userFolder, std::initializer_list<std::pair<const char*, const char*>> keys) {
    std::ifstream in(std::string(VARNHOLD_SOURCE_DIR) + "/Assets/Json/Settings.json");
    std::stringstream text;
    text << in.rdbuf();
    rapidjson::Document doc;
    doc.Parse(text.str().c_str());
    ASSERT_TRUE(doc.IsObject());
    for (const auto& [key, value] : keys) {
        // The value is parsed with the target document's allocator, so its memory belongs to the
        // document it ends up in. It is JSON text: a string needs its own quotes, as in "\"Level
        // 03\"", while a number is plain 1024.
        rapidjson::Document v(&doc.GetAllocator());
        v.Parse(value);
        ASSERT_FALSE(v.HasParseError()) << value;
        // AddMember does not look for an existing key, so without this the file would hold the key
        // twice. Removing a key that is absent does nothing.
        doc.RemoveMember(key);
        doc.AddMember(rapidjson::Value(key, doc.GetAllocator()), rapidjson::Value(v, doc.GetAllocator()),
                      doc.GetAllocator());
    }
    rapidjson::StringBuffer out;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(out);
    doc.Accept(writer);
    std::filesystem::path folder = std::filesystem::path(userFolder) / "Documents" / "Kestrow" / "Varnhold";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "Settings.json") << out.GetString();
}
