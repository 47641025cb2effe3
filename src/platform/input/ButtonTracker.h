#pragma once
// Edge detection shared by the keyboard, mouse and gamepad trackers: each
// Update compares this frame's buttons with the previous frame's.
#include <bitset>
#include <cstddef>

enum class ButtonState : unsigned char {
    Up,       // not down, and not released this frame
    Held,     // down, and already down last frame
    Released, // went up this frame
    Pressed,  // went down this frame
};

template <size_t N>
class ButtonTracker {
public:
    void Update(const std::bitset<N>& now) {
        m_pressed = now & ~m_last;
        m_released = ~now & m_last;
        m_last = now;
    }
    // Everything up; a button still down reports Pressed on the next Update.
    void Reset() {
        m_last.reset();
        m_pressed.reset();
        m_released.reset();
    }
    // No edges this frame, without forgetting what is down.
    void ClearEdges() {
        m_pressed.reset();
        m_released.reset();
    }

    bool IsPressed(size_t i) const { return m_pressed.test(i); }
    bool IsReleased(size_t i) const { return m_released.test(i); }
    ButtonState Get(size_t i) const {
        if (m_pressed.test(i))
            return ButtonState::Pressed;
        if (m_released.test(i))
            return ButtonState::Released;
        return m_last.test(i) ? ButtonState::Held : ButtonState::Up;
    }

private:
    std::bitset<N> m_last;
    std::bitset<N> m_pressed;
    std::bitset<N> m_released;
};
