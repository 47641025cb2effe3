#pragma once
// The game above the engine, as the registry sees it. The registry knows every
// system only through ISystem; this interface builds the concrete systems into
// the engine's fields, in the start-up order the engine drives, and answers the
// few requests the core systems (window, input, pausing) make of systems that
// live above them: sounds, the UI's panels and the saved options.
//
// The game's own composition (scenes/GameComposition) implements it; main.cpp
// and the test driver hand one to the engine before Init.
#include <functional>
#include <string>

class Engine;
class ISystem;
class Scene;
struct PlatformEvent;

// The start-up systems in the order they are registered; the engine registers
// and initialises them, interleaved with loading the catalogues.
struct StartupSystems {
    ISystem* settings = nullptr;
    ISystem* window = nullptr;
    ISystem* graphics = nullptr;
    ISystem* objectLoader = nullptr;
    ISystem* aabbTree = nullptr;
    ISystem* levelLoader = nullptr;
};

constexpr int FrameSystemCount = 21;

class Game {
public:
    virtual ~Game() = default;

    // Start-up, step by step (the engine owns everything these return).
    virtual StartupSystems CreateStartupSystems(Engine& engine) = 0;
    // The texture and sound catalogues begin loading (worker threads may go on).
    virtual void LoadCatalogues(Engine& engine) = 0;
    // The world with every component manager, and the camera list.
    virtual void CreateWorld(Engine& engine) = 0;
    // Every frame system, indexed by its mask bit, with the engine's typed
    // pointers filled in. Constructors may take pointers into the world.
    virtual void CreateFrameSystems(Engine& engine, ISystem* (&frame)[FrameSystemCount]) = 0;
    // Frees what the game made beside the systems (the catalogues), after the
    // world is gone and before the systems are deleted.
    virtual void ReleaseCatalogues(Engine& engine) = 0;

    // The graphics side of a frame: clear and bind at its start; compose and
    // present at its end, calling readBack (when set) just before presenting.
    virtual void BeginFrame() = 0;
    virtual void PresentFrame(const std::function<void()>& readBack) = 0;
    // The window's client area changed size (fullscreen on or off, a new
    // resolution): the frame takes the new size.
    virtual void ResizeFrame(int width, int height) = 0;

    // Requests of the core systems.
    virtual void PlaySound(const std::string& name) = 0;     // unowned, by catalogue name
    virtual void PauseSounds(bool pause) = 0;                // effects and music
    // The UI's back step: with openPause it opens the pause menu; false while a
    // nested panel stays open or unsaved options await an answer.
    virtual bool UIBack(bool openPause) = 0;
    virtual void SetUIPointerActive(bool active) = 0;
    virtual bool UIPanelStackEmpty() = 0;
    virtual void ShowResetLevelConfirmation() = 0;
    virtual void ShowQuitConfirmation() = 0;
    virtual bool UISequencePanelOpen() = 0;   // the credits or another sequence panel
    virtual void ClearUISequencePanel() = 0;
    // Every window event, first of all, for the debug overlay.
    virtual void OverlayEvent(const PlatformEvent& event) = 0;
    virtual bool FullScreenSetting() = 0;     // saved "FullScreen"
    virtual bool ControllerSetting() = 0;     // saved "Controller"
};
