/*
 * Runs the game as a child process and drives it from outside through its X11 window, its standard
 * output and its exit status. The constructor forks the child with a pipe on its stdout.
 * WaitForWindow must then succeed before keys, focus, captures or a close request can work, since
 * all of them act on the window id it stores. Output and WaitForExit empty the pipe into one
 * growing string, and WaitForExit also reaps the child and keeps its exit code for later calls.
 * Each X11 method opens its own display connection, so the window id is the only X state held
 * between calls.
 */
#include "support/GameProcess.h"
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stb_image_write.h>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

// Prefers the UTF-8 _NET_WM_NAME and falls back to the older WM_NAME; a window with neither gives
// an empty string. The length 1024 counts 32-bit units, so up to 4096 bytes of the title are read.
std::string WindowName(Display* display, Window window) {
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::string name;
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count,
                           &after, &data) == Success && data) {
        name.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
        return name;
    }
    char* legacy = nullptr;
    if (XFetchName(display, window, &legacy) && legacy) {
        name = legacy;
        XFree(legacy);
    }
    return name;
}

// Windows of tests running beside this one come and go while the tree is read;
// a query on one that has just gone is not an error here.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// The process that made the window, or 0 when it does not say.
unsigned long WindowPid(Display* display, Window window) {
    Atom netPid = XInternAtom(display, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long count, after, pid = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, netPid, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success && data) {
        // Xlib hands back 32-bit property items as an array of longs, whatever the size of long,
        // hence the read through unsigned long.
        if (count == 1)
            pid = *reinterpret_cast<unsigned long*>(data);
        XFree(data);
    }
    return pid;
}

// Another test's engine may show a window of the same caption on the same server;
// only the child's own window counts.
Window FindByName(Display* display, Window root, const std::string& caption, pid_t pid) {
    // Searches depth first and tests only the descendants of root, not root itself. Caption and
    // pid must match on the same window; a branch that cannot be queried counts as having no
    // match.
    Window parent, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        if (WindowName(display, children[i]) == caption &&
            WindowPid(display, children[i]) == static_cast<unsigned long>(pid))
            found = children[i];
        else
            found = FindByName(display, children[i], caption, pid);
    }
    if (children)
        XFree(children);
    return found;
}
} // namespace

// The relative path is resolved against the working directory the child inherits from the test.
GameProcess::GameProcess(const std::string& home) : GameProcess(home, {"./varnhold"}) {}

GameProcess::GameProcess(const std::string& home, const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const std::string& word : command)
        argv.push_back(const_cast<char*>(word.c_str()));
    // The pointers refer to the caller's strings, which outlive the fork and exec; execve needs
    // the closing null.
    argv.push_back(nullptr);
    // The environment is built before the fork: the child only execs.
    // The leak checker stops every thread at exit, and it crashes now and then
    // doing so while the GL driver's and the sound output's threads go away; the
    // same code's leaks are checked by the headless tests.
    std::vector<std::string> variables;
    std::string asan = "ASAN_OPTIONS=detect_leaks=0";
    for (char** variable = environ; *variable; ++variable) {
        std::string entry = *variable;
        if (entry.rfind("HOME=", 0) == 0)
            continue;
        // The last setting of an option wins, so the caller's other options survive:
        // "ASAN_OPTIONS=detect_leaks=1" becomes "ASAN_OPTIONS=detect_leaks=1:detect_leaks=0".
        if (entry.rfind("ASAN_OPTIONS=", 0) == 0)
            asan = entry + ":detect_leaks=0";
        else
            variables.push_back(entry);
    }
    variables.push_back("HOME=" + home);
    variables.push_back(asan);
    // Pointers are taken only once the list of variables is complete, because a later push_back
    // could move the strings and leave them dangling.
    std::vector<char*> envp;
    for (std::string& entry : variables)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return;
    m_pid = fork();
    if (m_pid == 0) {
        // Only stdout goes to the pipe; stderr stays the test's own.
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        execve(argv[0], argv.data(), envp.data());
        // Reached only when execve fails. _exit skips the exit handlers and stdio buffers copied
        // from the test process, and the parent sees exit code 127.
        _exit(127);
    }
    // The parent drops its write end so that the pipe can reach end of file once the child's side
    // is closed.
    close(pipeFds[1]);
    m_stdout = pipeFds[0];
    // Without O_NONBLOCK, Output would wait for the child to print something instead of returning
    // what is there.
    fcntl(m_stdout, F_SETFL, O_NONBLOCK);
}

GameProcess::~GameProcess() {
    // WaitForExit(0) reaps a child that has already ended; one still running is killed and then
    // waited for, so no zombie remains.
    if (m_pid > 0 && WaitForExit(0) == -1) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    if (m_stdout >= 0)
        close(m_stdout);
}

// Returns everything printed since the start, not just the new part. The loop ends when the pipe
// is empty for now (read gives -1) or at end of file (0).
std::string GameProcess::Output() {
    char buffer[4096];
    ssize_t n;
    while (m_stdout >= 0 && (n = read(m_stdout, buffer, sizeof(buffer))) > 0)
        m_output.append(buffer, static_cast<size_t>(n));
    return m_output;
}

// A window found once is kept: later calls return true without searching, whatever the caption.
bool GameProcess::WaitForWindow(const std::string& caption, double seconds) {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    auto previous = XSetErrorHandler(IgnoreXError);
    auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < deadline && !m_window) {
        m_window = FindByName(display, DefaultRootWindow(display), caption, m_pid);
        if (!m_window)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Errors arrive asynchronously, so the sync brings in those of pending requests while
    // IgnoreXError is still installed; the default handler would end the test process.
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return m_window != 0;
}

// Sends the message a window manager sends when the user clicks the close button. True means only
// that it was sent; whether the game ends is for WaitForExit to tell.
bool GameProcess::RequestClose() {
    Display* display = XOpenDisplay(nullptr);
    if (!display || !m_window)
        return false;
    XEvent event;
    std::memset(&event, 0, sizeof(event));
    event.xclient.type = ClientMessage;
    event.xclient.window = m_window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, m_window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
    return true;
}

// Looks through all output so far, so text printed before the call counts too.
bool GameProcess::WaitForOutput(const std::string& text, double seconds) {
    auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (Output().find(text) == std::string::npos) {
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Sends a single press or release and leaves the focus alone, so a key can be held across other
// calls. False means no display, no window, or a key name without a keycode on this keyboard.
bool GameProcess::SendKey(const std::string& keysym, bool down) {
    Display* display = XOpenDisplay(nullptr);
    if (!display || !m_window) {
        if (display)
            XCloseDisplay(display);
        return false;
    }
    XEvent event;
    std::memset(&event, 0, sizeof(event));
    event.xkey.type = down ? KeyPress : KeyRelease;
    event.xkey.display = display;
    event.xkey.window = m_window;
    event.xkey.root = DefaultRootWindow(display);
    event.xkey.time = CurrentTime;
    event.xkey.same_screen = True;
    event.xkey.keycode = XKeysymToKeycode(display, XStringToKeysym(keysym.c_str()));
    XSendEvent(display, m_window, True, down ? KeyPressMask : KeyReleaseMask, &event);
    XFlush(display);
    XCloseDisplay(display);
    return event.xkey.keycode != 0;
}

// Returns -1 while the child still runs. The check comes before the deadline test, so even 0
// seconds polls once, at the cost of one 20 ms sleep.
int GameProcess::WaitForExit(double seconds) {
    if (m_pid <= 0)
        return m_exitCode;
    auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    do {
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            // The pid is forgotten once reaped, since the system may reuse it; later calls return
            // the stored code.
            m_pid = -1;
            // Output written just before the exit is still in the pipe and is collected here.
            Output();
            // Death by a signal follows the shell's convention: SIGKILL (9) gives 137.
            m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return m_exitCode;
        }
        // Emptying the pipe while waiting keeps a talkative child from blocking on a full one and
        // never exiting.
        Output();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (Clock::now() < deadline);
    return -1;
}

// Unlike SendKey, raises and focuses the window first and sends both press and release, taking
// about 160 ms. An unknown key name sends nothing and returns false.
bool GameProcess::TapKey(const std::string& keysym) {
    Display* display = XOpenDisplay(nullptr);
    if (!display || !m_window)
        return false;
    KeySym sym = XStringToKeysym(keysym.c_str());
    KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
    bool ok = code != 0;
    // A window that is gone (the game has ended) is no error here.
    auto previous = XSetErrorHandler(IgnoreXError);
    XRaiseWindow(display, m_window);
    XSetInputFocus(display, m_window, RevertToParent, CurrentTime);
    XSync(display, False);
    for (int type : {KeyPress, KeyRelease}) {
        if (!ok)
            break;
        XEvent event;
        std::memset(&event, 0, sizeof(event));
        event.xkey.type = type;
        event.xkey.display = display;
        event.xkey.window = m_window;
        event.xkey.root = DefaultRootWindow(display);
        event.xkey.subwindow = None;
        // Real times: a release and a press of one key at the same time are
        // taken for the key's auto-repeat, and the second press is lost.
        event.xkey.time = static_cast<Time>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count());
        event.xkey.same_screen = True;
        event.xkey.keycode = code;
        XSendEvent(display, m_window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
        XFlush(display);
        // The game reads one frame's keys at a time: let it see the key down.
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
    }
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return ok;
}

void GameProcess::Focus() {
    Display* display = XOpenDisplay(nullptr);
    if (!display || !m_window)
        return;
    auto previous = XSetErrorHandler(IgnoreXError);
    XRaiseWindow(display, m_window);
    XSetInputFocus(display, m_window, RevertToParent, CurrentTime);
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
}

// Copies the window's pixels as RGBA rows from the top down. When the server refuses the read, for
// instance because the window is gone or not visible, the error is ignored, image stays null and
// the result is false.
bool GameProcess::Capture(Image& out) {
    Display* display = XOpenDisplay(nullptr);
    if (!display || !m_window)
        return false;
    auto previous = XSetErrorHandler(IgnoreXError);
    XWindowAttributes attributes;
    bool ok = XGetWindowAttributes(display, m_window, &attributes) != 0;
    XImage* image = ok ? XGetImage(display, m_window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap)
                       : nullptr;
    if (image) {
        out.width = image->width;
        out.height = image->height;
        out.rgba.resize(size_t(image->width) * image->height * 4);
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x) {
                unsigned long p = XGetPixel(image, x, y);
                uint8_t* px = &out.rgba[(size_t(y) * image->width + x) * 4];
                // The shifts expect red in bits 16-23, green in 8-15 and blue in 0-7: 0x336699
                // gives 0x33, 0x66, 0x99. Alpha is set to opaque.
                px[0] = uint8_t((p & image->red_mask) >> 16);
                px[1] = uint8_t((p & image->green_mask) >> 8);
                px[2] = uint8_t(p & image->blue_mask);
                px[3] = 255;
            }
        XDestroyImage(image);
    }
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return image != nullptr;
}

// The corners are fractions of the image size and the far edges are excluded: at width 200, x0 =
// 0.25 and x1 = 0.5 cover columns 50 to 99. Results are on the 0-255 scale, and an empty area
// gives 0 instead of dividing by zero.
void GameProcess::Image::Mean(float x0, float y0, float x1, float y1, float rgb[3]) const {
    rgb[0] = rgb[1] = rgb[2] = 0;
    int ax = int(x0 * width), bx = int(x1 * width), ay = int(y0 * height), by = int(y1 * height), n = 0;
    for (int y = ay; y < by; ++y)
        for (int x = ax; x < bx; ++x, ++n)
            for (int c = 0; c < 3; ++c)
                rgb[c] += rgba[(size_t(y) * width + x) * 4 + c];
    for (int c = 0; c < 3 && n; ++c)
        rgb[c] /= float(n);
}

bool GameProcess::SaveScreenshot(const std::string& path) {
    Image image;
    return Capture(image) && stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(),
                                            image.width * 4) != 0;
}

// Not a pure query: a child found to have ended is reaped here and its exit code stored.
bool GameProcess::Running() { return m_pid > 0 && WaitForExit(0) == -1; }
