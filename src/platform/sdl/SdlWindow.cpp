/*
 * Runs the game's window on SDL2 and translates SDL events into PlatformEvent. Create starts SDL
 * if needed, builds the window hidden and then shows it; PollEvent hands out one event per call
 * until the queue is empty. Destroy closes the window and queues a quit event, which comes back
 * through PollEvent as EventType::Quit. Calls that need a window do nothing or return a fallback
 * when there is none.
 */
#include "platform/sdl/SdlWindow.h"
#include "platform/IconFile.h"
#include <SDL.h>
#include <cstring>

// PollEvent copies a whole SDL_Event into the 64 bytes of m_nativeEvent; a larger event would
// write past them.
static_assert(sizeof(SDL_Event) <= 64);

namespace {
// Starts SDL on first use and returns at once after that. The hints are set before SDL_Init so
// that they hold from the start.
bool EnsureSdl() {
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return true;
    // Lets pad events arrive while the window is in the background, where SDL would otherwise drop
    // them.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // The close button asks the game (which may ask the player) instead of
    // quitting behind its back: only the window's destruction quits.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    return SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER | SDL_INIT_TIMER) == 0;
}

void SetIcon(SDL_Window* window, const std::string& path) {
    // A missing or unreadable icon leaves the default one; nothing is reported.
    IconImage icon;
    if (!LoadIconFile(path, icon))
        return;
    // The surface borrows the pixels of icon, at 4 bytes each, so icon must outlive it. SDL copies
    // the image for the window, so the surface can be freed right after.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        icon.rgba.data(), icon.width, icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface)
        return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}
} // namespace

std::unique_ptr<Window> CreateSystemWindow() { return std::make_unique<SdlWindow>(); }

SdlWindow::~SdlWindow() { Destroy(); }

bool SdlWindow::Create(int width, int height, const std::string& caption,
                       const std::string& iconPath, bool openGL) {
    if (!EnsureSdl())
        return false;
    int screenW = 0, screenH = 0;
    GetScreenSize(screenW, screenH);
    int x = CentredOrigin(screenW, width), y = CentredOrigin(screenH, height);
    // Hidden until the icon is set, so the window does not show up with the default one first.
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (openGL) {
        flags |= SDL_WINDOW_OPENGL;
        // These attributes shape the window as it is created, so they must be set before
        // SDL_CreateWindow.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_FRAMEBUFFER_SRGB_CAPABLE, 1);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    }
    m_window = SDL_CreateWindow(caption.c_str(), x, y, width, height, flags);
    if (!m_window)
        return false;
    SetIcon(m_window, iconPath);
    SDL_ShowWindow(m_window);
    SDL_SetWindowResizable(m_window, SDL_FALSE);
    ShowSystemCursor(false); // the game draws its own pointer
    return true;
}

bool SdlWindow::PollEvent(PlatformEvent& out) {
    SDL_Event e;
    if (!SDL_PollEvent(&e))
        return false;
    out = PlatformEvent();
    // The event is copied because e ends with this call while out.native lives on. The pointer
    // stays good until the next event overwrites the buffer.
    std::memcpy(m_nativeEvent, &e, sizeof(e));
    out.native = m_nativeEvent;
    switch (e.type) {
    case SDL_QUIT: out.type = EventType::Quit; break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: out.type = EventType::CloseRequest; break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            out.type = EventType::Resized;
            // For a resize, x and y carry the new width and height, not a position.
            out.x = e.window.data1;
            out.y = e.window.data2;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: out.type = EventType::FocusGained; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: out.type = EventType::FocusLost; break;
        case SDL_WINDOWEVENT_MOVED: out.type = EventType::MoveResizeEnd; break;
        default: out.type = EventType::Other; break;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        out.type = e.type == SDL_KEYDOWN ? EventType::KeyDown : EventType::KeyUp;
        // The key code follows the user's layout and is what Keyboard::FromKeyCode expects; the
        // scancode names the physical position.
        out.key = e.key.keysym.sym;
        out.scancode = e.key.keysym.scancode;
        out.repeat = e.key.repeat != 0;
        break;
    case SDL_MOUSEMOTION:
        out.type = EventType::MouseMove;
        out.x = e.motion.x;
        out.y = e.motion.y;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        out.type = e.type == SDL_MOUSEBUTTONDOWN ? EventType::MouseButtonDown : EventType::MouseButtonUp;
        // SDL's numbering, 1 left to 5 for the second side button, is passed on unchanged for
        // Mouse to translate.
        out.button = e.button.button;
        out.x = e.button.x;
        out.y = e.button.y;
        break;
    case SDL_MOUSEWHEEL:
        out.type = EventType::MouseWheel;
        out.y = e.wheel.y;
        break;
    case SDL_CONTROLLERDEVICEADDED:
        out.type = EventType::PadAdded;
        // SDL puts a device index here, but an instance id in the removed event below;
        // GamePad::ProcessEvent depends on that difference.
        out.device = e.cdevice.which;
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        out.type = EventType::PadRemoved;
        out.device = e.cdevice.which;
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        out.type = e.type == SDL_CONTROLLERBUTTONDOWN ? EventType::PadButtonDown : EventType::PadButtonUp;
        out.button = e.cbutton.button;
        out.device = e.cbutton.which;
        break;
    case SDL_CONTROLLERAXISMOTION:
        out.type = EventType::PadAxis;
        out.axis = e.caxis.axis;
        out.value = e.caxis.value;
        out.device = e.caxis.which;
        break;
    default: out.type = EventType::Other; break;
    }
    return true;
}

// Returns 1 when the switch was requested from SDL, and 0 when there is no window or its monitor
// can't be determined.
int SdlWindow::SetFullscreen(bool fullscreen) {
    if (!m_window)
        return 0;
    if (!fullscreen) {
        // Fullscreen is left first, so that the saved position and size are applied to an ordinary
        // window.
        SDL_SetWindowFullscreen(m_window, 0);
        SDL_SetWindowBordered(m_window, SDL_TRUE);
        SDL_SetWindowPosition(m_window, m_savedX, m_savedY);
        SDL_SetWindowSize(m_window, m_savedW, m_savedH);
        m_fullscreen = false;
        return 1;
    }
    // Saved before the switch; afterwards SDL would report the fullscreen placement, and there
    // would be nothing to go back to.
    SDL_GetWindowPosition(m_window, &m_savedX, &m_savedY);
    SDL_GetWindowSize(m_window, &m_savedW, &m_savedH);
    int display = SDL_GetWindowDisplayIndex(m_window);
    SDL_Rect bounds;
    if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0)
        return 0;
    // Borderless and covering the whole monitor; the display mode stays as it is.
    SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    m_fullscreen = true;
    return 1;
}

void SdlWindow::SetClientSize(int width, int height) {
    if (!m_window)
        return;
    SDL_SetWindowSize(m_window, width, height);
    // Only a windowed window is centred again; a fullscreen one keeps its position.
    if (!m_fullscreen) {
        int screenW = 0, screenH = 0;
        GetScreenSize(screenW, screenH);
        SDL_SetWindowPosition(m_window, CentredOrigin(screenW, width), CentredOrigin(screenH, height));
        SDL_ShowWindow(m_window);
    }
}

void SdlWindow::GetClientSize(int& width, int& height) const {
    // Without a window both sizes are 0, which the headless overlay replaces with its own default.
    width = height = 0;
    if (m_window)
        SDL_GetWindowSize(m_window, &width, &height);
}

int SdlWindow::GetMonitorWidth() const {
    if (!EnsureSdl())
        return 1920;
    // Measures the monitor the window is on, or the first display when there is no window or SDL
    // can't tell. If the bounds can't be read, the answer is 1920.
    int display = m_window ? SDL_GetWindowDisplayIndex(m_window) : 0;
    SDL_Rect bounds;
    if (display < 0)
        display = 0;
    if (SDL_GetDisplayBounds(display, &bounds) != 0)
        return 1920;
    return bounds.w;
}

// Looks at display 0 whichever monitor the window is on, unlike GetMonitorWidth, and falls back to
// 1920 by 1080.
void SdlWindow::GetScreenSize(int& width, int& height) const {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(0, &bounds) != 0) {
        width = 1920;
        height = 1080;
        return;
    }
    width = bounds.w;
    height = bounds.h;
}

void SdlWindow::ShowSystemCursor(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

std::string SdlWindow::GetCaption() const { return m_window ? SDL_GetWindowTitle(m_window) : ""; }

// Clearing m_window makes a second call do nothing, so an explicit Destroy followed by the
// destructor queues one quit event, not two.
void SdlWindow::Destroy() {
    if (!m_window)
        return;
    SDL_DestroyWindow(m_window);
    m_window = nullptr;
    PostQuit();
}

void SdlWindow::PostQuit() {
    SDL_Event quit;
    // Zeroed so that the fields not set here hold no stray values; SDL copies the event into its
    // queue, so a local is enough.
    std::memset(&quit, 0, sizeof(quit));
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}
