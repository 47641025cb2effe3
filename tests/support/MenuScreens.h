#pragma once
// What the game's screens look like where they can be told apart, read from a
// window's pixels (window fractions of the UI layout: the journal left of the
// centre, pages and dialogs centred). Shared by the tests that play the game
// as it ships, on Linux and under Wine.
#include "support/GameProcess.h"
#include <chrono>
#include <string>
#include <thread>

namespace menu_screens {
using Image = GameProcess::Image;

struct Box {
    float x0, y0, x1, y1; // fractions of the window
};

inline float Brightness(const Image& image, Box b) {
    float rgb[3];
    image.Mean(b.x0, b.y0, b.x1, b.y1, rgb);
    return (rgb[0] + rgb[1] + rgb[2]) / 3;
}

// The journal's warm paper, as the pages and dialogs show it.
inline bool Parchment(const Image& image, Box b) {
    float rgb[3];
    image.Mean(b.x0, b.y0, b.x1, b.y1, rgb);
    return rgb[0] > 170 && rgb[0] > rgb[2] + 40;
}

// The confirm dialog: paper in a slate frame.
inline bool Dialog(const Image& i) {
    float frame[3];
    i.Mean(0.37f, 0.45f, 0.375f, 0.55f, frame);
    return Parchment(i, {0.42f, 0.46f, 0.46f, 0.5f}) && frame[2] > frame[0] + 5;
}
// The maker's logo fading in: its figure lit in the middle, the corners black.
inline bool Logo(const Image& i) {
    return Brightness(i, {0.49f, 0.45f, 0.51f, 0.5f}) > 15 && Brightness(i, {0.05f, 0.05f, 0.15f, 0.15f}) < 8 &&
           Brightness(i, {0.85f, 0.85f, 0.95f, 0.95f}) < 8;
}
inline bool MainMenu(const Image& i) {
    return Brightness(i, {0.08f, 0.45f, 0.12f, 0.55f}) < 25 && Brightness(i, {0.2f, 0.3f, 0.3f, 0.33f}) > 70 &&
           !Dialog(i);
}
inline bool PauseMenu(const Image& i) { return Parchment(i, {0.4f, 0.86f, 0.6f, 0.9f}) && !Dialog(i); }
// The HUD: the level's name plate at the top and the pause and reset bar right of it.
inline bool Room(const Image& i) {
    return Parchment(i, {0.448f, 0.059f, 0.453f, 0.066f}) && Parchment(i, {0.907f, 0.059f, 0.913f, 0.066f}) &&
           !PauseMenu(i) && !Dialog(i);
}

// Polls the window until it shows the screen in two frames running (not a
// moment of a fade or an animation); saves the last frame seen to `shot`.
inline bool WaitForScreen(GameProcess& game, bool (*shows)(const Image&), const std::string& shot, double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    Image image;
    int running = 0;
    while (running < 2 && std::chrono::steady_clock::now() < deadline && game.Running()) {
        game.Focus(); // a window without the focus holds the game
        running = game.Capture(image) && shows(image) ? running + 1 : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    game.SaveScreenshot(shot);
    return running >= 2;
}

} // namespace menu_screens
