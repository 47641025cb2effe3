#pragma once
// An XInput pad's raw report turned into our pad state: buttons by XInput's
// bits, sticks (y already up) and triggers through their dead zones. Kept
// free of Windows headers, so it is tested on every platform.
#include "platform/input/GamePad.h"
#include <cstdint>

struct XInputReport {
    uint16_t buttons = 0;                  // XINPUT_GAMEPAD_* bits
    uint8_t leftTrigger = 0, rightTrigger = 0; // 0..255
    int16_t thumbLX = 0, thumbLY = 0, thumbRX = 0, thumbRY = 0;
};

// XInput's trigger threshold, on the trigger's own 0..255 scale.
constexpr int XInputTriggerDeadZone = 30;

GamePadState FromXInputReport(const XInputReport& report);
