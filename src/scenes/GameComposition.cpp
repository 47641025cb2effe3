#include "scenes/GameComposition.h"
#include "audio/AudioSystem.h"
#include "audio/SoundCatalogue.h"
#include "content/LevelLoader.h"
#include "content/ObjectLoader.h"
#include "core/CameraList.h"
#include "core/Engine.h"
#include "core/EngineSystem.h"
#include "core/Input.h"
#include "core/PlaceholderSystem.h"
#include "ecs/MessageSystem.h"
#include "ecs/World.h"
#include "physics/AABBTree.h"
#include "physics/CollisionDetection.h"
#include "physics/CollisionResolution.h"
#include "physics/Dynamics.h"
#include "render/AnimationSystem.h"
#include "render/Graphics.h"
#include "render/ParticleSystem.h"
#include "render/RenderSystem.h"
#include "render/TextureLoader.h"
#include "scenes/GameSceneManager.h"
#include "scenes/WorldManagers.h"
#include "settings/SettingsLoader.h"

std::unique_ptr<Game> MakeGame() { return std::make_unique<GameComposition>(); }

StartupSystems GameComposition::CreateStartupSystems(Engine& engine) {
    // Constructed in the engine's order, none initialised yet.
    StartupSystems startup;
    startup.settings = engine.settings = new SettingsLoader();
    m_achievements = new PlaceholderSystem("Achievements");
    startup.window = engine.window = new EngineSystem();
    startup.graphics = engine.graphics = new Graphics();
    startup.objectLoader = engine.objectLoader = new ObjectLoader();
    startup.levelLoader = engine.levelLoader = new LevelLoader();
    engine.textures = new TextureLoader();
    engine.sounds = new SoundCatalogue();
    startup.aabbTree = engine.aabbTree = new AABBTree();
    return startup;
}

void GameComposition::LoadCatalogues(Engine& engine) {
    engine.textures->Load();
    engine.sounds->Load();
}

void GameComposition::CreateWorld(Engine& engine) {
    engine.world = new World();
    CreateWorldManagers(*engine.world);
    engine.cameras = new CameraList();
}

void GameComposition::CreateFrameSystems(Engine& engine, ISystem* (&frame)[FrameSystemCount]) {
    // Constructed in this order (constructors may take pointers into the
    // world's manager sets); the index is the update order.
    auto make = [&](int bit, ISystem* system) { frame[bit] = system; };
    make(BitInput, engine.input = new Input());
    make(BitAudioSystem, engine.audio = new AudioSystem());
    make(BitDynamics, new Dynamics());
    make(BitCollisionResolution, new CollisionResolution());
    make(BitCameraSystem, new PlaceholderSystem("Camera System"));
    make(BitParticleSystem, new ParticleSystem(engine.world));
    make(BitRenderSystem, engine.render = new RenderSystem());
    make(BitLightingSystem, new PlaceholderSystem("Lighting System"));
    make(BitPlayerSystem, new PlaceholderSystem("Player System"));
    make(BitWaveSystem, new PlaceholderSystem("Wave System"));
    make(BitAnimationSystem, engine.animation = new AnimationSystem());
    make(BitCollisionDetection, engine.collisionDetection = new CollisionDetection());
    make(BitTelemetricsSystem, new PlaceholderSystem("Test"));
    make(BitTransitSystem, new PlaceholderSystem("Button System"));
    make(BitDoorSystem, new PlaceholderSystem("Door System"));
    make(BitTutorialSystem, new PlaceholderSystem("Tutorial System"));
    make(BitUISystem, new PlaceholderSystem("UI System"));
    make(BitMessageSystem, engine.messageSystem = new MessageSystem());
    make(BitSceneManager, engine.sceneManager = new GameSceneManager());
    make(BitImGUISystem, new PlaceholderSystem("ImGUI"));
    make(BitAchievements, m_achievements);
}

void GameComposition::ReleaseCatalogues(Engine& engine) {
    delete engine.textures;
    engine.textures = nullptr;
    delete engine.sounds;
    engine.sounds = nullptr;
}

void GameComposition::BeginFrame() {
    if (Graphics* graphics = GetEngine().graphics)
        graphics->BeginFrame();
}

void GameComposition::PresentFrame(const std::function<void()>& readBack) {
    Engine& engine = GetEngine();
    // The lighting system composes the scene into the back buffer; until it is
    // built, a plain merge does, so the world shows.
    if (engine.graphics && !engine.lighting)
        engine.graphics->PostProcess(PostLightMerge);
    if (readBack)
        readBack();
    if (engine.graphics)
        engine.graphics->Present();
}

void GameComposition::ResizeFrame(int width, int height) {
    if (Graphics* graphics = GetEngine().graphics)
        graphics->Resize(width, height);
}

void GameComposition::PlaySound(const std::string& name) {
    if (AudioSystem* audio = GetEngine().audio)
        audio->Play(name, NoEntity, false);
}

void GameComposition::PauseSounds(bool pause) {
    if (AudioSystem* audio = GetEngine().audio) {
        audio->PauseEffects(pause);
        audio->PauseMusic(pause);
    }
}

// The UI's side; each becomes a call into the UI system when it exists.
bool GameComposition::UIBack(bool openPause) { return true; }
void GameComposition::SetUIPointerActive(bool active) {}
bool GameComposition::UIPanelStackEmpty() { return true; }
void GameComposition::ShowResetLevelConfirmation() {}
void GameComposition::ShowQuitConfirmation() {}
bool GameComposition::UISequencePanelOpen() { return false; }
void GameComposition::ClearUISequencePanel() {}

bool GameComposition::FullScreenSetting() {
    SettingsLoader* settings = GetEngine().settings;
    return settings && settings->fullScreen;
}

bool GameComposition::ControllerSetting() {
    SettingsLoader* settings = GetEngine().settings;
    return settings && settings->controller;
}
