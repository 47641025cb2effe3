#pragma once
#include "platform/PlatformEvent.h"
#include <cstdint>
#include <memory>
#include <string>

// The application window: SDL on Linux (sdl/), Win32 on Windows (win32/).
class Window {
public:
    virtual ~Window() = default;

    // Creates the window centred on the primary screen with the given client size;
    // not resizable; the system cursor hidden. `openGL` asks for a GL-capable window.
    virtual bool Create(int width, int height, const std::string& caption,
                        const std::string& iconPath, bool openGL) = 0;
    virtual bool IsOpen() const = 0;
    // Removes the oldest pending event; false when none is pending.
    virtual bool PollEvent(PlatformEvent& event) = 0;
    // Borderless-desktop fullscreen on the monitor holding the window, or back to the
    // saved windowed placement. Returns 0 when the monitor cannot be queried.
    virtual int SetFullscreen(bool fullscreen) = 0;
    virtual bool IsFullscreen() const = 0;
    // Windowed: a new client size, centred again on the primary screen.
    virtual void SetClientSize(int width, int height) = 0;
    virtual void GetClientSize(int& width, int& height) const = 0;
    virtual int GetMonitorWidth() const = 0;
    virtual void GetScreenSize(int& width, int& height) const = 0;
    virtual void ShowSystemCursor(bool show) = 0;
    virtual std::string GetCaption() const = 0;
    // Ends the window; the event queue then delivers Quit.
    virtual void Destroy() = 0;
    virtual void PostQuit() = 0;
    // The back end's window object, for the graphics device and the overlay.
    virtual void* NativeHandle() const = 0;
};

// The window of the platform the game is built for.
std::unique_ptr<Window> CreateSystemWindow();

// Centred origin of a window of size `outer` on a screen of size `screen`; never
// negative. In 64 bits: any two sizes, however absurd, have a difference.
inline int CentredOrigin(int screen, int outer) {
    long long origin = (static_cast<long long>(screen) - outer) / 2;
    return origin < 0 ? 0 : (origin > INT32_MAX ? INT32_MAX : static_cast<int>(origin));
}
