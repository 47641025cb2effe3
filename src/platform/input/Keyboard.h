#pragma once
// The keyboard, fed by the window's key events. Letters and digits are named by
// their label on the user's layout (a French player's A is the key printed A),
// the other keys by position.
#include "platform/PlatformEvent.h"
#include "platform/input/ButtonTracker.h"
#include <bitset>
#include <cstdint>

enum class Key : uint8_t {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Escape, Space, Enter, Tab, Backspace, Delete,
    LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt,
    Up, Down, Left, Right,
    Count,
};
constexpr size_t KeyCount = static_cast<size_t>(Key::Count);

inline Key LetterKey(int i) { return static_cast<Key>(static_cast<int>(Key::A) + i); }  // 0 = A
inline Key DigitKey(int d) { return static_cast<Key>(static_cast<int>(Key::Digit0) + d); }

struct KeyboardState {
    std::bitset<KeyCount> down;
    bool IsKeyDown(Key k) const { return down.test(static_cast<size_t>(k)); }
};

class Keyboard {
public:
    // Key down and up events change the state; every other event is ignored.
    void ProcessEvent(const PlatformEvent& event);
    // The keys down now.
    KeyboardState GetState() const { return m_state; }
    // The keys of this frame: those down now, and those pressed and let go again
    // since the last call, so that a quick tap is not lost at a low frame rate.
    KeyboardState TakeFrameState();
    // A replayed frame: these keys down now, and these pressed and let go again
    // since the last TakeFrameState.
    void Feed(const KeyboardState& state, const std::bitset<KeyCount>& tapped) {
        m_state = state;
        m_tapped = tapped;
    }
    // Every key up (the window lost the keys, e.g. on activation).
    void Reset() {
        m_state.down.reset();
        m_tapped.reset();
    }

    // The key a back-end key code names, or Key::None.
    static Key FromKeyCode(int32_t keyCode);

private:
    KeyboardState m_state;
    std::bitset<KeyCount> m_tapped; // went down since the last TakeFrameState
};

class KeyboardStateTracker {
public:
    void Update(const KeyboardState& state) { m_tracker.Update(state.down); }
    void Reset() { m_tracker.Reset(); }
    void ClearEdges() { m_tracker.ClearEdges(); }
    bool IsKeyPressed(Key k) const { return m_tracker.IsPressed(static_cast<size_t>(k)); }
    bool IsKeyReleased(Key k) const { return m_tracker.IsReleased(static_cast<size_t>(k)); }
    ButtonState GetKey(Key k) const { return m_tracker.Get(static_cast<size_t>(k)); }

private:
    ButtonTracker<KeyCount> m_tracker;
};
