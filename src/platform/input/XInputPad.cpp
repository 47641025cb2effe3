/*
 * Converts one raw report into the shared pad state in a single pass: button bits first, then
 * sticks and triggers through their dead zones, and last the two trigger buttons, worked out from
 * the scaled triggers.
 */
#include "platform/input/XInputPad.h"
#include "platform/input/DeadZone.h"

namespace {
struct ButtonBit {
    PadButton pad;
    uint16_t bit; // as XInput numbers them
};
constexpr ButtonBit Buttons[] = {
    {PadButton::DPadUp, 0x0001},      {PadButton::DPadDown, 0x0002},      {PadButton::DPadLeft, 0x0004},
    {PadButton::DPadRight, 0x0008},   {PadButton::Start, 0x0010},         {PadButton::Back, 0x0020},
    {PadButton::LeftStick, 0x0040},   {PadButton::RightStick, 0x0080},    {PadButton::LeftShoulder, 0x0100},
    {PadButton::RightShoulder, 0x0200}, {PadButton::A, 0x1000},           {PadButton::B, 0x2000},
    {PadButton::X, 0x4000},           {PadButton::Y, 0x8000},
};
} // namespace

GamePadState FromXInputReport(const XInputReport& r) {
    GamePadState s;
    s.connected = true;
    // Each bit is tested alone: a report of 0x1001 sets A and DPadUp and clears the other twelve.
    for (const ButtonBit& b : Buttons)
        s.buttons.set(static_cast<size_t>(b.pad), (r.buttons & b.bit) != 0);
    s.leftX = ApplyDeadZone(r.thumbLX, LeftStickDeadZone);
    s.leftY = ApplyDeadZone(r.thumbLY, LeftStickDeadZone);
    s.rightX = ApplyDeadZone(r.thumbRX, RightStickDeadZone);
    s.rightY = ApplyDeadZone(r.thumbRY, RightStickDeadZone);
    s.leftTrigger = ApplyDeadZone(r.leftTrigger, XInputTriggerDeadZone, 255);
    s.rightTrigger = ApplyDeadZone(r.rightTrigger, XInputTriggerDeadZone, 255);
    // Needs the scaled trigger, so it follows the lines above; a value of exactly 0.5 still counts
    // as up.
    s.buttons.set(static_cast<size_t>(PadButton::LeftTrigger), s.leftTrigger > GamePad::TriggerDownThreshold);
    s.buttons.set(static_cast<size_t>(PadButton::RightTrigger), s.rightTrigger > GamePad::TriggerDownThreshold);
    return s;
}
