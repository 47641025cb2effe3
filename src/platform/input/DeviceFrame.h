#pragma once
// Everything the input system reads from the devices in one frame: what a replay
// records and plays back at the device layer. The states are those after the
// frame's events; a key or button pressed and let go again within the frame
// is up there and marked as tapped, as the frame still sees the press.
#include "platform/input/GamePad.h"
#include "platform/input/Keyboard.h"
#include "platform/input/Mouse.h"

struct DeviceFrame {
    KeyboardState keys;                          // down now
    std::bitset<KeyCount> tappedKeys;            // pressed and let go within the frame
    MouseState mouse;
    std::bitset<MouseButtonCount> clickedButtons; // clicked and let go within the frame
    GamePadState pad;
};

inline bool operator==(const KeyboardState& a, const KeyboardState& b) { return a.down == b.down; }
inline bool operator==(const MouseState& a, const MouseState& b) {
    return a.x == b.x && a.y == b.y && a.buttons == b.buttons && a.scrollWheelValue == b.scrollWheelValue;
}
inline bool operator==(const GamePadState& a, const GamePadState& b) {
    return a.connected == b.connected && a.buttons == b.buttons && a.leftX == b.leftX && a.leftY == b.leftY &&
           a.rightX == b.rightX && a.rightY == b.rightY && a.leftTrigger == b.leftTrigger &&
           a.rightTrigger == b.rightTrigger;
}
inline bool operator==(const DeviceFrame& a, const DeviceFrame& b) {
    return a.keys == b.keys && a.tappedKeys == b.tappedKeys && a.mouse == b.mouse &&
           a.clickedButtons == b.clickedButtons && a.pad == b.pad;
}
