// Which device family is active, and what the game is told when it changes.
#include "InputRig.h"
#include "ecs/MessageSystem.h"

using DeviceSwitchTest = InputTest;

// Follows one round trip: pad plugged in, touched, left alone, then the mouse. The message list
// grows over the whole test, so it also shows that nothing extra was posted.
TEST_F(DeviceSwitchTest, TouchingThePadSwitchesInTheSameFrameAndTheMouseSwitchesBack) {
    VirtualPad pad;
    Frame();
    EXPECT_FALSE(input->gamepadMode) << "a pad that is only plugged in changes nothing";
    EXPECT_TRUE(DeviceMessages().empty());

    pad.Button(SDL_CONTROLLER_BUTTON_A, true);
    Frame();
    EXPECT_TRUE(input->gamepadMode);
    EXPECT_FALSE(input->pointerShown);
    EXPECT_TRUE(input->pressed & PressedConfirm) << "the touch itself already counts";
    EXPECT_EQ(DeviceMessages(), std::vector<uint32_t>{1});

    pad.Button(SDL_CONTROLLER_BUTTON_A, false);
    Frame();
    Frame();
    EXPECT_EQ(DeviceMessages().size(), 1u) << "staying in a mode posts nothing";

    MouseMove(10, 10);
    Frame();
    EXPECT_FALSE(input->gamepadMode);
    EXPECT_TRUE(input->pointerShown);
    // The messages carry 1 for entering gamepad mode and 0 for leaving it. The parentheses keep
    // the macro from splitting the braced list at its comma.
    EXPECT_EQ(DeviceMessages(), (std::vector<uint32_t>{1, 0}));
}

TEST_F(DeviceSwitchTest, AKeyPressSwitchesBackToo) {
    VirtualPad pad;
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    Frame();
    ASSERT_TRUE(input->gamepadMode);
    EXPECT_TRUE(input->held & HeldRight);
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    Frame();
    ASSERT_TRUE(input->gamepadMode) << "letting go keeps the mode";
    Key(SDLK_k, true);
    Frame();
    EXPECT_FALSE(input->gamepadMode);
    EXPECT_EQ(DeviceMessages(), (std::vector<uint32_t>{1, 0}));
}

TEST_F(DeviceSwitchTest, UnpluggingInGamepadModeShowsThePointerAgain) {
    VirtualPad pad;
    pad.Button(SDL_CONTROLLER_BUTTON_X, true);
    Frame();
    ASSERT_TRUE(input->gamepadMode);
    ASSERT_FALSE(input->pointerShown);

    // X is still down when the pad goes, so leaving the mode has to come from the disconnect and
    // not from a release.
    pad.Unplug();
    Frame();
    EXPECT_FALSE(input->gamepadMode);
    EXPECT_TRUE(input->pointerShown);
    EXPECT_FALSE(input->GetGamePad()->IsConnected());
    EXPECT_EQ(DeviceMessages(), (std::vector<uint32_t>{1, 0}));
    EXPECT_FALSE(input->repeatOpen) << "no pad closes the repeat gate";
}

TEST_F(DeviceSwitchTest, APadPluggedInLaterIsOpenedAndASecondPadTakesOverWhenTheFirstLeaves) {
    Frame();
    EXPECT_FALSE(input->GetGamePad()->IsConnected());
    VirtualPad first;
    Frame();
    EXPECT_TRUE(input->GetGamePad()->IsConnected());
    VirtualPad second;
    Frame();
    first.Unplug();
    Frame();
    ASSERT_TRUE(input->GetGamePad()->IsConnected());
    // IsConnected cannot tell the two pads apart, so a button set on the second one shows whose
    // state is being read.
    second.Button(SDL_CONTROLLER_BUTTON_Y, true);
    Frame();
    EXPECT_TRUE(input->GetGamePad()->GetState().IsDown(PadButton::Y));
}

TEST_F(DeviceSwitchTest, ADisabledControllerIsIgnoredAndLeavesGamepadMode) {
    VirtualPad pad;
    pad.Button(SDL_CONTROLLER_BUTTON_A, true);
    Frame();
    ASSERT_TRUE(input->gamepadMode);
    input->controllerEnabled = false;
    // A is still held in this frame; the flag alone has to end gamepad mode.
    Frame();
    EXPECT_FALSE(input->gamepadMode);
    pad.Button(SDL_CONTROLLER_BUTTON_A, false);
    Frame();
    pad.Button(SDL_CONTROLLER_BUTTON_B, true);
    Frame();
    EXPECT_FALSE(input->gamepadMode);
    EXPECT_EQ(input->pressed & PressedConfirm, 0);
    EXPECT_EQ(DeviceMessages(), (std::vector<uint32_t>{1, 0}));
}

TEST_F(DeviceSwitchTest, SuspendStopsRumbleAndNeutralisesThePadResumeRestoresBoth) {
    VirtualPad pad;
    Frame();
    // The strengths scale to 16 bits: 0.5 * 65535 = 32767.5 is cut to 0x7FFF, and 1.0 gives
    // 0xFFFF. They reach the pad's fields with no Frame in between.
    input->GetGamePad()->SetVibration(0.5f, 1.0f);
    EXPECT_EQ(pad.rumbleLow, 0x7FFF);
    EXPECT_EQ(pad.rumbleHigh, 0xFFFF);

    // Losing the window's focus suspends the pad through the window procedure.
    SDL_Event focus;
    SDL_zero(focus);
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&focus);
    // Pressed together with the focus loss and kept down, so the checks can tell a neutralised
    // state from an idle pad, and the resume below finds the button without a new press.
    pad.Button(SDL_CONTROLLER_BUTTON_A, true);
    Frame();
    EXPECT_TRUE(input->GetGamePad()->IsSuspended());
    EXPECT_EQ(pad.rumbleLow, 0);
    EXPECT_EQ(pad.rumbleHigh, 0);
    EXPECT_TRUE(input->GetGamePad()->GetState().connected);
    EXPECT_FALSE(input->GetGamePad()->GetState().IsDown(PadButton::A));
    EXPECT_FALSE(input->gamepadMode);

    // No second SetVibration follows, so the earlier strengths have to be remembered across the
    // suspension.
    input->ResumeGamepad();
    Frame();
    EXPECT_EQ(pad.rumbleLow, 0x7FFF);
    EXPECT_EQ(pad.rumbleHigh, 0xFFFF);
    EXPECT_TRUE(input->GetGamePad()->GetState().IsDown(PadButton::A));
    EXPECT_TRUE(input->gamepadMode);
}

TEST_F(DeviceSwitchTest, TheEngineRunsInputAsFrameSystemOne) {
    ASSERT_NE(engineInput, nullptr);
    // SetUp has pointed engine.input at the test's own Input, so the table is compared with
    // engineInput, the object the engine built.
    EXPECT_EQ(engine().GetFrameSystem(BitInput), static_cast<ISystem*>(engineInput));
    EXPECT_EQ(engine().GetFrameSystem(BitMessageSystem), static_cast<ISystem*>(engine().messageSystem))
        << "messages are drained before input runs";
}
