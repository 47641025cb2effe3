// The 71 action codes: each input, pressed alone, lights exactly the codes that
// name it, and nothing once released.
#include "InputRig.h"
#include <functional>
#include <map>
#include <set>
#include <string>

namespace {
// Presses one input at a time and compares the whole table of action codes with the set that input
// should light. A row holds a name, a function that presses or releases the input, and the
// expected codes; RunTable plays each row as press, frame, check, release, frame, check. Keyboard
// and mouse rows act on the test fixture they are handed, while gamepad rows act on a virtual pad
// they point to. The remaining tests set up their input by hand to cover keyboard layouts, codes
// without an input and the once-per-press latch.
struct Stimulus {
    std::string name;
    std::function<void(InputTest&, bool)> apply; // press (true) or release
    std::set<int> codes;                         // codes down while pressed
};
} // namespace

class ActionCodeTest : public InputTest {
protected:
    // Goes through the full range instead of just the expected codes, so a code lit by mistake
    // fails as surely as a missing one. An empty set demands that all are up.
    void ExpectCodes(const std::string& what, const std::set<int>& expected) {
        for (int code = 0; code < Input::ActionCodeCount; ++code)
            EXPECT_EQ(input->IsDown(code), expected.count(code) == 1) << what << ", code " << code;
    }

    // State is read only after a Frame, which lets the input take in the change. Each row is
    // released before the next begins, so its codes cannot show up in a later row's check.
    void RunTable(const std::vector<Stimulus>& table) {
        for (const Stimulus& s : table) {
            s.apply(*this, true);
            Frame();
            ExpectCodes(s.name + " down", s.codes);
            s.apply(*this, false);
            Frame();
            ExpectCodes(s.name + " up", {});
        }
    }

    // The key is captured by value because the function is called long after this one has
    // returned.
    static Stimulus KeyRow(const std::string& name, SDL_Keycode key, std::set<int> codes) {
        return {name, [key](InputTest& t, bool down) { t.Key(key, down); }, std::move(codes)};
    }
};

TEST_F(ActionCodeTest, KeyboardAndMouseLightExactlyTheirCodes) {
    std::vector<Stimulus> table = {
        KeyRow("Escape", SDLK_ESCAPE, {0}),
        KeyRow("Space", SDLK_SPACE, {27}),
        KeyRow("left Shift", SDLK_LSHIFT, {28}),
        KeyRow("right Shift", SDLK_RSHIFT, {29}),
        KeyRow("F9", SDLK_F9, {40}),
        KeyRow("F10", SDLK_F10, {41}),
        KeyRow("F11", SDLK_F11, {42}),
        KeyRow("left Ctrl", SDLK_LCTRL, {45}),
        KeyRow("right Ctrl", SDLK_RCTRL, {45}),
        KeyRow("left Alt", SDLK_LALT, {46}),
        KeyRow("right Alt", SDLK_RALT, {46}),
        KeyRow("Delete", SDLK_DELETE, {47}),
        KeyRow("digit 0", SDLK_0, {39}),
        {"left button", [](InputTest& t, bool down) { t.MouseButton(SDL_BUTTON_LEFT, down); },
         {43, 56, 59}},
        {"right button", [](InputTest& t, bool down) { t.MouseButton(SDL_BUTTON_RIGHT, down); },
         {44, 61}},
    };
    // Letters: code k is the letter A + k - 1; W, A, S, D and E also drive held bits.
    const std::map<char, int> heldAlias = {{'w', 67}, {'a', 65}, {'s', 68}, {'d', 66}, {'e', 69}};
    // The letter w has k = 23 and should light 23 and 67; the letter b has no held bit and lights
    // only 2. Adding k - 1 to SDLK_a works because SDL numbers the letter keys in ASCII order.
    for (int k = 1; k <= 26; ++k) {
        char letter = static_cast<char>('a' + k - 1);
        std::set<int> codes = {k};
        if (auto it = heldAlias.find(letter); it != heldAlias.end())
            codes.insert(it->second);
        table.push_back(KeyRow(std::string("letter ") + letter, SDLK_a + (k - 1), codes));
    }
    // Digit 1 is code 30 and digit 9 is code 38. Zero has its own row above, as it comes after 9
    // with code 39, while this formula would give it 29, the code of right Shift.
    for (int d = 1; d <= 9; ++d)
        table.push_back(KeyRow("digit " + std::to_string(d), SDLK_0 + d, {29 + d}));
    RunTable(table);
    // The F11 row acts on the real window, so the test leaves it windowed again.
    if (GetEngine().window->fullscreen) // F11 toggled it
        GetEngine().window->ToggleFullscreen();
}

TEST_F(ActionCodeTest, GamepadLightsExactlyItsCodes) {
    VirtualPad pad;
    // The rows copy this pointer, so the pad must outlive the table; both are used only within
    // this test.
    VirtualPad* p = &pad;
    auto padButton = [p](const std::string& name, SDL_GameControllerButton b, std::set<int> codes) {
        return Stimulus{name, [p, b](InputTest&, bool down) { p->Button(b, down); }, std::move(codes)};
    };
    // A release returns the axis to 0, its rest position, where neither direction's code may stay
    // lit.
    auto padAxis = [p](const std::string& name, SDL_GameControllerAxis a, int16_t v, std::set<int> codes) {
        return Stimulus{name, [p, a, v](InputTest&, bool down) { p->Axis(a, down ? v : 0); },
                        std::move(codes)};
    };
    auto padTrigger = [p](const std::string& name, SDL_GameControllerAxis a, std::set<int> codes) {
        return Stimulus{name, [p, a](InputTest&, bool down) { p->Trigger(a, down ? 1.0f : 0.0f); },
                        std::move(codes)};
    };
    // The pad's y axis points down; the game's up.
    RunTable({
        padButton("d-pad left", SDL_CONTROLLER_BUTTON_DPAD_LEFT, {48}),
        padButton("d-pad right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {49}),
        padButton("A (pressed this frame)", SDL_CONTROLLER_BUTTON_A, {56}),
        padButton("B (held, and pressed this frame)", SDL_CONTROLLER_BUTTON_B, {56, 69}),
        padTrigger("left trigger", SDL_CONTROLLER_AXIS_TRIGGERLEFT, {59}),
        padTrigger("right trigger", SDL_CONTROLLER_AXIS_TRIGGERRIGHT, {61}),
        padAxis("stick left", SDL_CONTROLLER_AXIS_LEFTX, -32768, {65}),
        padAxis("stick right", SDL_CONTROLLER_AXIS_LEFTX, 32767, {66}),
        padAxis("stick up", SDL_CONTROLLER_AXIS_LEFTY, -32768, {67}),
        padAxis("stick down", SDL_CONTROLLER_AXIS_LEFTY, 32767, {68}),
    });
}

TEST_F(ActionCodeTest, LettersFollowTheLayoutLabelNotThePhysicalKey) {
    // On a layout that prints J where QWERTY has Z, the key reports J.
    Key(SDLK_j, true, SDL_SCANCODE_Z);
    Frame();
    // J is the tenth letter and Z the twenty-sixth, so code 10 follows the key's label and code 26
    // would follow its position.
    EXPECT_TRUE(input->IsDown(10));
    EXPECT_FALSE(input->IsDown(26));
}

TEST_F(ActionCodeTest, CodesOutsideTheTableAnswerFalse) {
    // Button and key are held so that real codes are lit (43, 56 and 59 for the button, 23 and 67
    // for W), among them neighbours of the gaps asked about below.
    MouseButton(SDL_BUTTON_LEFT, true);
    Key(SDLK_w, true);
    Frame();
    // Besides gaps inside the table, this asks just outside both ends, -1 and 71, and far beyond
    // at 1000.
    for (int code : {-1, 50, 55, 57, 58, 60, 62, 63, 64, 70, 71, 1000})
        EXPECT_FALSE(input->IsDown(code)) << code;
}

TEST_F(ActionCodeTest, LatchReportsOncePerPress) {
    Key(SDLK_F9, true);
    Frame();
    EXPECT_TRUE(input->IsDownOnce(40));
    // No event is sent before this frame, so the key counts as still held and its press has
    // already been reported.
    Frame();
    EXPECT_FALSE(input->IsDownOnce(40)) << "still held";
    Key(SDLK_F9, false);
    Frame();
    EXPECT_FALSE(input->IsDownOnce(40));
    Key(SDLK_F9, true);
    Frame();
    EXPECT_TRUE(input->IsDownOnce(40)) << "re-armed by the release";
    // Each code has its own latch.
    Key(SDLK_n, true);
    Frame();
    // F9 is still down with its press already reported, yet N, the fourteenth letter, gets its own
    // report.
    EXPECT_TRUE(input->IsDownOnce(14));
}
