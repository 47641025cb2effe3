#pragma once
// The short notice an unlock shows in the game, since no store overlay draws
// one: a plate sliding in at the top right with the achievement's picture, its
// name and what it was for, held a few seconds, then sliding out. Up to three
// stand one below the other; more wait their turn. Drawn over the finished
// frame by the achievements system's Draw, with the sprite batch and the UI
// font, so it needs nothing of the menus' panels. Nothing is allocated after
// construction.
#include "core/Math.h"
#include <array>
#include <cstdint>
#include <memory>
#include <string>

class SpriteFont;
struct Texture;

class AchievementToasts {
public:
    static constexpr int Capacity = 16;   // waiting and shown; each achievement unlocks once a run
    static constexpr int Slots = 3;       // shown at once
    static constexpr float SlideSeconds = 0.35f;
    static constexpr float HoldSeconds = 3.6f;
    static constexpr float StaggerSeconds = 0.45f; // between two toasts starting together
    static constexpr const char* SheetName = "uiAchievements.png"; // one frame per achievement
    static constexpr const char* PlateName = "uiAchievementToast.png";
    static constexpr const char* FontName = "asap";

    // What a toast says; kept by the caller for the whole run.
    struct Content {
        std::wstring name;
        std::wstring description;
    };

    // The contents, by achievement index.
    void SetContent(int achievement, const std::string& name, const std::string& description);
    void Show(int achievement);
    void Update(float dt);
    void Draw();
    bool Showing() const { return m_shownCount > 0; }
    int Waiting() const { return m_waitingCount; }
    // The achievement in slot i, or -1.
    int InSlot(int slot) const { return m_slots[static_cast<size_t>(slot)].achievement; }

private:
    struct Slot {
        int achievement = -1;
        float age = 0; // seconds since it began sliding in; below 0 while it waits for its stagger
    };
    static constexpr float Lifetime = SlideSeconds * 2 + HoldSeconds;
    void FindPictures();

    std::array<Content, Capacity> m_content;
    std::array<int, Capacity> m_waiting{};
    int m_waitingCount = 0;
    std::array<Slot, Slots> m_slots{};
    int m_shownCount = 0;
    float m_sinceStart = StaggerSeconds; // since the last toast started
    Texture* m_sheet = nullptr;
    Texture* m_plate = nullptr;
    std::shared_ptr<SpriteFont> m_font;
    bool m_looked = false; // pictures and font looked up (once the catalogue has loaded)
};
