#include "core/Engine.h"
#include "audio/AudioSystem.h"
#include "audio/SoundCatalogue.h"
#include "content/LevelLoader.h"
#include "content/ObjectLoader.h"
#include "core/CameraList.h"
#include "core/EngineSystem.h"
#include "core/Input.h"
#include "core/ISystem.h"
#include "core/PlaceholderSystem.h"
#include "core/SceneManager.h"
#include "ecs/MessageSystem.h"
#include "ecs/World.h"
#include "physics/AABBTree.h"
#include "physics/CollisionDetection.h"
#include "physics/CollisionResolution.h"
#include "physics/Dynamics.h"
#include "platform/Clock.h"
#include "render/AnimationSystem.h"
#include "render/ParticleSystem.h"
#include "platform/Window.h"
#include "render/Graphics.h"
#include "render/RenderSystem.h"
#include "render/TextureLoader.h"
#include "settings/SettingsLoader.h"
#include <chrono>
#include <cstdio>

Engine& GetEngine() {
    static Engine engine;
    return engine;
}

namespace {
// Steps of pausing that belong to systems still being written; each becomes a
// call into its system when that system exists.
void PauseAllSounds(bool pause) {
    if (AudioSystem* audio = GetEngine().audio) {
        audio->PauseEffects(pause);
        audio->PauseMusic(pause);
    }
}
bool UIBack(bool openPause) { return true; }
} // namespace

ISystem* Engine::GetFrameSystem(int bit) const {
    size_t i = StartupSystemCount + static_cast<size_t>(bit);
    return i < systems.size() ? systems[i] : nullptr;
}

int Engine::GetCurrentSceneIndex() const { return sceneManager ? sceneManager->sceneIndex : -1; }

bool Engine::Init() {
    startTime = static_cast<uint64_t>(
        std::chrono::steady_clock::now().time_since_epoch() / std::chrono::milliseconds(1));
    Clock* clock = config.clock;
    if (!clock) {
        m_ownClock.reset(CreateSystemClock());
        clock = m_ownClock.get();
    }
    timer = std::make_unique<FrameTimer>(clock);
    timer->Init();
    std::printf("Engine: Init\n");
    std::fflush(stdout);

    // Start-up systems: created first, never updated by the loop.
    settings = new SettingsLoader();
    ISystem* achievementsSystem = new PlaceholderSystem("Achievements");
    window = new EngineSystem();
    ISystem* graphicsSystem = graphics = new Graphics();
    ISystem* objectLoaderSystem = objectLoader = new ObjectLoader();
    ISystem* levelLoaderSystem = levelLoader = new LevelLoader();
    ISystem* aabbTreeSystem = aabbTree = new AABBTree();
    textures = new TextureLoader();
    sounds = new SoundCatalogue();

    Register(settings);
    settings->Init();
    Register(window);
    window->Init();
    Register(graphicsSystem);
    graphicsSystem->Init();
    // Decoding goes on in the loader threads; the logo scene waits for them.
    textures->Load();
    sounds->Load();
    Register(objectLoaderSystem);
    Register(aabbTreeSystem);
    aabbTreeSystem->Init();
    Register(levelLoaderSystem);
    levelLoaderSystem->Init();

    world = new World();
    cameras = new CameraList();
    objectLoaderSystem->Init();

    // Frame systems, constructed in this order (constructors may take pointers into
    // the world's manager sets), then registered in update order: a system's
    // position after the start-up systems is its bit in systemMask.
    ISystem* frame[21] = {};
    auto make = [&](int bit, ISystem* system) { frame[bit] = system; };
    make(BitInput, input = new Input());
    make(BitAudioSystem, audio = new AudioSystem());
    make(BitDynamics, new Dynamics());
    make(BitCollisionResolution, new CollisionResolution());
    make(BitCameraSystem, new PlaceholderSystem("Camera System"));
    make(BitParticleSystem, new ParticleSystem(world));
    make(BitRenderSystem, render = new RenderSystem());
    make(BitLightingSystem, new PlaceholderSystem("Lighting System"));
    make(BitPlayerSystem, new PlaceholderSystem("Player System"));
    make(BitWaveSystem, new PlaceholderSystem("Wave System"));
    make(BitAnimationSystem, animation = new AnimationSystem());
    make(BitCollisionDetection, collisionDetection = new CollisionDetection());
    make(BitTelemetricsSystem, new PlaceholderSystem("Test"));
    make(BitTransitSystem, new PlaceholderSystem("Button System"));
    make(BitDoorSystem, new PlaceholderSystem("Door System"));
    make(BitTutorialSystem, new PlaceholderSystem("Tutorial System"));
    make(BitUISystem, new PlaceholderSystem("UI System"));
    make(BitMessageSystem, messageSystem = new MessageSystem());
    make(BitSceneManager, sceneManager = new SceneManager());
    make(BitImGUISystem, new PlaceholderSystem("ImGUI"));
    make(BitAchievements, achievementsSystem);

    for (ISystem* system : frame)
        Register(system);
    for (size_t i = StartupSystemCount; i < systems.size(); ++i)
        systems[i]->Init();

    timer->minFrameTime = 0.005;
    return true;
}

bool Engine::RunFrame() {
    // Every pending event is handled, in order: the platform queues each pointer
    // move, so one event a frame would let input fall behind. The loop still ends
    // in the frame in which the quit event is handled.
    PlatformEvent event;
    Window* w = window ? window->GetWindow() : nullptr;
    while (w && w->PollEvent(event)) {
        window->HandleEvent(event);
        if (event.type == EventType::Quit)
            return false;
    }

    StepFrame();
    // The mask and the vector length are re-read every step: a system switched off
    // by an earlier Update in this pass is skipped at once.
    for (size_t i = 0; StartupSystemCount + i < systems.size(); ++i)
        if (systemMask & (1u << (i % 32)))
            systems[StartupSystemCount + i]->Update(dt);
    for (size_t i = 0; StartupSystemCount + i < systems.size(); ++i)
        if (systemMask & (1u << (i % 32)))
            systems[StartupSystemCount + i]->Draw();
    PresentFrame();
    return true;
}

void Engine::Run() {
    std::printf("Engine: Run\n");
    std::fflush(stdout);
    while (RunFrame()) {
    }
}

void Engine::StepFrame() {
    dt = static_cast<float>(timer->Step());
    BeginGraphicsFrame();
}

void Engine::Shutdown() {
    std::printf("Engine: Shutdown\n");
    std::fflush(stdout);
    for (auto it = systems.rbegin(); it != systems.rend(); ++it)
        (*it)->Shutdown();
    if (world) {
        world->Clear();
        delete world;
        world = nullptr;
    }
    delete cameras;
    cameras = nullptr;
}

bool Engine::SetPaused(bool pause, bool showPauseMenu) {
    if (pause) {
        if ((stateFlags & (Paused | SequenceActive)) || GetCurrentSceneIndex() != SceneIndexGameplay)
            return false;
        PauseAllSounds(true);
        UIBack(showPauseMenu);
        systemMask &= ~MaskGroup::Pause;
        stateFlags |= Paused;
        return true;
    }
    if (!(stateFlags & Paused))
        return true;
    // The UI refuses while a nested panel is open or option changes await an answer.
    if (!UIBack(false))
        return true;
    PauseAllSounds(false);
    systemMask |= MaskGroup::Pause;
    if (stateFlags & SequenceActive)
        systemMask &= ~MaskGroup::Simulation;
    stateFlags &= ~Paused;
    return true;
}

// The graphics side of a frame: clear and bind at the start, present at the end.
void Engine::BeginGraphicsFrame() {
    if (graphics)
        graphics->BeginFrame();
}
void Engine::PresentFrame() {
    // The lighting system composes the scene into the back buffer; until it is
    // built, a plain merge does, so the world shows.
    if (graphics && !lighting)
        graphics->PostProcess(PostLightMerge);
    if (config.beforePresent)
        config.beforePresent();
    if (graphics)
        graphics->Present();
}
