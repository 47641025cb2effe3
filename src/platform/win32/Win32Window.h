#pragma once
// The window on Win32: its class and procedure, placement on the primary
// screen, borderless fullscreen on the monitor that holds it. The procedure
// turns the window's messages into platform events, queued in order until
// PollEvent hands them out: the close button asks (the window stays), its
// destruction quits, keys and the mouse go to the devices, system keys (Alt
// combinations, F10) are consumed.
#include "platform/Window.h"
#include <windows.h>

class Win32Window final : public Window {
public:
    static constexpr int QueueSize = 1024;

    ~Win32Window() override;
    bool Create(int width, int height, const std::string& caption, const std::string& iconPath,
                bool openGL) override;
    bool IsOpen() const override { return m_window != nullptr; }
    bool PollEvent(PlatformEvent& event) override;
    int SetFullscreen(bool fullscreen) override;
    bool IsFullscreen() const override { return m_fullscreen; }
    void SetClientSize(int width, int height) override;
    void GetClientSize(int& width, int& height) const override;
    int GetMonitorWidth() const override;
    void GetScreenSize(int& width, int& height) const override;
    void ShowSystemCursor(bool show) override;
    std::string GetCaption() const override;
    void Destroy() override;
    void PostQuit() override;
    void* NativeHandle() const override { return m_window; }

    // One message as the procedure handles it: the answer it gives Windows.
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Push(const PlatformEvent& event);
    void PushKey(EventType type, WPARAM wParam, LPARAM lParam);
    void PushMouse(EventType type, int button, LPARAM lParam);
    void MoveToCentre(int clientWidth, int clientHeight);

    HWND m_window = nullptr;
    HICON m_icon = nullptr, m_smallIcon = nullptr;
    DWORD m_windowedStyle = 0;     // the style the window was made with
    bool m_fullscreen = false;
    bool m_cursorShown = true;
    WINDOWPLACEMENT m_saved{};     // the windowed placement while fullscreen
    MSG m_native{};                // the message being dispatched
    PlatformEvent m_queue[QueueSize]; // a ring, oldest at m_head
    int m_head = 0, m_count = 0;
};
