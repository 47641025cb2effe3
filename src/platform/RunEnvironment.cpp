/*
 * Sets environment variables that the libraries and the user folder lookup read later, and empties
 * SDL's event queue.
 */
#include "platform/RunEnvironment.h"
#include <SDL.h>
#include <cstdlib>

void UseDummyVideo() { setenv("SDL_VIDEODRIVER", "dummy", 1); }

void UseNullSoundOutput(bool force) { setenv("ALSOFT_DRIVERS", "null", force ? 1 : 0); }

void UseHomeFolder(const std::string& home) {
    setenv("HOME", home.c_str(), 1);
    // `home` must end in a slash, since the name is appended as it is.
    setenv("XDG_CONFIG_HOME", (home + ".config").c_str(), 1);
}

void DropPendingEvents() {
    if (SDL_WasInit(SDL_INIT_EVENTS))
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}
