#pragma once
// Runs the real game executable as a child process and talks to its window
// through the X server, as a player's desktop would.
#include <string>
#include <sys/types.h>
#include <vector>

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
    // Waits for the exit; -1 on timeout (the process is then killed).
    int WaitForExit(double seconds);
    // Waits until the output holds `text`; false on timeout.
    bool WaitForOutput(const std::string& text, double seconds);
    // Everything the game printed on standard output so far.
    std::string Output();

private:
    pid_t m_pid = -1;
    int m_stdout = -1;
    std::string m_output;
    unsigned long m_window = 0;
};
