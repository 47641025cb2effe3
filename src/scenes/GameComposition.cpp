/*
 * Builds the game's systems in three stages: start-up systems, then the world with its managers
 * and cameras, then the per-frame systems. Pointers that other code needs go into the shared
 * Engine registry, where later stages and the request methods find them. The world has to exist
 * before the frame systems, since some constructors take it. Requests look their system up at call
 * time and do nothing, or give a fixed answer, when it is null. A frame runs from BeginFrame to
 * PresentFrame, which adds the debug overlay, lets the caller read the picture and then presents
 * it.
 */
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
#include "gameplay/Achievements.h"
#include "gameplay/CameraSystem.h"
#include "gameplay/DoorSystem.h"
#include "gameplay/PlayerSystem.h"
#include "gameplay/TelemetricsSystem.h"
#include "gameplay/TransitSystem.h"
#include "gameplay/TutorialSystem.h"
#include "gameplay/WaveSystem.h"
#include "physics/AABBTree.h"
#include "physics/CollisionDetection.h"
#include "physics/CollisionResolution.h"
#include "physics/Dynamics.h"
#include "render/AnimationSystem.h"
#include "render/Graphics.h"
#include "render/LightingSystem.h"
#include "render/ParticleSystem.h"
#include "render/RenderSystem.h"
#include "render/TextureLoader.h"
#include "scenes/DebugWindows.h"
#include "scenes/GameSceneManager.h"
#include "scenes/WorldManagers.h"
#include "settings/ImGUISystem.h"
#include "settings/SettingsLoader.h"
#include "ui/UISelectable.h"
#include "ui/UICallbacks.h"
#include "ui/UISystem.h"

std::unique_ptr<Game> MakeGame() { return std::make_unique<GameComposition>(); }

namespace {
// The scripted sequences show the HUD, fade the screen and roll the ending's
// credits through the UI system, which lives in the layer beside theirs.
void ConnectSequenceUI(TransitSystem& transit) {
    // Each callback looks the UI system up when it is called and captures nothing. That lets the
    // connection be made before the UI system exists, and a call without one does nothing.
    transit.ui.hud = [](bool shown) {
        if (UISystem* ui = GetUI())
            ui->ShowHUD(shown);
    };
    transit.ui.fade = [](Vec4 colour, float seconds) {
        if (UISystem* ui = GetUI())
            ui->FadeOverlayTo(colour, seconds);
    };
    transit.ui.flash = [](Vec4 colour, float seconds) {
        if (UISystem* ui = GetUI())
            ui->FlashOverlay(colour, seconds);
    };
    transit.ui.credits = [](Vec4 textColour) {
        if (UISystem* ui = GetUI())
            ui->StartEndingCredits(textColour);
    };
}
} // namespace

StartupSystems GameComposition::CreateStartupSystems(Engine& engine) {
    // Constructed in the engine's order, none initialised yet.
    StartupSystems startup;
    startup.settings = engine.settings = new SettingsLoader();
    // Before the window: it starts the achievements store for this run.
    m_achievements = engine.achievements = new Achievements();
    startup.window = engine.window = new EngineSystem();
    startup.graphics = engine.graphics = new Graphics();
    startup.objectLoader = engine.objectLoader = new ObjectLoader();
    startup.levelLoader = engine.levelLoader = new LevelLoader();
    // The two catalogues go into the registry alone, not into the start-up set: LoadCatalogues
    // fills them and ReleaseCatalogues deletes them.
    engine.textures = new TextureLoader();
    engine.sounds = new SoundCatalogue();
    startup.aabbTree = engine.aabbTree = new AABBTree();
    return startup;
}

// Needs CreateStartupSystems to have run, as neither pointer is tested.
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
    make(BitCameraSystem, engine.camera = new CameraSystem());
    // The world is passed in directly, so CreateWorld must have run; the UI system below needs it
    // too.
    make(BitParticleSystem, new ParticleSystem(engine.world));
    make(BitRenderSystem, engine.render = new RenderSystem());
    make(BitLightingSystem, engine.lighting = new LightingSystem());
    make(BitPlayerSystem, engine.player = new PlayerSystem());
    make(BitWaveSystem, new WaveSystem());
    make(BitAnimationSystem, engine.animation = new AnimationSystem());
    make(BitCollisionDetection, engine.collisionDetection = new CollisionDetection());
    make(BitTelemetricsSystem, new TelemetricsSystem());
    make(BitTransitSystem, engine.transit = new TransitSystem());
    ConnectSequenceUI(*engine.transit);
    make(BitDoorSystem, engine.doors = new DoorSystem());
    make(BitTutorialSystem, new TutorialSystem());
    make(BitUISystem, engine.ui = new UISystem(engine.world));
    make(BitMessageSystem, engine.messageSystem = new MessageSystem());
    make(BitSceneManager, engine.sceneManager = new GameSceneManager());
    auto* overlay = new ImGUISystem();
    AddDebugWindows(*overlay);
    make(BitImGUISystem, engine.imgui = overlay);
    // Not constructed here: this is the object made in CreateStartupSystems, so that has to have
    // run on the same GameComposition, or the slot would receive null.
    make(BitAchievements, m_achievements);
}

// Clearing the pointers leaves null rather than a dangling address in the registry, and makes a
// second call harmless, since deleting null does nothing.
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
    // The lighting system has composed the frame into the back buffer.
    Engine& engine = GetEngine();
    // The lighting system composes the scene into the back buffer, and the UI
    // draws over it; a frame where neither ran still shows the world.
    if (engine.graphics && !engine.graphics->composedThisFrame)
        engine.graphics->PostProcess(PostLightMerge);
    // The debug overlay goes over the finished frame; hidden, it draws nothing.
    if (engine.imgui && engine.imgui->HasDrawData() && engine.graphics && engine.graphics->Device()) {
        // Earlier passes may have left another target bound, and the overlay has to land on the
        // picture that is presented.
        engine.graphics->Device()->SetRenderTarget(RenderTarget::BackBuffer);
        engine.imgui->RenderDrawData();
    }
    // Reading comes after the overlay, so the caller gets it in the picture, and before Present,
    // after which the back buffer's contents can no longer be relied on.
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
    // Effects and music are paused separately by the audio system, so both calls are needed, with
    // the same flag to pause and to resume.
    if (AudioSystem* audio = GetEngine().audio) {
        audio->PauseEffects(pause);
        audio->PauseMusic(pause);
    }
}

bool GameComposition::UIBack(bool openPause) {
    UISystem* ui = GetUI();
    // Without a UI system the answer is true; otherwise Back decides, and openPause is passed on
    // to it.
    return !ui || ui->Back(openPause);
}

void GameComposition::SetUIPointerActive(bool active) {
    if (UISystem* ui = GetUI())
        ui->SetPointerActive(active);
}

bool GameComposition::UIPanelStackEmpty() {
    UISystem* ui = GetUI();
    return !ui || ui->panelStack.empty();
}

// The gamepad's Back: input has paused already; yes restarts the room, no resumes.
void GameComposition::ShowResetLevelConfirmation() {
    if (UISystem* ui = GetUI())
        ui->ShowConfirm(UIActions::ResetLevel, UIActions::Resume, "uiResetLevel.png");
}

// The window's close button: yes quits, no returns to the game.
void GameComposition::ShowQuitConfirmation() {
    if (UISystem* ui = GetUI())
        ui->ShowConfirm(UIActions::Quit, UIActions::Resume, "QuitGameAbout.png");
}

bool GameComposition::UISequencePanelOpen() {
    UISystem* ui = GetUI();
    // The opposite default from UIPanelStackEmpty: without a UI system no credits are running, so
    // the answer is false.
    return ui && ui->creditsRunning;
}

void GameComposition::ClearUISequencePanel() {
    if (UISystem* ui = GetUI())
        ui->creditsRunning = false;
}

void GameComposition::OverlayEvent(const PlatformEvent& event) {
    if (ImGUISystem* overlay = GetEngine().imgui)
        overlay->ProcessEvent(event);
}

bool GameComposition::FullScreenSetting() {
    SettingsLoader* settings = GetEngine().settings;
    // Missing settings read as false, so the game counts as windowed while there is no settings
    // system.
    return settings && settings->fullScreen;
}

bool GameComposition::ControllerSetting() {
    SettingsLoader* settings = GetEngine().settings;
    return settings && settings->controller;
}
