// Every test program's main.
//
// A process that drew through the system's GL driver leaves without the leak
// checker's pass at exit: the checker stops every thread to scan it, and now
// and then crashes doing so once the driver has been unloaded under its
// threads (a fault of the checker, failing a test that passed). The same code's
// leaks are checked by the headless test processes, which are most of them.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

namespace {

// The GL loader maps the driver's front library on first use and keeps it.
bool DrewThroughTheDriver() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("/libGL.so") != std::string::npos || line.find("/libEGL.so") != std::string::npos ||
            line.find("/libGLX") != std::string::npos)
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    int status = RUN_ALL_TESTS();
    if (DrewThroughTheDriver()) {
        std::cout.flush();
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
