/*
 * Opens the game's Win32 window and turns its messages into platform events. Procedure finds the
 * object through the window's user data and passes on to HandleMessage, which puts events into a
 * fixed ring buffer; PollEvent takes messages from Windows only while that buffer is empty and
 * hands out one event per call. Windows also calls Procedure from inside calls such as
 * SetWindowPos and DestroyWindow, so those can queue events too. SetFullscreen keeps the placement
 * to come back to, and SetClientSize does nothing while its flag is set. Use the window on the
 * thread that created it, where Windows delivers its messages.
 */
#include "platform/win32/Win32Window.h"
#include "platform/win32/RunFlags.h"
#include <windowsx.h>
#include <string>

namespace {
const wchar_t* const ClassName = L"Varnhold";
// Not resizable by dragging: the overlapped style without the sizing border.
constexpr DWORD WindowedStyle = WS_OVERLAPPEDWINDOW & ~WS_THICKFRAME;

std::wstring Widen(const std::string& text) {
    if (text.empty())
        return {};
    // The first call only measures, the second converts. The length is passed in, so no terminator
    // is counted: the two UTF-8 bytes of "é" give n = 1. A length of zero would be an error, hence
    // the early return.
    int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

std::string Narrow(const std::wstring& wide) {
    if (wide.empty())
        return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), n, nullptr, nullptr);
    return text;
}

// Left and right of the modifier keys, which Windows reports as one code.
WPARAM SidedKey(WPARAM key, LPARAM lParam) {
    // Right Ctrl and right Alt carry the extended bit, 24, but right Shift does not, so Shift is
    // told apart by its scan code in bits 16 to 23. Keyboard::FromKeyCode knows these keys only by
    // their sided codes.
    const UINT scancode = (static_cast<UINT>(lParam) >> 16) & 0xFF;
    const bool extended = (lParam & (1 << 24)) != 0;
    switch (key) {
    case VK_SHIFT: return MapVirtualKeyW(scancode, MAPVK_VSC_TO_VK_EX) == VK_RSHIFT ? VK_RSHIFT : VK_LSHIFT;
    case VK_CONTROL: return extended ? VK_RCONTROL : VK_LCONTROL;
    case VK_MENU: return extended ? VK_RMENU : VK_LMENU;
    default: return key;
    }
}

void RegisterClassOnce(HICON icon, HICON smallIcon) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    // CS_OWNDC gives the window one device context for its whole life, so what is set on it stays
    // set.
    wc.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hIcon = icon;
    wc.hIconSm = smallIcon;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = ClassName;
    wc.lpfnWndProc = DefWindowProcW; // the real procedure is set per window
    RegisterClassExW(&wc); // a class registered before (a second run) stays as it is
}
} // namespace

std::unique_ptr<Window> CreateSystemWindow() { return std::make_unique<Win32Window>(); }

Win32Window::~Win32Window() {
    // The window goes first, as it was given these icons and may draw them until it is destroyed.
    Destroy();
    if (m_icon)
        DestroyIcon(m_icon);
    if (m_smallIcon)
        DestroyIcon(m_smallIcon);
}

bool Win32Window::Create(int width, int height, const std::string& caption, const std::string& iconPath, bool) {
    // A missing or unreadable icon leaves the default one; nothing is reported.
    std::wstring icon = Widen(iconPath);
    m_icon = static_cast<HICON>(LoadImageW(nullptr, icon.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE));
    m_smallIcon = static_cast<HICON>(LoadImageW(nullptr, icon.c_str(), IMAGE_ICON, 16, 16, LR_LOADFROMFILE));
    RegisterClassOnce(m_icon, m_smallIcon);

    m_windowedStyle = WindowedStyle;
    RECT outer{0, 0, width, height};
    // The size asked for is that of the client area. This grows the rectangle by the border and
    // caption, which makes left and top negative, so the outer size is taken as a difference.
    AdjustWindowRect(&outer, m_windowedStyle, FALSE);
    int screenW = 0, screenH = 0;
    GetScreenSize(screenW, screenH);
    const int outerW = outer.right - outer.left, outerH = outer.bottom - outer.top;
    m_window = CreateWindowExW(WS_EX_APPWINDOW, ClassName, Widen(caption).c_str(), m_windowedStyle,
                               CentredOrigin(screenW, width), CentredOrigin(screenH, height), outerW, outerH,
                               nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!m_window)
        return false;
    // The user data must be in place before the procedure, which reads it on each message.
    // Messages sent during creation went to DefWindowProcW and queued nothing; from here on,
    // showing the window can already queue events.
    SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Procedure));
    if (m_icon)
        SendMessageW(m_window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_icon));
    if (m_smallIcon)
        SendMessageW(m_window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_smallIcon));
    if (!GetRunFlags().hiddenWindows) {
        ShowWindow(m_window, SW_SHOW);
        UpdateWindow(m_window);
    }
    ShowSystemCursor(false); // the game draws its own pointer
    return true;
}

LRESULT CALLBACK Win32Window::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self || self->m_window != window)
        return DefWindowProcW(window, message, wParam, lParam);
    return self->HandleMessage(message, wParam, lParam);
}

void Win32Window::Push(const PlatformEvent& event) {
    if (m_count == QueueSize) { // a frame that far behind loses its oldest event
        m_head = (m_head + 1) % QueueSize;
        --m_count;
    }
    // The free slot lies m_count places after the head and wraps round: with the head on the last
    // slot and one event waiting, the new event goes to slot 0.
    m_queue[(m_head + m_count) % QueueSize] = event;
    ++m_count;
}

void Win32Window::PushKey(EventType type, WPARAM wParam, LPARAM lParam) {
    PlatformEvent e;
    e.type = type;
    e.key = static_cast<int32_t>(SidedKey(wParam, lParam));
    e.scancode = static_cast<int32_t>((static_cast<UINT>(lParam) >> 16) & 0xFF);
    // Bit 30 says the key was already down. An lParam of 0x401E0001 gives scan code 0x1E and, for
    // a key press, a repeat.
    e.repeat = type == EventType::KeyDown && (lParam & (1 << 30)) != 0;
    Push(e);
}

// Queues the event, then looks after the capture. GetKeyState is negative for a button that is
// down, and one negative value makes the whole OR negative: releasing left while right is held
// keeps the capture.
void Win32Window::PushMouse(EventType type, int button, LPARAM lParam) {
    PlatformEvent e;
    e.type = type;
    e.button = button;
    // Read as signed: under capture, a pointer 5 pixels left of the client area gives -5, where
    // LOWORD would give 65531.
    e.x = GET_X_LPARAM(lParam);
    e.y = GET_Y_LPARAM(lParam);
    Push(e);
    // Held buttons keep reporting to the window when the pointer leaves it.
    if (type == EventType::MouseButtonDown)
        SetCapture(m_window);
    else if (type == EventType::MouseButtonUp && (GetKeyState(VK_LBUTTON) | GetKeyState(VK_RBUTTON) |
                                                  GetKeyState(VK_MBUTTON)) >= 0)
        ReleaseCapture();
}

LRESULT Win32Window::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    PlatformEvent e;
    switch (message) {
    case WM_SIZE:
        // Minimizing reports a client area of 0 by 0, which is kept from the game as it is no size
        // to draw at.
        if (wParam == SIZE_MINIMIZED)
            return 0;
        e.type = EventType::Resized;
        e.x = LOWORD(lParam);
        e.y = HIWORD(lParam);
        Push(e);
        return 0;
    case WM_ACTIVATE:
        e.type = LOWORD(wParam) == WA_INACTIVE ? EventType::FocusLost : EventType::FocusGained;
        Push(e);
        return 0;
    // DefWindowProcW would destroy the window on this message, so it must not get it.
    case WM_CLOSE: // the close button and the system menu's close: the game asks first
        e.type = EventType::CloseRequest;
        Push(e);
        return 0;
    case WM_DESTROY:
        e.type = EventType::Quit;
        Push(e);
        return 0;
    case WM_EXITSIZEMOVE:
        e.type = EventType::MoveResizeEnd;
        Push(e);
        return 0;
    case WM_KEYDOWN:
    // Answered here, the system keys do not reach DefWindowProcW, which would act on Alt+F4 and
    // F10 itself; the game gets them as ordinary keys.
    case WM_SYSKEYDOWN: PushKey(EventType::KeyDown, wParam, lParam); return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP: PushKey(EventType::KeyUp, wParam, lParam); return 0;
    case WM_MOUSEMOVE: PushMouse(EventType::MouseMove, 0, lParam); return 0;
    case WM_LBUTTONDOWN: PushMouse(EventType::MouseButtonDown, 1, lParam); return 0;
    case WM_LBUTTONUP: PushMouse(EventType::MouseButtonUp, 1, lParam); return 0;
    case WM_MBUTTONDOWN: PushMouse(EventType::MouseButtonDown, 2, lParam); return 0;
    case WM_MBUTTONUP: PushMouse(EventType::MouseButtonUp, 2, lParam); return 0;
    case WM_RBUTTONDOWN: PushMouse(EventType::MouseButtonDown, 3, lParam); return 0;
    case WM_RBUTTONUP: PushMouse(EventType::MouseButtonUp, 3, lParam); return 0;
    case WM_XBUTTONDOWN:
    case WM_XBUTTONUP:
        PushMouse(message == WM_XBUTTONDOWN ? EventType::MouseButtonDown : EventType::MouseButtonUp,
                  GET_XBUTTON_WPARAM(wParam) == XBUTTON1 ? 4 : 5, lParam);
        return TRUE;
    case WM_MOUSEWHEEL:
        e.type = EventType::MouseWheel;
        // One notch is WHEEL_DELTA, 120: a delta of 240 gives 2, and -120 gives -1.
        e.y = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
        Push(e);
        return 0;
    case WM_SYSCHAR: // Alt with a letter: no menu to open, no beep
    case WM_INPUT:
    case WM_MOUSEHOVER: return 0;
    case WM_SETCURSOR:
        // Returning TRUE stops Windows from setting the class's arrow again at the next mouse
        // move. Over the border and caption the default cursors stay.
        if (LOWORD(lParam) == HTCLIENT && !m_cursorShown) {
            SetCursor(nullptr);
            return TRUE;
        }
        break;
    default: break;
    }
    return DefWindowProcW(m_window, message, wParam, lParam);
}

bool Win32Window::PollEvent(PlatformEvent& out) {
    MSG msg;
    // Stops at the first message that queues something. If it queued several events, later calls
    // hand out the rest before any new message is taken.
    while (m_count == 0 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PlatformEvent quit;
            quit.type = EventType::Quit;
            Push(quit);
            break;
        }
        m_native = msg;
        DispatchMessageW(&msg);
    }
    if (m_count == 0)
        return false;
    out = m_queue[m_head];
    // Points into this object at the message dispatched last, so it is good only until a later
    // call dispatches another.
    out.native = &m_native;
    m_head = (m_head + 1) % QueueSize;
    --m_count;
    return true;
}

// Returns 1 when the window is in the mode asked for, and 0 without a window or when its placement
// or monitor cannot be read. Both are read before the style is touched, so a failure leaves the
// window as it was.
int Win32Window::SetFullscreen(bool fullscreen) {
    if (!m_window)
        return 0;
    if (!fullscreen) {
        if (!m_fullscreen)
            return 1;
        m_fullscreen = false;
        // This write replaces the whole style, so WS_VISIBLE has to be added back.
        SetWindowLongPtrW(m_window, GWL_STYLE, static_cast<LONG_PTR>(m_windowedStyle | WS_VISIBLE));
        SetWindowPlacement(m_window, &m_saved);
        // Moves and resizes nothing: SWP_FRAMECHANGED makes Windows work out the frame again,
        // without which the new style would not fully take effect.
        SetWindowPos(m_window, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
        return 1;
    }
    m_saved.length = sizeof(m_saved);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (!GetWindowPlacement(m_window, &m_saved) ||
        !GetMonitorInfoW(MonitorFromWindow(m_window, MONITOR_DEFAULTTOPRIMARY), &monitor))
        return 0;
    // Borderless and covering the whole monitor (not its work area); the display
    // mode stays as it is.
    m_fullscreen = true;
    LONG_PTR style = GetWindowLongPtrW(m_window, GWL_STYLE);
    // Takes away only the frame bits; the others, such as WS_VISIBLE, stay.
    SetWindowLongPtrW(m_window, GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_OVERLAPPEDWINDOW));
    const RECT& r = monitor.rcMonitor;
    SetWindowPos(m_window, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
    return 1;
}

// Checks nothing itself: SetClientSize has ruled out a missing window and fullscreen before
// calling it.
void Win32Window::MoveToCentre(int clientWidth, int clientHeight) {
    RECT outer{0, 0, clientWidth, clientHeight};
    AdjustWindowRect(&outer, m_windowedStyle, FALSE);
    int screenW = 0, screenH = 0;
    GetScreenSize(screenW, screenH);
    SetWindowPos(m_window, nullptr, CentredOrigin(screenW, clientWidth), CentredOrigin(screenH, clientHeight),
                 outer.right - outer.left, outer.bottom - outer.top, SWP_NOZORDER | SWP_NOOWNERZORDER);
}

void Win32Window::SetClientSize(int width, int height) {
    // A size asked for in fullscreen is dropped, not remembered; leaving fullscreen goes back to
    // the saved placement.
    if (!m_window || m_fullscreen)
        return;
    MoveToCentre(width, height);
    if (!GetRunFlags().hiddenWindows)
        ShowWindow(m_window, SW_SHOW);
}

void Win32Window::GetClientSize(int& width, int& height) const {
    // Without a window both sizes are 0.
    width = height = 0;
    RECT client;
    if (m_window && GetClientRect(m_window, &client)) {
        width = client.right - client.left;
        height = client.bottom - client.top;
    }
}

int Win32Window::GetMonitorWidth() const {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    HMONITOR handle = m_window ? MonitorFromWindow(m_window, MONITOR_DEFAULTTOPRIMARY)
                               : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    if (!handle || !GetMonitorInfoW(handle, &monitor))
        return 1920;
    // Monitors share one coordinate space, so left need not be 0: one from -2560 to 0 is 2560
    // wide. GetScreenSize, by contrast, measures the primary monitor.
    return monitor.rcMonitor.right - monitor.rcMonitor.left;
}

void Win32Window::GetScreenSize(int& width, int& height) const {
    width = GetSystemMetrics(SM_CXSCREEN);
    height = GetSystemMetrics(SM_CYSCREEN);
    if (width <= 0 || height <= 0) {
        width = 1920;
        height = 1080;
    }
}

// Calls that repeat the current state leave the system's count alone; otherwise hiding twice would
// need showing twice.
void Win32Window::ShowSystemCursor(bool show) {
    // ShowCursor counts; the window's own flag decides over its client area.
    if (show != m_cursorShown)
        ShowCursor(show ? TRUE : FALSE);
    m_cursorShown = show;
}

std::string Win32Window::GetCaption() const {
    if (!m_window)
        return "";
    // Holds 255 characters and the terminator; a longer caption comes back cut.
    wchar_t text[256] = {};
    GetWindowTextW(m_window, text, 256);
    return Narrow(text);
}

void Win32Window::Destroy() {
    if (!m_window)
        return;
    // The destruction's WM_DESTROY queues the quit.
    DestroyWindow(m_window);
    // Cleared only after the destruction, because Procedure compares m_window with the handle and
    // would otherwise pass WM_DESTROY by. A second Destroy then does nothing.
    m_window = nullptr;
}

// Goes straight into the ring buffer, behind the events already waiting, and so needs no window.
void Win32Window::PostQuit() {
    PlatformEvent quit;
    quit.type = EventType::Quit;
    Push(quit);
}
