// Player 0's pad through XInput, loaded by name (xinput1_4 ships with Windows
// 8 and later, xinput1_3 with the older runtimes). XInput has no plug events:
// the pad is read every frame, and a missing one is looked for again once a
// second (asking for an absent pad is slow on some systems).
#include "platform/input/GamePad.h"
#include "platform/input/XInputPad.h"
#include <windows.h>
#include <xinput.h>
#include <algorithm>

namespace {
using GetStateFn = DWORD(WINAPI*)(DWORD, XINPUT_STATE*);
using SetStateFn = DWORD(WINAPI*)(DWORD, XINPUT_VIBRATION*);
constexpr ULONGLONG RetryMs = 1000;
} // namespace

struct GamePad::Device {
    HMODULE library = nullptr;
    GetStateFn getState = nullptr;
    SetStateFn setState = nullptr;
    mutable bool connected = false;
    mutable ULONGLONG nextProbe = 0; // when to ask again for a pad that was not there
    mutable XINPUT_STATE state{};

    bool Poll() const {
        ULONGLONG now = GetTickCount64();
        if (!connected && now < nextProbe)
            return false;
        connected = getState(0, &state) == ERROR_SUCCESS;
        if (!connected)
            nextProbe = now + RetryMs;
        return connected;
    }
};

GamePad::GamePad() { OpenFirstConnected(); }

GamePad::~GamePad() { Close(); }

void GamePad::Open(int) {
    if (m_device)
        return;
    for (const wchar_t* name : {L"xinput1_4.dll", L"xinput1_3.dll", L"xinput9_1_0.dll"}) {
        HMODULE library = LoadLibraryW(name);
        if (!library)
            continue;
        auto getState = reinterpret_cast<GetStateFn>(reinterpret_cast<void*>(GetProcAddress(library, "XInputGetState")));
        auto setState = reinterpret_cast<SetStateFn>(reinterpret_cast<void*>(GetProcAddress(library, "XInputSetState")));
        if (!getState || !setState) {
            FreeLibrary(library);
            continue;
        }
        m_device = std::make_unique<Device>();
        m_device->library = library;
        m_device->getState = getState;
        m_device->setState = setState;
        return;
    }
}

void GamePad::OpenFirstConnected() { Open(0); }

void GamePad::Close() {
    if (!m_device)
        return;
    FreeLibrary(m_device->library);
    m_device.reset();
}

void GamePad::ProcessEvent(const PlatformEvent&) {}

bool GamePad::IsConnected() const {
    if (m_fed)
        return m_fedState.connected;
    return m_device && m_device->Poll();
}

GamePadState GamePad::GetState() const {
    if (m_fed)
        return m_fedState;
    if (!IsConnected())
        return {};
    if (m_suspended) {
        GamePadState neutral; // as a pad reads while the game is in the background
        neutral.connected = true;
        return neutral;
    }
    const XINPUT_GAMEPAD& g = m_device->state.Gamepad;
    XInputReport report;
    report.buttons = g.wButtons;
    report.leftTrigger = g.bLeftTrigger;
    report.rightTrigger = g.bRightTrigger;
    report.thumbLX = g.sThumbLX;
    report.thumbLY = g.sThumbLY;
    report.thumbRX = g.sThumbRX;
    report.thumbRY = g.sThumbRY;
    return FromXInputReport(report);
}

void GamePad::ApplyVibration(float low, float high) const {
    if (!m_device)
        return;
    auto motor = [](float v) { return static_cast<WORD>(std::clamp(v, 0.0f, 1.0f) * 0xFFFF); };
    XINPUT_VIBRATION vibration{motor(low), motor(high)};
    m_device->setState(0, &vibration); // no pad, no motors: not worth a line
}
