#pragma once
// What a tool or a test asked of the platform before the engine starts
// (platform/RunEnvironment.h), read by the Windows back ends as they open.
#include <string>

struct RunFlags {
    bool hiddenWindows = false; // no window is shown (headless runs)
    bool nullSound = false;     // no sound device is opened: the game runs silent
    std::string home;           // the user folder is looked for under this one
};
RunFlags& GetRunFlags();
