/*
 * Keeps the pointer position, held buttons and wheel total from events, plus the buttons pressed
 * since the last TakeFrameState, which merges them into its answer and then forgets them.
 */
#include "platform/input/Mouse.h"

namespace {
// The event's button number: 1 left, 2 middle, 3 right, 4 and 5 the side buttons.
bool ButtonFromEvent(int32_t number, MouseButton& out) {
    static const MouseButton order[] = {MouseButton::Left, MouseButton::Middle, MouseButton::Right,
                                        MouseButton::X1, MouseButton::X2};
    // Keeps the lookup inside the table: 3 reads order[2], Right, while 0 or 6 is refused and out
    // stays unset.
    if (number < 1 || number > 5)
        return false;
    out = order[number - 1];
    return true;
}
} // namespace

void Mouse::ProcessEvent(const PlatformEvent& event) {
    switch (event.type) {
    case EventType::MouseMove:
        m_state.x = event.x;
        m_state.y = event.y;
        break;
    case EventType::MouseButtonDown:
    case EventType::MouseButtonUp: {
        m_state.x = event.x;
        m_state.y = event.y;
        MouseButton button;
        if (!ButtonFromEvent(event.button, button))
            break;
        bool down = event.type == EventType::MouseButtonDown;
        m_state.buttons.set(static_cast<size_t>(button), down);
        if (down)
            m_clicked.set(static_cast<size_t>(button));
        break;
    }
    // Wheel steps add up: 2 and then -1 leave the total 1 higher.
    case EventType::MouseWheel: m_state.scrollWheelValue += event.y; break;
    default: break;
    }
}

MouseState Mouse::TakeFrameState() {
    MouseState frame = m_state;
    frame.buttons |= m_clicked;
    m_clicked.reset();
    return frame;
}
