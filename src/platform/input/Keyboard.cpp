/*
 * Turns key events into two sets, the keys held now and the keys pressed since the last
 * TakeFrameState, which returns their union and empties the second.
 */
#include "platform/input/Keyboard.h"

void Keyboard::ProcessEvent(const PlatformEvent& event) {
    if (event.type != EventType::KeyDown && event.type != EventType::KeyUp)
        return;
    Key key = FromKeyCode(event.key);
    if (key == Key::None)
        return;
    bool down = event.type == EventType::KeyDown;
    m_state.down.set(static_cast<size_t>(key), down);
    if (down)
        m_tapped.set(static_cast<size_t>(key));
}

KeyboardState Keyboard::TakeFrameState() {
    KeyboardState frame = m_state;
    frame.down |= m_tapped;
    m_tapped.reset();
    return frame;
}
