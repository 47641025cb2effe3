#pragma once
// Runs one of the game's programs (a tool) from a test, as a shell would.
#include <string>

struct ProgramRun {
    int status = -1;    // the exit code; -1 when it did not exit normally
    std::string output; // standard output and the error stream together
    int Lines() const;
};

ProgramRun RunProgram(const std::string& commandLine);
