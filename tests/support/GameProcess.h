#pragma once
// Runs the real game executable as a child process and talks to its window
// through the X server, as a player's desktop would.
#include <cstdint>
#include <string>
#include <vector>
#include <sys/types.h>

class GameProcess {
public:
    // Starts `varnhold` in the game folder with HOME pointing at `home`.
    explicit GameProcess(const std::string& home);
    // The same for another program of the game (a tool): its path, then its arguments.
    GameProcess(const std::string& home, const std::vector<std::string>& command);
    ~GameProcess();

    // Waits for a top-level window with this caption; false on timeout.
    bool WaitForWindow(const std::string& caption, double seconds);
    // Asks the window to close, as its close button does.
    bool RequestClose();
    // A key going down or up in the window, named as X names it ("Shift_L", "n").
    bool SendKey(const std::string& keysym, bool down);
    // Raises the window and gives it the keyboard, as a click on it would
    // (other tests' windows on the same server take the focus now and then).
    void Focus();
    // A key pressed and let go on the window ("space", "Return", "Down", "Escape", ...).
    bool TapKey(const std::string& keysym);
    // The window's pixels (RGBA, top row first); false when it cannot be read.
    struct Image {
        int width = 0, height = 0;
        std::vector<uint8_t> rgba;
        // Mean red, green and blue of the box given in fractions of the window.
        void Mean(float x0, float y0, float x1, float y1, float rgb[3]) const;
    };
    bool Capture(Image& image);
    bool SaveScreenshot(const std::string& path);
    // True while the child runs (it has not exited yet).
    bool Running();
    // Waits for the exit; -1 on timeout (the process is then killed).
    int WaitForExit(double seconds);
    // Waits until the output holds `text`; false on timeout.
    bool WaitForOutput(const std::string& text, double seconds);
    // Everything the game printed on standard output so far.
    std::string Output();

private:
    pid_t m_pid = -1;
    int m_exitCode = -1; // once it has exited
    int m_stdout = -1;
    std::string m_output;
    unsigned long m_window = 0;
};
