// Start-up as a player meets it: the game's own Init, Space held from the first
// frame (the logo is skipped at once), frames until the main menu has drawn its
// first frame, then a few more menu frames; then the process ends without the
// shutdown. Whole-process time and peak memory of this program are the start-up
// and menu-memory figures (bench/run times it with /usr/bin/time beside the
// build it is compared with). Runs in the game folder.
//
//   bench_startup_menu [menu frames]   (default 0)
//
// Prints "menu after <s> s, <n> frames" on standard error: the time from main()
// to the end of the first main-menu frame.
#include "core/Engine.h"
#include "core/Scene.h"
#include "core/SceneManager.h"
#include <SDL.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {
void Push(Uint32 type, SDL_Keycode key) {
    SDL_Event e;
    SDL_zero(e);
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    SDL_PushEvent(&e);
}
void Focus() {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&e);
}
bool InMainMenu(const Engine& engine) {
    const SceneManager* scenes = engine.sceneManager;
    return scenes && scenes->current && static_cast<int>(scenes->scenes.size()) > SceneIndexMain &&
           scenes->current == scenes->scenes[SceneIndexMain];
}
} // namespace

int main(int argc, char** argv) {
    const auto start = std::chrono::steady_clock::now();
    const int menuFrames = argc > 1 ? std::atoi(argv[1]) : 0;
    setenv("ALSOFT_DRIVERS", "null", 0);
    Engine& engine = GetEngine();
    if (!engine.Init())
        return 1;
    int frames = 0;
    bool pressed = false;
    while (!InMainMenu(engine) && frames < 100000) {
        Focus();
        if (!pressed && frames > 0) { // the first frame shows the logo
            Push(SDL_KEYDOWN, SDLK_SPACE);
            pressed = true;
        }
        if (!engine.RunFrame())
            return 1;
        ++frames;
        }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "menu after %.3f s, %d frames\n", seconds, frames);
    Push(SDL_KEYUP, SDLK_SPACE);
    for (int i = 0; i < menuFrames; ++i) {
        Focus();
        engine.RunFrame();
    }
    std::fflush(stdout);
    std::_Exit(0);
}
