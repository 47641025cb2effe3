// What the actions do: menu auto-repeat, UI capture, the shortcuts, the pointer.
#include "InputRig.h"
#include "core/CameraList.h"
#include "core/SceneManager.h"
#include "core/Scene.h"
#include "platform/Window.h"

namespace {
void SetScene(int index) { GetEngine().sceneManager->sceneIndex = index; }
// Returns the frames, counted from 0 within this call, in which any of the given pressed bits was
// set. With a bit of 0 nothing matches and the call just lets frames pass.
std::vector<int> StepFrames(InputTest& t, Input* input, int frames, float dt, uint16_t bit) {
    std::vector<int> steps;
    for (int f = 0; f < frames; ++f) {
        t.Frame(dt);
        if (input->pressed & bit)
            steps.push_back(f);
    }
    return steps;
}
} // namespace

using InputActionsTest = InputTest;

TEST_F(InputActionsTest, AHeldStickStepsAMenuOnceThenEveryFifthOfASecond) {
    SetScene(SceneIndexMain);
    VirtualPad pad;
    const float dt = 1.0f / 64.0f; // exact in binary, so the frame counts are exact
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, 32767); // down
    // Frame 0 steps at once and closes the gate. 0.2 s is 12.8 frames, so each repeat comes 13
    // frames later, and a sixth step would be frame 65, past the 60 run here.
    std::vector<int> steps = StepFrames(*this, input, 60, dt, PressedNavigateNext);
    // 13 frames of 1/64 s are the first sum above 0.2 s.
    EXPECT_EQ(steps, (std::vector<int>{0, 13, 26, 39, 52}));
    for (size_t i = 1; i < steps.size(); ++i) {
        float interval = (steps[i] - steps[i - 1]) * dt;
        EXPECT_GT(interval, 0.2f);
        EXPECT_LE(interval, 0.2f + dt);
    }

    // The right stick steps too, here to the right.
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
    // 20 frames are 0.3125 s, longer than the 0.2 s repeat time, so the right stick can step in
    // its very first frame.
    StepFrames(*this, input, 20, dt, 0); // let the gate reopen
    pad.Axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767);
    EXPECT_EQ(StepFrames(*this, input, 14, dt, PressedNavigateRight), (std::vector<int>{0, 13}));
}

TEST_F(InputActionsTest, DpadTapsStepOnEveryPressEvenWhileTheGateIsClosed) {
    engine().stateFlags |= Paused; // the pause menu counts as a menu
    VirtualPad pad;
    const float dt = 1.0f / 64.0f;
    int steps = 0;
    // Each tap takes two frames, so all five fit in 10/64 = 0.156 s, less than one repeat
    // interval; a gated input would step once. Counting after the release as well would expose a
    // step made by letting go.
    for (int tap = 0; tap < 5; ++tap) {
        pad.Button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
        Frame(dt);
        steps += (input->pressed & PressedNavigatePrevious) != 0;
        EXPECT_FALSE(input->repeatOpen);
        pad.Button(SDL_CONTROLLER_BUTTON_DPAD_UP, false);
        Frame(dt);
        steps += (input->pressed & PressedNavigatePrevious) != 0;
    }
    EXPECT_EQ(steps, 5);
}

TEST_F(InputActionsTest, ACapturedClickNeitherAimsNorFiresAndItsReleaseEndsTheCapture) {
    MouseMove(100, 100);
    Frame();
    input->uiCapture = 1; // the UI has the button
    MouseButton(SDL_BUTTON_LEFT, true);
    Frame();
    EXPECT_EQ(input->held & HeldAim, 0);
    EXPECT_EQ(input->pressed & PressedRecall, 0);
    EXPECT_TRUE(input->held & HeldPointer) << "the UI still sees its pointer held";
    EXPECT_TRUE(input->pressed & PressedConfirm);
    // The capture is still on when the release arrives, so the release cancels the aim instead of
    // firing. The capture ends in that same frame, which leaves the next press to the game.
    MouseButton(SDL_BUTTON_LEFT, false);
    Frame();
    EXPECT_EQ(input->pressed & PressedFire, 0);
    EXPECT_TRUE(input->pressed & PressedCancelAim);
    EXPECT_TRUE(input->released);
    EXPECT_EQ(input->uiCapture, 0);

    // The next click is the game's.
    MouseButton(SDL_BUTTON_LEFT, true);
    Frame();
    EXPECT_TRUE(input->held & HeldAim);
    EXPECT_TRUE(input->pressed & PressedRecall);
    MouseButton(SDL_BUTTON_LEFT, false);
    Frame();
    EXPECT_TRUE(input->pressed & PressedFire);
}

TEST_F(InputActionsTest, KeyboardJumpGrabAndTransferAreEdges) {
    Key(SDLK_SPACE, true);
    Key(SDLK_e, true);
    MouseButton(SDL_BUTTON_RIGHT, true);
    Frame();
    // Comparing the whole mask makes any extra bit fail. Space leaves nothing in held, E gives
    // both a pressed and a held bit, and the right button gives a held bit now and its pressed bit
    // on release.
    EXPECT_EQ(input->pressed, PressedJump | PressedGrab);
    EXPECT_EQ(input->held, HeldTransferAim | HeldInteract);
    Frame();
    EXPECT_EQ(input->pressed, 0) << "held keys start nothing";
    MouseButton(SDL_BUTTON_RIGHT, false);
    Frame();
    EXPECT_EQ(input->pressed, PressedTransfer);
}

TEST_F(InputActionsTest, F11TogglesFullscreenOncePerPress) {
    EngineSystem* window = engine().window;
    bool before = window->fullscreen;
    Key(SDLK_F11, true);
    Frame();
    EXPECT_NE(window->fullscreen, before);
    EXPECT_EQ(window->GetWindow()->IsFullscreen(), window->fullscreen);
    Frame();
    Frame();
    EXPECT_NE(window->fullscreen, before) << "holding the key toggles once";
    Key(SDLK_F11, false);
    Frame();
    Key(SDLK_F11, true);
    Frame();
    EXPECT_EQ(window->fullscreen, before);
}

TEST_F(InputActionsTest, KeyPressesDuringASequenceAreNotTracked) {
    EngineSystem* window = engine().window;
    bool before = window->fullscreen;
    Key(SDLK_F11, true);
    Key(SDLK_SPACE, true);
    Frame();
    ASSERT_NE(window->fullscreen, before);
    // A sequence starts: the press of the last frame must not repeat in it.
    engine().stateFlags |= SequenceActive;
    for (int i = 0; i < 3; ++i) {
        Frame();
        EXPECT_NE(window->fullscreen, before) << "frame " << i;
        EXPECT_EQ(input->pressed & PressedJump, 0) << "frame " << i;
    }
    // Releasing first makes the next key-downs new presses, which outside a sequence would toggle
    // the window back and jump.
    Key(SDLK_F11, false);
    Key(SDLK_SPACE, false);
    Frame();
    Key(SDLK_F11, true);
    Key(SDLK_SPACE, true);
    Frame();
    EXPECT_NE(window->fullscreen, before) << "a press inside the sequence is not seen";
    EXPECT_EQ(input->pressed & PressedJump, 0);
}

TEST_F(InputActionsTest, StartTogglesThePauseAndBackPausesInGameplay) {
    SetScene(SceneIndexGameplay);
    VirtualPad pad;
    // One frame down and one frame up, so every tap gives a fresh press and leaves the button
    // released for the next.
    auto tap = [&](SDL_GameControllerButton b) {
        pad.Button(b, true);
        Frame();
        pad.Button(b, false);
        Frame();
    };
    tap(SDL_CONTROLLER_BUTTON_START);
    EXPECT_TRUE(engine().stateFlags & Paused);
    tap(SDL_CONTROLLER_BUTTON_START);
    EXPECT_FALSE(engine().stateFlags & Paused);
    tap(SDL_CONTROLLER_BUTTON_BACK);
    EXPECT_TRUE(engine().stateFlags & Paused);

    // Outside gameplay neither pauses.
    engine().stateFlags &= ~Paused;
    SetScene(SceneIndexMain);
    tap(SDL_CONTROLLER_BUTTON_START);
    tap(SDL_CONTROLLER_BUTTON_BACK);
    EXPECT_FALSE(engine().stateFlags & Paused);
}

TEST_F(InputActionsTest, TheRightStickMovesThePointerInGameplayWithinTheWindow) {
    SetScene(SceneIndexGameplay);
    int w = 0, h = 0;
    ClientSize(w, h);
    VirtualPad pad;
    pad.Button(SDL_CONTROLLER_BUTTON_A, true); // enter gamepad mode
    Frame();
    Vec2 start = input->pointer;
    pad.Axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767);
    pad.Axis(SDL_CONTROLLER_AXIS_RIGHTY, 32767); // down
    Frame(0.5f);
    // The pointer's origin is the window centre with y up, so its limits are half the client size
    // and pushing down lowers y. The long dt of 0.5 would show here if the speed were scaled by
    // time.
    EXPECT_FLOAT_EQ(input->pointer.x, std::min(start.x + 32.0f, w / 2.0f)) << "32 a frame, whatever dt";
    EXPECT_FLOAT_EQ(input->pointer.y, std::max(start.y - 32.0f, -h / 2.0f));
    for (int i = 0; i < 200; ++i)
        Frame();
    EXPECT_FLOAT_EQ(input->pointer.x, w / 2.0f);
    EXPECT_FLOAT_EQ(input->pointer.y, -h / 2.0f);
}

TEST_F(InputActionsTest, TriggersCountFromHalfWayAndTheirEdgesAreRecallFireTransferCancel) {
    VirtualPad pad;
    // 0.45 becomes a raw value of about -3277, just under the middle of the axis range, and 0.6
    // becomes about 6553, above it.
    pad.Trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.45f);
    Frame();
    EXPECT_EQ(input->held & HeldAim, 0);
    pad.Trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.6f);
    Frame();
    EXPECT_TRUE(input->held & HeldAim);
    EXPECT_EQ(input->pressed, PressedRecall);
    pad.Trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.0f);
    pad.Trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1.0f);
    // Both triggers change in one frame, so the edges of both have to appear together.
    Frame();
    EXPECT_EQ(input->pressed, PressedCancelAim | PressedFire);
    EXPECT_EQ(input->held, HeldTransferAim);
    pad.Trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.0f);
    Frame();
    EXPECT_EQ(input->pressed, PressedTransfer);
}

TEST_F(InputActionsTest, EachStickAxisHasItsOwnDeadZone) {
    VirtualPad pad;
    struct Row {
        SDL_GameControllerAxis axis;
        int16_t raw;
        float GamePadState::*field;
        float expected;
    };
    const Row rows[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, 7000, &GamePadState::leftX, 0.0f},   // inside the zone
        {SDL_CONTROLLER_AXIS_LEFTX, 32767, &GamePadState::leftX, 1.0f},
        {SDL_CONTROLLER_AXIS_LEFTX, -32768, &GamePadState::leftX, -1.0f},
        {SDL_CONTROLLER_AXIS_LEFTY, -32768, &GamePadState::leftY, 1.0f}, // y up
        {SDL_CONTROLLER_AXIS_RIGHTX, 8500, &GamePadState::rightX, 0.0f}, // the right zone is wider
        {SDL_CONTROLLER_AXIS_RIGHTY, 32767, &GamePadState::rightY, -1.0f},
    };
    for (const Row& r : rows) {
        pad.Axis(r.axis, r.raw);
        // A big push on the other axis of the same stick does not leak into this one.
        SDL_GameControllerAxis other =
            static_cast<SDL_GameControllerAxis>(r.axis ^ 1); // x <-> y of the same stick
        // SDL numbers the axes LEFTX 0, LEFTY 1, RIGHTX 2, RIGHTY 3, so flipping the lowest bit
        // gives the partner. A dead zone on the stick's combined length would let the 7000
        // through, since 30000 alone is far outside it.
        pad.Axis(other, 30000);
        Frame();
        EXPECT_NEAR(input->GetGamePad()->GetState().*r.field, r.expected, 1e-4f)
            << "axis " << r.axis << " raw " << r.raw;
        pad.Axis(r.axis, 0);
        pad.Axis(other, 0);
    }
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 20000);
    Frame();
    float v = input->GetGamePad()->GetState().leftX;
    EXPECT_GT(v, 0.0f);
    // Plain scaling would give 20000 / 32767 = 0.61. Measuring from the zone's edge gives less:
    // with an edge at 7000 it would be 13000 / 25767 = 0.50.
    EXPECT_LT(v, 20000.0f / 32767.0f) << "rescaled from the edge of the zone";
}

TEST_F(InputActionsTest, KeyboardPointerIsCentredWithYUpAndMapsThroughTheView) {
    int w = 0, h = 0;
    ClientSize(w, h);
    // Client pixels count from the top left with y down, so 30 pixels above the centre must read
    // as +30.
    MouseMove(w / 2 + 40, h / 2 - 30);
    Frame();
    EXPECT_FLOAT_EQ(input->pointer.x, 40.0f);
    EXPECT_FLOAT_EQ(input->pointer.y, 30.0f);

    Camera& view = *engine().cameras->View(); // the camera system's
    view.position = {100.0f, 50.0f, 0.0f};
    view.zoom = 2.0f;
    view.dirty = true;
    Vec3 world = input->GetPointerWorld();
    // Pixels are scaled to the 1920 x 1080 reference view, divided by the zoom and offset by the
    // camera. In a window 1280 wide that is 100 + 40 * 1.5 / 2 = 130.
    EXPECT_FLOAT_EQ(world.x, 100.0f + 40.0f * 1920.0f / w / 2.0f);
    EXPECT_FLOAT_EQ(world.y, 50.0f + 30.0f * 1080.0f / h / 2.0f);
    EXPECT_EQ(world.z, 0.0f);
    EXPECT_TRUE(engine().cameras->View()->dirty) << "the view matrix still needs its rebuild";

    // A camera that moves is followed at once.
    engine().cameras->View()->position = {0.0f, 0.0f, 0.0f};
    engine().cameras->View()->GetViewMatrix(); // someone else rebuilds and clears dirty
    // The rebuild has already cleared dirty, so that flag cannot reveal the move, yet the new
    // position must be used. The zoom is still 2, hence the last division.
    EXPECT_FLOAT_EQ(input->GetPointerWorld().x, 40.0f * 1920.0f / w / 2.0f);
}

TEST_F(InputActionsTest, MouseReferenceIsTheReferenceViewCentredWithYUp) {
    int w = 0, h = 0;
    ClientSize(w, h);
    MouseMove(w / 2 + w / 4, h / 4);
    Frame();
    Vec3 r = input->GetMouseReference();
    // The window size cancels out: a quarter of the width is about 480 and a quarter of the height
    // about 270. The integer divisions repeat those of the mouse position, so odd sizes agree too.
    EXPECT_NEAR(r.x, static_cast<float>(w / 4) * 1920.0f / w, 1e-3f);
    EXPECT_NEAR(r.y, static_cast<float>(h / 2 - h / 4) * 1080.0f / h, 1e-3f);
    EXPECT_EQ(r.z, 0.0f);
    MouseMove(0, 0);
    Frame();
    r = input->GetMouseReference();
    EXPECT_NEAR(r.x, -static_cast<float>(w / 2) * 1920.0f / w, 1e-3f);
    EXPECT_NEAR(r.y, static_cast<float>(h / 2) * 1080.0f / h, 1e-3f);
}

TEST_F(InputActionsTest, ATapOrClickShorterThanAFrameIsStillSeen) {
    Key(SDLK_SPACE, true);
    Key(SDLK_SPACE, false);
    MouseButton(SDL_BUTTON_LEFT, true);
    MouseButton(SDL_BUTTON_LEFT, false);
    // Both halves of the tap and of the click are drained before this one update, so key and
    // button are already up again. The press has to be remembered from the events.
    Frame(0.05f);
    EXPECT_TRUE(input->pressed & PressedJump);
    EXPECT_TRUE(input->pressed & PressedRecall);
    EXPECT_FALSE(input->IsDown(27)) << "a key query still answers for now";
    // The click's two edges are spread over two frames, Recall with the press and Fire with the
    // release. The frame after that must be empty, so nothing is reported twice.
    Frame(0.05f);
    EXPECT_EQ(input->pressed & PressedJump, 0);
    EXPECT_TRUE(input->pressed & PressedFire) << "the click ends in the next frame";
    Frame(0.05f);
    EXPECT_EQ(input->pressed, 0);
}
