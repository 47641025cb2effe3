/*
 * Maps SDL key codes to the game's keys: letters, digits and function keys by their offset in a
 * run, single keys by a switch, and all others to Key::None, which Keyboard::ProcessEvent drops.
 */
#include "platform/input/Keyboard.h"
#include <SDL.h>

Key Keyboard::FromKeyCode(int32_t keyCode) {
    // SDL's key codes are the layout's own: letters and digits are their
    // lower-case characters, whatever physical key carries them.
    if (keyCode >= SDLK_a && keyCode <= SDLK_z)
        return LetterKey(keyCode - SDLK_a);
    if (keyCode >= SDLK_0 && keyCode <= SDLK_9)
        return DigitKey(keyCode - SDLK_0);
    // Both sides number F1 to F12 without gaps, so the offset carries over: SDLK_F5 is 4 past
    // SDLK_F1 and lands on Key::F5.
    if (keyCode >= SDLK_F1 && keyCode <= SDLK_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (keyCode - SDLK_F1));
    switch (keyCode) {
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_SPACE: return Key::Space;
    case SDLK_RETURN: return Key::Enter;
    case SDLK_TAB: return Key::Tab;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_DELETE: return Key::Delete;
    case SDLK_LSHIFT: return Key::LeftShift;
    case SDLK_RSHIFT: return Key::RightShift;
    case SDLK_LCTRL: return Key::LeftCtrl;
    case SDLK_RCTRL: return Key::RightCtrl;
    case SDLK_LALT: return Key::LeftAlt;
    case SDLK_RALT: return Key::RightAlt;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    default: return Key::None;
    }
}
