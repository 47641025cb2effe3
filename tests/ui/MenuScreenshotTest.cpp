// Every panel on a real OpenGL context (Mesa under Xvfb), in a small window:
// each of its pictures and texts shows where the panel puts it. An element
// counts as shown when hiding it alone changes pixels of its rectangle.
// The frames are saved beside the game folder as menu-*.png.
#include "support/MenuDriver.h"
#include "ecs/World.h"
#include "ecs/TransformManager.h"
#include "render/Graphics.h"
#include "render/SpriteFont.h"
#include "render/Sprite.h"
#include "render/Text.h"
#include "render/Texture.h"
#include "ui/UICallbacks.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>

namespace {
using P = UISystem;
constexpr int W = 320, H = 180;

struct PixelRect {
    int x0, y0, x1, y1;
    bool Empty() const { return x1 - x0 < 2 || y1 - y0 < 2; }
};

PixelRect ToPixels(Vec2 centre, Vec2 size) {
    float sx = W / 1920.0f, sy = H / 1080.0f;
    PixelRect r{int((centre.x - size.x / 2) * sx + W / 2.0f), int(H / 2.0f - (centre.y + size.y / 2) * sy),
                int((centre.x + size.x / 2) * sx + W / 2.0f + 0.999f), int(H / 2.0f - (centre.y - size.y / 2) * sy + 0.999f)};
    r.x0 = std::clamp(r.x0, 0, W), r.x1 = std::clamp(r.x1, 0, W);
    r.y0 = std::clamp(r.y0, 0, H), r.y1 = std::clamp(r.y1, 0, H);
    return r;
}

// Pixels of the rectangle that clearly differ (a caption's lettering may be
// all of a large, mostly transparent picture).
int ChangedPixels(const EngineDriver::Image& a, const EngineDriver::Image& b, PixelRect r) {
    if (a.width != b.width || r.Empty())
        return 0;
    int changed = 0;
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) {
            int d = 0;
            for (int c = 0; c < 3; ++c)
                d += std::abs(int(a.At(x, y)[c]) - int(b.At(x, y)[c]));
            changed += d > 24;
        }
    return changed;
}

class MenuScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";
        driver = std::make_unique<EngineDriver>(DriverOptions{.headless = false, .width = W, .height = H});
        menu = std::make_unique<MenuDriver>(*driver, Device::Mouse);
        menu->SkipLogoToMainMenu();
        menu->PointAt({900, -500}); // the cursor out of the way
    }

    // A frame drawn while the window kept its focus (another test's window may
    // take it for a moment, and an inactive window holds the UI).
    EngineDriver::Image Shot() {
        for (int attempt = 0; attempt < 5; ++attempt) {
            EngineDriver::Image image = driver->Screenshot();
            if (!(GetEngine().stateFlags & WindowInactive) && image.width == W)
                return image;
            driver->Step();
        }
        return driver->Screenshot();
    }

    // Every picture and text of the panel that is on screen shows.
    void ExpectShown(int panel, const std::string& name) {
        EngineDriver::Image full = Shot();
        full.SavePng("menu-" + name + ".png");
        ASSERT_EQ(full.width, W);
        World& world = *GetEngine().world;
        UIManager& manager = *world.Manager<UIManager>(0, CUISelectable);
        int shown = 0;
        std::vector<int> stack = {manager.IndexOf(UI().PanelRoot(panel))};
        std::vector<Entity> elements;
        while (!stack.empty()) {
            UISelectable& s = manager.elements[stack.back()];
            stack.pop_back();
            if (s.entity != UI().PanelRoot(panel))
                elements.push_back(s.entity);
            elements.insert(elements.end(), s.texts.begin(), s.texts.end());
            elements.insert(elements.end(), s.decorations.begin(), s.decorations.end());
            stack.insert(stack.end(), s.children.begin(), s.children.end());
        }
        for (Entity e : elements) {
            PixelRect rect;
            bool* visible = nullptr;
            std::string what = world.GetRecord(e)->name;
            if (Text* t = UI().TextOf(e)) {
                if (!t->active || t->colour.w < 0.5f || t->text.empty())
                    continue;
                Vec2 size = t->font->MeasureString(t->text) * t->scale;
                rect = ToPixels(t->position, size);
                visible = &t->active;
                what += " \"" + std::string(t->text.begin(), t->text.end()) + "\"";
            } else if (Sprite* s = UI().SpriteOf(e)) {
                if (!s->active || !s->texture || s->texture->name == "blank" || s->colour.w < 0.5f)
                    continue;
                const Mat4& m = UI().TransformOf(e)->GetWorldMatrix();
                rect = ToPixels({m.m[3][0], m.m[3][1]}, {m.m[0][0], m.m[1][1]});
                visible = &s->active;
                what += " (" + s->texture->name + ")";
            }
            if (!visible || rect.Empty())
                continue; // off screen, or a page moved away
            *visible = false;
            EngineDriver::Image without = Shot();
            *visible = true;
            EXPECT_GE(ChangedPixels(full, without, rect), 4) << name << ": " << what << " does not show";
            ++shown;
        }
        EXPECT_GT(shown, 0) << name;
    }

    std::unique_ptr<EngineDriver> driver;
    std::unique_ptr<MenuDriver> menu;
};

TEST_F(MenuScreenshotTest, TheMainMenuAndItsPages) {
    ExpectShown(P::PanelMainMenu, "main");
    menu->Press(P::PanelMainMenu, "SettingsSelect", 1);
    ExpectShown(P::PanelOptions, "options");
    menu->Press(P::PanelOptions, "Back");
    menu->Press(P::PanelMainMenu, "SettingsSelect", 0);
    ExpectShown(P::PanelHowToPlay, "howtoplay");
    menu->Press(P::PanelHowToPlay, "Back");
    menu->Press(P::PanelMainMenu, "LevelSelect");
    ExpectShown(P::PanelLevelSelect, "levelselect");
    menu->Press(P::PanelLevelSelect, "next");
    ExpectShown(P::PanelLevelSelect, "levelselect2");
    menu->Press(P::PanelLevelSelect, "menu", 1);
    menu->Press(P::PanelMainMenu, "ExitGame");
    ExpectShown(P::PanelConfirm, "confirm");
    menu->Press(P::PanelConfirm, "No");
    menu->Press(P::PanelMainMenu, "Credits");
    driver->Step(6 * 60); // the first lines rise into the page
    ExpectShown(P::PanelCredits, "credits");
}

TEST_F(MenuScreenshotTest, TheHUDPauseAndControllerNotice) {
    menu->Press(P::PanelMainMenu, "ContinueGame????");
    ASSERT_TRUE(menu->WaitForScene(SceneIndexGameplay));
    menu->PointAt({0, -500});
    ExpectShown(P::PanelHUD, "hud");
    menu->Pause();
    ExpectShown(P::PanelPause, "pause");
    ASSERT_TRUE(driver->AttachGamepad());
    driver->PadButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
    driver->Step(3);
    driver->PadButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
    ExpectShown(P::PanelControllerNotice, "notice");
    // The key map shows the gamepad's buttons now.
    EXPECT_EQ(UI().SpriteOf(UI().keyMap)->frame, 1);
}

} // namespace
