#pragma once
#include <cstdint>

// One event from the operating system, in the platform layer's own terms, so
// that nothing above src/platform/ sees SDL or Win32. `native` points at the back end's
// own event while it is being dispatched (the debug overlay reads it).
enum class EventType : uint8_t {
    None,
    Quit,             // the process is asked to end
    CloseRequest,     // the window's close button
    Resized,          // client size changed
    FocusGained,
    FocusLost,
    MoveResizeEnd,    // a drag of the window ended
    KeyDown,
    KeyUp,
    MouseMove,
    MouseButtonDown,
    MouseButtonUp,
    MouseWheel,
    PadAdded,         // a game controller was plugged in (`device` = joystick index)
    PadRemoved,       // `device` = instance id
    PadButtonDown,
    PadButtonUp,
    PadAxis,
    Other,
};

struct PlatformEvent {
    EventType type = EventType::None;
    int32_t key = 0;      // key code (layout-dependent: SDL_Keycode, or Win32's virtual key) for key events
    int32_t scancode = 0; // physical key
    bool repeat = false;  // key auto-repeat
    int32_t x = 0, y = 0; // pointer position in client pixels; wheel delta in y
    int32_t button = 0;   // mouse button (1 left, 2 middle, 3 right) or pad button
    int32_t axis = 0;     // pad axis
    int32_t value = 0;    // pad axis value, -32768..32767
    int32_t device = 0;   // pad device index or instance id
    const void* native = nullptr;
};
