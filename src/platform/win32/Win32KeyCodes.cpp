#include "platform/input/Keyboard.h"
#include <windows.h>

Key Keyboard::FromKeyCode(int32_t keyCode) {
    // The window reports virtual-key codes, which the keyboard layout makes:
    // letters and digits are their upper-case characters, whatever physical key
    // carries them. Shift, Ctrl and Alt come with their side.
    if (keyCode >= 'A' && keyCode <= 'Z')
        return LetterKey(keyCode - 'A');
    if (keyCode >= '0' && keyCode <= '9')
        return DigitKey(keyCode - '0');
    if (keyCode >= VK_F1 && keyCode <= VK_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (keyCode - VK_F1));
    switch (keyCode) {
    case VK_ESCAPE: return Key::Escape;
    case VK_SPACE: return Key::Space;
    case VK_RETURN: return Key::Enter;
    case VK_TAB: return Key::Tab;
    case VK_BACK: return Key::Backspace;
    case VK_DELETE: return Key::Delete;
    case VK_LSHIFT: return Key::LeftShift;
    case VK_RSHIFT: return Key::RightShift;
    case VK_LCONTROL: return Key::LeftCtrl;
    case VK_RCONTROL: return Key::RightCtrl;
    case VK_LMENU: return Key::LeftAlt;
    case VK_RMENU: return Key::RightAlt;
    case VK_UP: return Key::Up;
    case VK_DOWN: return Key::Down;
    case VK_LEFT: return Key::Left;
    case VK_RIGHT: return Key::Right;
    default: return Key::None;
    }
}
