#pragma once
// An OpenGL 3.3 core context that needs no window and no display server: EGL
// on Mesa's surfaceless platform. Tools render the game's frames through it at
// build time (the level thumbnails).
#include <string>

struct EglContext {
    void* display = nullptr;
    void* context = nullptr;
};

// Creates the context and makes it current; false with a line in `error`.
bool CreateEglContext(EglContext& out, bool debug, std::string& error);
void DestroyEglContext(EglContext& context);
