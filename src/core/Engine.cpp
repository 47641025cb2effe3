#include "core/Engine.h"
#include "core/CameraList.h"
#include "core/EngineSystem.h"
#include "core/Game.h"
#include "core/ISystem.h"
#include "core/SceneManager.h"
#include "ecs/World.h"
#include "platform/Clock.h"
#include "platform/Window.h"
#include <chrono>
#include <cstdio>

Engine& GetEngine() {
    static Engine engine;
    return engine;
}

Engine::Engine() = default;
Engine::~Engine() { DeleteSystems(); }
Engine::Engine(Engine&&) noexcept = default;
// Shutdown deletes the systems, so a moved-over engine leaves nothing behind.
Engine& Engine::operator=(Engine&&) noexcept = default;

void Engine::SetGame(std::unique_ptr<Game> game) { m_game = std::move(game); }

void Engine::Register(ISystem* system) { systems.push_back(system); }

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
    if (!m_game) {
        std::printf("Engine: no game to run\n");
        std::fflush(stdout);
        return false;
    }

    // Start-up systems: created first, never updated by the loop.
    StartupSystems startup = m_game->CreateStartupSystems(*this);
    auto start = [&](ISystem* system, bool init) {
        Register(system);
        if (init)
            system->Init();
    };
    start(startup.settings, true);
    Register(startup.window);
    if (!startup.window->Init()) {
        // Nothing to draw into or read input from: the game ends instead of
        // running on unseen. The start-up systems not started are deleted too.
        for (ISystem* system : {startup.graphics, startup.objectLoader, startup.aabbTree, startup.levelLoader})
            Register(system);
        std::printf("Engine: no window, the game ends\n");
        std::fflush(stdout);
        return false;
    }
    start(startup.graphics, true);
    // Decoding goes on in the loader threads; the logo scene waits for them.
    m_game->LoadCatalogues(*this);
    start(startup.objectLoader, false);
    start(startup.aabbTree, true);
    start(startup.levelLoader, true);

    m_game->CreateWorld(*this);
    startup.objectLoader->Init();

    // Frame systems, registered in update order: a system's position after the
    // start-up systems is its bit in systemMask.
    ISystem* frame[FrameSystemCount] = {};
    m_game->CreateFrameSystems(*this, frame);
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
    RunPass(updateSeconds, [this](ISystem* system) { system->Update(dt); });
    RunPass(drawSeconds, [](ISystem* system) { system->Draw(); });
    PresentFrame();
    return true;
}

// One pass over the frame systems. The mask and the vector length are re-read
// every step: a system switched off by an earlier Update in this pass is
// skipped at once.
template <typename Pass>
void Engine::RunPass(std::array<float, 32>& seconds, Pass pass) {
    using Steady = std::chrono::steady_clock;
    if (timeSystems)
        seconds.fill(0);
    for (size_t i = 0; StartupSystemCount + i < systems.size(); ++i) {
        if (!(systemMask & (1u << (i % 32))))
            continue;
        if (!timeSystems) {
            pass(systems[StartupSystemCount + i]);
            continue;
        }
        Steady::time_point start = Steady::now();
        pass(systems[StartupSystemCount + i]);
        seconds[i % 32] = std::chrono::duration<float>(Steady::now() - start).count();
    }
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
    if (m_game)
        m_game->ReleaseCatalogues(*this);
    DeleteSystems();
}

// Systems go last registered first, as they shut down: a later system may
// listen to an earlier one's subject, never the other way round.
void Engine::DeleteSystems() {
    for (auto it = systems.rbegin(); it != systems.rend(); ++it)
        delete *it;
    systems.clear();
    // The typed pointers named systems that are gone now.
    graphics = nullptr, window = nullptr, sceneManager = nullptr, input = nullptr;
    objectLoader = nullptr, settings = nullptr, messageSystem = nullptr, levelLoader = nullptr;
    aabbTree = nullptr, audio = nullptr, player = nullptr, render = nullptr;
    collisionDetection = nullptr, imgui = nullptr, animation = nullptr, camera = nullptr;
    lighting = nullptr, transit = nullptr, doors = nullptr, ui = nullptr, achievements = nullptr;
}

bool Engine::SetPaused(bool pause, bool showPauseMenu) {
    if (pause) {
        if ((stateFlags & (Paused | SequenceActive)) || GetCurrentSceneIndex() != SceneIndexGameplay)
            return false;
        if (m_game) {
            m_game->PauseSounds(true);
            m_game->UIBack(showPauseMenu);
        }
        systemMask &= ~MaskGroup::Pause;
        stateFlags |= Paused;
        return true;
    }
    if (!(stateFlags & Paused))
        return true;
    // The UI refuses while a nested panel is open or option changes await an answer.
    if (m_game && !m_game->UIBack(false))
        return true;
    if (m_game)
        m_game->PauseSounds(false);
    systemMask |= MaskGroup::Pause;
    if (stateFlags & SequenceActive)
        systemMask &= ~MaskGroup::Simulation;
    stateFlags &= ~Paused;
    return true;
}

void Engine::BeginGraphicsFrame() {
    if (m_game)
        m_game->BeginFrame();
}
void Engine::PresentFrame() {
    if (m_game)
        m_game->PresentFrame(config.beforePresent);
    else if (config.beforePresent)
        config.beforePresent();
}
