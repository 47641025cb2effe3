#pragma once
// One XInput-class gamepad (player 0) on the platform's game-controller layer:
// opened when plugged in, closed when pulled out, read once a frame with a dead
// zone per axis. Suspend silences it (neutral state, rumble stopped) while the
// window is in the background or the player has switched the pad off.
#include "platform/PlatformEvent.h"
#include "platform/input/ButtonTracker.h"
#include <bitset>
#include <cstdint>
#include <memory>

enum class PadButton : uint8_t {
    A, B, X, Y, Back, Start,
    LeftStick, RightStick, LeftShoulder, RightShoulder,
    DPadUp, DPadDown, DPadLeft, DPadRight,
    LeftTrigger,  // down while the trigger is pulled past half way
    RightTrigger,
    Count,
};
constexpr size_t PadButtonCount = static_cast<size_t>(PadButton::Count);

struct GamePadState {
    bool connected = false;
    std::bitset<PadButtonCount> buttons;
    float leftX = 0, leftY = 0;   // -1 to 1 after the dead zone, y up
    float rightX = 0, rightY = 0;
    float leftTrigger = 0, rightTrigger = 0; // 0 to 1 after the dead zone
    bool IsDown(PadButton b) const { return buttons.test(static_cast<size_t>(b)); }
};

class GamePad {
public:
    static constexpr float TriggerDownThreshold = 0.5f;

    // Opens the first game controller already connected, if any.
    GamePad();
    ~GamePad();
    GamePad(const GamePad&) = delete;
    GamePad& operator=(const GamePad&) = delete;

    // Plug and unplug events; everything else is ignored.
    void ProcessEvent(const PlatformEvent& event);
    // Player 0's pad; not connected when there is none.
    GamePadState GetState() const;
    bool IsConnected() const;

    // A replayed pad: GetState answers this state (connected or not) instead of
    // the device's until EndFeed.
    void Feed(const GamePadState& state) {
        m_fed = true;
        m_fedState = state;
    }
    void EndFeed() { m_fed = false; }

    // Rumble strength of the low- and high-frequency motors, 0 to 1; kept across
    // Suspend and re-plugging.
    void SetVibration(float low, float high);
    void Suspend();
    void Resume();
    bool IsSuspended() const { return m_suspended; }

private:
    struct Device;
    void Open(int deviceIndex);
    void OpenFirstConnected();
    void Close();
    void ApplyVibration(float low, float high) const; // the back end's motors, now

    std::unique_ptr<Device> m_device; // null while no pad is open
    bool m_suspended = false;
    float m_low = 0, m_high = 0;      // requested rumble
    bool m_fed = false;               // a replay stands in for the device
    GamePadState m_fedState;
};

class GamePadButtonStateTracker {
public:
    void Update(const GamePadState& state) { m_tracker.Update(state.buttons); }
    void Reset() { m_tracker.Reset(); }
    bool IsPressed(PadButton b) const { return m_tracker.IsPressed(static_cast<size_t>(b)); }
    bool IsReleased(PadButton b) const { return m_tracker.IsReleased(static_cast<size_t>(b)); }
    ButtonState Get(PadButton b) const { return m_tracker.Get(static_cast<size_t>(b)); }

private:
    ButtonTracker<PadButtonCount> m_tracker;
};
