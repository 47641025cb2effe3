#pragma once
// The mouse, fed by the window's pointer events: position in client pixels
// (origin top left, y down), buttons, and the accumulated wheel.
#include "platform/PlatformEvent.h"
#include "platform/input/ButtonTracker.h"
#include <bitset>
#include <cstdint>

enum class MouseButton : uint8_t { Left, Middle, Right, X1, X2, Count };
constexpr size_t MouseButtonCount = static_cast<size_t>(MouseButton::Count);

struct MouseState {
    int32_t x = 0, y = 0;
    std::bitset<MouseButtonCount> buttons;
    int32_t scrollWheelValue = 0; // wheel steps since the last reset, up positive
    bool IsDown(MouseButton b) const { return buttons.test(static_cast<size_t>(b)); }
};

class Mouse {
public:
    void ProcessEvent(const PlatformEvent& event);
    // The mouse now.
    MouseState GetState() const { return m_state; }
    // The mouse of this frame: buttons down now, and buttons clicked and let go
    // again since the last call, so that a quick click is not lost.
    MouseState TakeFrameState();
    // A replayed frame: the mouse now, and the buttons clicked and let go again
    // since the last TakeFrameState.
    void Feed(const MouseState& state, const std::bitset<MouseButtonCount>& clicked) {
        m_state = state;
        m_clicked = clicked;
    }
    void ResetScrollWheelValue() { m_state.scrollWheelValue = 0; }
    // Buttons up (position kept).
    void Reset() {
        m_state.buttons.reset();
        m_clicked.reset();
    }

private:
    MouseState m_state;
    std::bitset<MouseButtonCount> m_clicked; // went down since the last TakeFrameState
};

class MouseButtonStateTracker {
public:
    void Update(const MouseState& state) { m_tracker.Update(state.buttons); }
    void Reset() { m_tracker.Reset(); }
    bool IsPressed(MouseButton b) const { return m_tracker.IsPressed(static_cast<size_t>(b)); }
    bool IsReleased(MouseButton b) const { return m_tracker.IsReleased(static_cast<size_t>(b)); }
    ButtonState Get(MouseButton b) const { return m_tracker.Get(static_cast<size_t>(b)); }

private:
    ButtonTracker<MouseButtonCount> m_tracker;
};
