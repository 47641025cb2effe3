#pragma once
// Standard output and the error stream sent into one file for a while: the
// tools hold the game's own lines back, or capture them, as it runs.
#include <memory>
#include <string>

class OutputRedirect {
public:
    // Both streams go to the open file descriptor `target` from now on.
    explicit OutputRedirect(int target);
    // Both streams into the system's null device; null when it cannot open.
    static std::unique_ptr<OutputRedirect> ToNowhere();
    ~OutputRedirect() { Restore(); }
    OutputRedirect(const OutputRedirect&) = delete;
    OutputRedirect& operator=(const OutputRedirect&) = delete;
    // Both streams back where they were; again does nothing.
    void Restore();
    // A line straight to the real standard output meanwhile.
    void Say(const std::string& line);

private:
    int m_out = -1, m_err = -1; // the streams as they were
};
