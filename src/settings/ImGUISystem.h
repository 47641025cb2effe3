#pragma once
// The debug overlay: Dear ImGui over the game's window, hosting the developer
// windows (the game's own, scenes/DebugWindows, handed in at start-up). M in
// the editor scene, or Shift+M in a room or the main menu, shows and hides it
// (so a room can be reached from the running game). Hidden, it does
// nothing a frame can see: no ImGui frame, no drawing, no GPU state touched,
// nothing allocated; every window still gets its Tick, so a recording goes on
// while the overlay is out of the way.
//
//   Init            context, dark style, the window and drawing back ends
//   ProcessEvent    every window event, first of all (ImGui's input while shown)
//   Update          the toggle; every window's Tick; while shown, ImGui's frame
//                   with the menu bar and every open window
//   RenderDrawData  that frame's lists, drawn by the game over the composed
//                   frame just before it is presented
#include "core/ISystem.h"
#include <cstdint>
#include <memory>
#include <vector>

struct PlatformEvent;
class OverlayBackend;

// One developer window of the overlay.
class DebugWindow {
public:
    virtual ~DebugWindow() = default;
    virtual const char* Title() const = 0;
    // Every frame, shown or hidden.
    virtual void Tick() {}
    // The window's contents this frame, between ImGui's Begin and End.
    virtual void Show() = 0;
    bool open = false;
    // Where it first opens, in parts of the game's window.
    float x = 0.02f, y = 0.06f, width = 0.3f, height = 0.5f;
};

class ImGUISystem : public ISystem {
public:
    // Bits of stateFlags.
    static constexpr uint32_t ShowWindows = 0x1;       // flipped by M in the editor scene (Shift+M elsewhere)
    static constexpr uint32_t EditorWindows = 0x20000; // flipped as the editor scene starts and ends
    static constexpr int ToggleCode = 13;              // action code of M

    ImGUISystem();
    ~ImGUISystem() override;
    std::string GetName() override { return "ImGUI"; }
    bool Init() override;
    void Update(float dt) override;
    void Shutdown() override;

    void ProcessEvent(const PlatformEvent& event);
    // This frame built lists to draw (only while shown).
    bool HasDrawData() const { return m_drawn; }
    void RenderDrawData();
    void AddWindow(std::unique_ptr<DebugWindow> window);
    bool Visible() const { return (stateFlags & ShowWindows) != 0; }
    void SetVisible(bool visible);
    void ToggleEditorWindows() { stateFlags ^= EditorWindows; }

    uint32_t stateFlags = 0;
    std::vector<std::unique_ptr<DebugWindow>> windows;

private:
    bool TogglePressed();
    void BuildFrame(float dt);
    std::unique_ptr<OverlayBackend> m_backend;
    bool m_context = false; // the ImGui context is ours to destroy
    bool m_drawn = false;   // this frame has lists to draw
};
