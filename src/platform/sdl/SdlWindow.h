/*
 * Declares the SDL version of Window. The m_window pointer doubles as the open flag: Create sets
 * it and Destroy clears it.
 */
#pragma once
#include "platform/Window.h"

// Declared by name only, so that files including this header don't pull in SDL's own.
struct SDL_Window;

// The window on SDL2. SDL is started here (video, events, game controllers).
class SdlWindow final : public Window {
public:
    ~SdlWindow() override;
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
    // Untyped for the interface; the overlay casts it back to SDL_Window.
    void* NativeHandle() const override { return m_window; }

private:
    SDL_Window* m_window = nullptr;
    bool m_fullscreen = false;
    // Written on entering fullscreen and read on leaving it.
    int m_savedX = 0, m_savedY = 0, m_savedW = 0, m_savedH = 0; // windowed placement
    unsigned char m_nativeEvent[64] = {}; // the SDL_Event being dispatched
};
