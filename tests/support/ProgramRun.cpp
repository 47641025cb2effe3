/*
 * Runs a shell command, gathers its merged output up to end of file, then reaps it for the exit
 * code.
 */
#include "support/ProgramRun.h"
#include <cstdio>
#include <sys/wait.h>

int ProgramRun::Lines() const {
    int n = 0;
    for (char c : output)
        n += c == '\n';
    return n;
}

ProgramRun RunProgram(const std::string& commandLine) {
    ProgramRun run;
    FILE* pipe = popen((commandLine + " 2>&1").c_str(), "r");
    if (!pipe)
        return run;
    char buffer[512];
    while (std::fgets(buffer, sizeof(buffer), pipe))
        run.output += buffer;
    int status = pclose(pipe);
    // A child ended by a signal has no exit code.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}
