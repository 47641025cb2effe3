// An XInput report as the Windows pad turns it into our pad state: each stick
// axis and each trigger through its own dead zone (independent axes), y up as
// XInput gives it, and the buttons by XInput's bits.
#include "platform/input/XInputPad.h"
#include <gtest/gtest.h>

namespace {
struct AxisCase {
    const char* what;
    XInputReport report;
    float GamePadState::*axis;
    float expected;
};

TEST(XInputPadTest, EachAxisHasItsOwnDeadZoneAndFullDeflectionIsOne) {
    auto with = [](auto set) {
        XInputReport r;
        set(r);
        return r;
    };
    const AxisCase cases[] = {
        {"left x inside its zone", with([](XInputReport& r) { r.thumbLX = 7849; }), &GamePadState::leftX, 0.0f},
        {"left x just past it", with([](XInputReport& r) { r.thumbLX = 7850; }), &GamePadState::leftX,
         1.0f / (32767 - 7849)},
        {"left y full up", with([](XInputReport& r) { r.thumbLY = 32767; }), &GamePadState::leftY, 1.0f},
        {"left y full down clamps", with([](XInputReport& r) { r.thumbLY = -32768; }), &GamePadState::leftY, -1.0f},
        // The right stick's zone is wider: what moves the left one leaves it still.
        {"right x at the left's edge", with([](XInputReport& r) { r.thumbRX = 8000; }), &GamePadState::rightX, 0.0f},
        {"right y half way", with([](XInputReport& r) { r.thumbRY = (32767 + 8689) / 2; }), &GamePadState::rightY,
         0.5f},
        {"left trigger inside 30 of 255", with([](XInputReport& r) { r.leftTrigger = 30; }),
         &GamePadState::leftTrigger, 0.0f},
        {"right trigger full", with([](XInputReport& r) { r.rightTrigger = 255; }), &GamePadState::rightTrigger, 1.0f},
        // One stick's x does not move its y: the zones are per axis, not round.
        {"left y stays with x far out", with([](XInputReport& r) { r.thumbLX = 30000; r.thumbLY = 5000; }),
         &GamePadState::leftY, 0.0f},
    };
    for (const AxisCase& c : cases) {
        GamePadState s = FromXInputReport(c.report);
        EXPECT_TRUE(s.connected) << c.what;
        EXPECT_NEAR(s.*c.axis, c.expected, 1e-4f) << c.what;
    }
}

TEST(XInputPadTest, ButtonsByXInputBitsAndTriggersDownPastHalfWay) {
    XInputReport r;
    r.buttons = 0x1000 | 0x0010 | 0x0004 | 0x0200; // A, Start, d-pad left, right shoulder
    r.leftTrigger = 160;  // past half way once the dead zone is taken off
    r.rightTrigger = 130; // not yet
    GamePadState s = FromXInputReport(r);
    for (PadButton b : {PadButton::A, PadButton::Start, PadButton::DPadLeft, PadButton::RightShoulder,
                        PadButton::LeftTrigger})
        EXPECT_TRUE(s.IsDown(b)) << static_cast<int>(b);
    for (PadButton b : {PadButton::B, PadButton::X, PadButton::Y, PadButton::Back, PadButton::DPadUp,
                        PadButton::LeftShoulder, PadButton::RightTrigger})
        EXPECT_FALSE(s.IsDown(b)) << static_cast<int>(b);
}
} // namespace
