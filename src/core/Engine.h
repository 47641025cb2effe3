#pragma once
// The registry: creates every system once, owns the world and the camera list,
// runs the frame loop with the per-system mask, and shuts everything down.
//
//   Init      start-up systems, catalogues, world, frame systems (fixed order)
//   RunFrame  one loop pass: pending events, timing, Update pass, Draw pass, present
//   Run       RunFrame until the quit event
//   Shutdown  every system in reverse registration order
#include "core/EngineFlags.h"
#include "core/FrameTimer.h"
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ISystem;
class Clock;
class World;
class CameraList;
class SettingsLoader;
class EngineSystem;
class Graphics;
class ObjectLoader;
class LevelLoader;
class AABBTree;
class TextureLoader;
class SoundCatalogue;
class MessageSystem;
class SceneManager;
class Input;
class AudioSystem;
class PlayerSystem;
class RenderSystem;
class CollisionDetection;
class ImGUISystem;
class AnimationSystem;
class CameraSystem;
class LightingSystem;
class TransitSystem;
class DoorSystem;
class UISystem;
class Achievements;

class Game;

// A replay being recorded or played (the replay tool): the window's focus no
// longer pauses the game and its close button ends the run at once; while a
// replay plays, the window's input events are left out, as the replay feeds
// the devices itself.
enum class ReplayMode : uint8_t { Off, Recording, Playing };

// How the engine meets the machine. The game always runs the defaults; the test
// driver and the replay tool pick the null graphics device and a fixed clock
// before Init.
struct EngineConfig {
    bool nullGraphics = false; // no GPU: draw nothing, keep every other behaviour
    bool offscreenGraphics = false; // OpenGL without a window or display (build-time tools)
    Clock* clock = nullptr;    // null: the system's high-resolution counter
    std::function<void()> beforePresent; // the test driver reads the frame back here
    ReplayMode replay = ReplayMode::Off;
};

class Engine {
public:
    // The game to run; set once before Init. The engine owns it.
    void SetGame(std::unique_ptr<Game> game);
    Game* game() const { return m_game.get(); }

    bool Init();
    void Run();
    // One pass of the frame loop; false once the quit event has been handled.
    bool RunFrame();
    void StepFrame();
    void Shutdown();
    bool SetPaused(bool pause, bool showPauseMenu);

    // Registers a system at the end of the systems vector; the engine owns it
    // from then on and deletes it after shutdown.
    void Register(ISystem* system);
    // Frame system i (0 = MessageSystem), or null.
    ISystem* GetFrameSystem(int bit) const;
    int GetCurrentSceneIndex() const;

    EngineConfig config;
    uint64_t startTime = 0;
    float dt = 0.0f;
    uint8_t stateFlags = 0;
    std::vector<ISystem*> systems;
    uint32_t systemMask = 0xFFFFFFFF;
    std::unique_ptr<FrameTimer> timer;
    // Seconds each frame system (by bit) took in the last frame's Update and
    // Draw passes; measured only while timeSystems is set (the debug overlay).
    bool timeSystems = false;
    std::array<float, 32> updateSeconds{}, drawSeconds{};

    Graphics* graphics = nullptr;
    EngineSystem* window = nullptr;
    World* world = nullptr;
    SceneManager* sceneManager = nullptr;
    Input* input = nullptr;
    ObjectLoader* objectLoader = nullptr;
    SettingsLoader* settings = nullptr;
    MessageSystem* messageSystem = nullptr;
    LevelLoader* levelLoader = nullptr;
    AABBTree* aabbTree = nullptr;
    CameraList* cameras = nullptr;
    TextureLoader* textures = nullptr;
    SoundCatalogue* sounds = nullptr;
    AudioSystem* audio = nullptr;
    PlayerSystem* player = nullptr;
    RenderSystem* render = nullptr;
    CollisionDetection* collisionDetection = nullptr;
    ImGUISystem* imgui = nullptr;
    AnimationSystem* animation = nullptr;
    CameraSystem* camera = nullptr;
    LightingSystem* lighting = nullptr;
    TransitSystem* transit = nullptr;
    DoorSystem* doors = nullptr;
    UISystem* ui = nullptr;
    Achievements* achievements = nullptr;

    static constexpr int StartupSystemCount = 6;

    Engine();
    ~Engine();
    Engine(Engine&&) noexcept;
    Engine& operator=(Engine&&) noexcept;

private:
    template <typename Pass>
    void RunPass(std::array<float, 32>& seconds, Pass pass);
    void BeginGraphicsFrame();
    void PresentFrame();
    void DeleteSystems();
    std::unique_ptr<Clock> m_ownClock;
    std::unique_ptr<Game> m_game;
};

Engine& GetEngine();
