// The Win32 window procedure's routing: each message as the game's events
// see it (keys with their side, the pointer, focus, the close button that
// asks instead of closing, the end of a drag), and what it answers Windows.
#ifdef _WIN32
#include "platform/RunEnvironment.h"
#include "platform/input/Keyboard.h"
#include "platform/win32/Win32Window.h"
#include <gtest/gtest.h>
#include <vector>

namespace {
// Each test gets a window of its own, sends messages straight to its procedure and reads back the
// events the game would poll. SendMessageW returns only after the procedure has run, so whatever a
// message queued is there when Send drains the queue. SetUp empties the queue once after creation,
// and Send empties it after each message, so an event is matched with the message that caused it.
class Win32WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // This has to come before Create, which makes the window.
        UseDummyVideo(); // never shown
        ASSERT_TRUE(window.Create(320, 180, " Varnhold ", "./icon.ico", false));
        hwnd = static_cast<HWND>(window.NativeHandle());
        // Events left from the creation would otherwise be counted with the first message a test
        // sends.
        Drain();
    }
    std::vector<PlatformEvent> Drain() {
        std::vector<PlatformEvent> events;
        PlatformEvent e;
        while (window.PollEvent(e))
            events.push_back(e);
        return events;
    }
    // The one event a message gives (EventType::None when it gives none).
    PlatformEvent Send(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* answer = nullptr) {
        LRESULT result = SendMessageW(hwnd, message, wParam, lParam);
        if (answer)
            *answer = result;
        std::vector<PlatformEvent> events = Drain();
        // An EXPECT, because a fatal assertion cannot be used in a function that returns a value.
        EXPECT_LE(events.size(), 1u) << "message " << message;
        return events.empty() ? PlatformEvent() : events.front();
    }
    Win32Window window;
    HWND hwnd = nullptr;
};

// Packs lParam as Windows does for key messages: a repeat count of 1 in the low word, the scancode
// from bit 16, the extended flag in bit 24 and the previous key state in bit 30. Right Ctrl, 0x1D
// extended, gives 0x011D0001.
constexpr LPARAM Scancode(UINT code, bool extended = false, bool repeat = false) {
    return static_cast<LPARAM>(1 | code << 16 | (extended ? 1 << 24 : 0) | (repeat ? 1 << 30 : 0));
}

TEST_F(Win32WindowTest, KeysReachTheKeyboardAsTheLayoutNamesThemWithTheirSide) {
    struct Case {
        const char* what;
        UINT message;
        WPARAM key;
        LPARAM lParam;
        EventType type;
        Key expected;
        bool repeat;
    };
    // Both Shift keys arrive as VK_SHIFT and differ only in the scancode, 0x2A or 0x36, while
    // right Ctrl is told from left by the extended flag.
    const Case cases[] = {
        {"Escape", WM_KEYDOWN, VK_ESCAPE, Scancode(0x01), EventType::KeyDown, Key::Escape, false},
        {"a held A", WM_KEYDOWN, 'A', Scancode(0x1E, false, true), EventType::KeyDown, Key::A, true},
        {"7 let go", WM_KEYUP, '7', Scancode(0x08), EventType::KeyUp, Key::Digit7, false},
        {"right Shift", WM_KEYDOWN, VK_SHIFT, Scancode(0x36), EventType::KeyDown, Key::RightShift, false},
        {"left Shift", WM_KEYDOWN, VK_SHIFT, Scancode(0x2A), EventType::KeyDown, Key::LeftShift, false},
        {"right Ctrl", WM_KEYDOWN, VK_CONTROL, Scancode(0x1D, true), EventType::KeyDown, Key::RightCtrl, false},
        {"F10 is a system key", WM_SYSKEYDOWN, VK_F10, Scancode(0x44), EventType::KeyDown, Key::F10, false},
        {"Alt let go", WM_SYSKEYUP, VK_MENU, Scancode(0x38), EventType::KeyUp, Key::LeftAlt, false},
    };
    for (const Case& c : cases) {
        // Starting at -1 makes sure that the 0 checked below was the procedure's answer.
        LRESULT answer = -1;
        PlatformEvent e = Send(c.message, c.key, c.lParam, &answer);
        EXPECT_EQ(e.type, c.type) << c.what;
        EXPECT_EQ(Keyboard::FromKeyCode(e.key), c.expected) << c.what;
        EXPECT_EQ(e.repeat, c.repeat) << c.what;
        EXPECT_EQ(answer, 0) << c.what << ": consumed, never left to the default procedure";
    }
    LRESULT answer = -1;
    // Bit 29 is set while Alt is held. The default procedure would take this message as a search
    // for a menu letter.
    EXPECT_EQ(Send(WM_SYSCHAR, 'a', Scancode(0x1E) | (1 << 29), &answer).type, EventType::None);
    EXPECT_EQ(answer, 0) << "Alt with a letter opens no menu";
    // The engine tells Escape by its code, the same on every platform.
    EXPECT_EQ(Send(WM_KEYDOWN, VK_ESCAPE, Scancode(0x01)).key, 27);
}

TEST_F(Win32WindowTest, ThePointerAndItsButtonsAndWheel) {
    // The low word of lParam is x and the high word is y.
    PlatformEvent move = Send(WM_MOUSEMOVE, 0, MAKELPARAM(12, 34));
    EXPECT_EQ(move.type, EventType::MouseMove);
    EXPECT_EQ(move.x, 12);
    EXPECT_EQ(move.y, 34);
    struct Case {
        UINT message;
        WPARAM wParam;
        EventType type;
        int button;
    };
    // Left, middle and right are 1, 2 and 3. The two side buttons share their messages, and the
    // high word of wParam tells 4 from 5.
    const Case cases[] = {
        {WM_LBUTTONDOWN, MK_LBUTTON, EventType::MouseButtonDown, 1},
        {WM_LBUTTONUP, 0, EventType::MouseButtonUp, 1},
        {WM_MBUTTONDOWN, MK_MBUTTON, EventType::MouseButtonDown, 2},
        {WM_RBUTTONUP, 0, EventType::MouseButtonUp, 3},
        {WM_XBUTTONDOWN, MAKEWPARAM(0, XBUTTON1), EventType::MouseButtonDown, 4},
        {WM_XBUTTONUP, MAKEWPARAM(0, XBUTTON2), EventType::MouseButtonUp, 5},
    };
    for (const Case& c : cases) {
        PlatformEvent e = Send(c.message, c.wParam, MAKELPARAM(40, 50));
        EXPECT_EQ(e.type, c.type) << c.message;
        EXPECT_EQ(e.button, c.button) << c.message;
        EXPECT_EQ(e.x, 40);
        EXPECT_EQ(e.y, 50);
    }
    // The turn sits in the high word as a signed number: two notches back are -240, stored as
    // 0xFF10. Read as unsigned it would be 65296 and not come out as -2.
    PlatformEvent wheel = Send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-2 * WHEEL_DELTA)), 0);
    EXPECT_EQ(wheel.type, EventType::MouseWheel);
    EXPECT_EQ(wheel.y, -2);
}

TEST_F(Win32WindowTest, FocusSizeAndTheEndOfADrag) {
    EXPECT_EQ(Send(WM_ACTIVATE, WA_INACTIVE, 0).type, EventType::FocusLost);
    EXPECT_EQ(Send(WM_ACTIVATE, WA_ACTIVE, 0).type, EventType::FocusGained);
    EXPECT_EQ(Send(WM_EXITSIZEMOVE, 0, 0).type, EventType::MoveResizeEnd);
    PlatformEvent size = Send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(200, 100));
    EXPECT_EQ(size.type, EventType::Resized);
    EXPECT_EQ(size.x, 200);
    EXPECT_EQ(size.y, 100);
    // Minimising arrives as a WM_SIZE of 0 by 0, which must not reach the game as a new size.
    EXPECT_EQ(Send(WM_SIZE, SIZE_MINIMIZED, 0).type, EventType::None) << "a minimised window has no size to follow";
}

TEST_F(Win32WindowTest, TheCloseButtonAsksAndOnlyTheWindowsEndQuits) {
    // The default procedure answers WM_CLOSE by destroying the window, so a window that is still
    // there shows the message was kept from it.
    EXPECT_EQ(Send(WM_CLOSE, 0, 0).type, EventType::CloseRequest);
    EXPECT_TRUE(IsWindow(hwnd)) << "the game decides; the window stays";
    window.Destroy();
    // The events are polled from the Win32Window object, so Quit can still be read after the
    // window itself is gone.
    std::vector<PlatformEvent> events = Drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, EventType::Quit);
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(Win32WindowTest, ClientSizeIsTheOneAskedForAndFullscreenComesBack) {
    int w = 0, h = 0;
    // The client area excludes borders and title bar, so the outer window has to be made larger
    // than 320 x 180 when it has them.
    window.GetClientSize(w, h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 180);
    RECT before;
    // The outer rectangle in screen coordinates, taken before the switch, so that a window coming
    // back at the right size but in another place fails too.
    GetWindowRect(hwnd, &before);
    EXPECT_EQ(window.SetFullscreen(true), 1);
    EXPECT_TRUE(window.IsFullscreen());
    EXPECT_EQ(window.SetFullscreen(false), 1);
    RECT after;
    GetWindowRect(hwnd, &after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.right - after.left, before.right - before.left);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
}
} // namespace
#endif
