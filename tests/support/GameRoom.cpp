/*
 * Starts the engine on a temporary folder and steps it frame by frame, so that a test can register
 * a level, enter it, move or add bodies and measure drawn frames. AddLevel files a record under a
 * name, and Play hands that name to the level loader and requests the gameplay scene. The state
 * lives in the one global engine, which the helpers fetch through GetEngine at each call rather
 * than keep pointers into it.
 */
#include "support/GameRoom.h"
#include "content/LevelLoader.h"
#include "core/CameraList.h"
#include "core/Engine.h"
#include "core/SceneManager.h"
#include "ecs/TransformManager.h"
#include "ecs/World.h"
#include "physics/Collider.h"
#include "physics/RigidBody.h"
#include "render/Graphics.h"
#include "scenes/SceneLogo.h"
#include <algorithm>
#include <fstream>

GameRoom::GameRoom(DriverOptions options) : driver(options), m_folder(MakeTempFolder("room")) {
    Engine& engine = GetEngine();
    SceneManager& scenes = *engine.sceneManager;
    auto* logo = dynamic_cast<SceneLogo*>(scenes.scenes[SceneIndexLogo]);
    // The logo's skip, once it runs (a window that has not got the focus yet holds
    // the scenes): textures finished, prefabs read, the main menu asked for.
    driver.StepUntil([&] {
        if (logo && scenes.current == logo)
            logo->start = true;
        return scenes.current == scenes.scenes[SceneIndexMain];
    });
}

void GameRoom::AddLevel(const std::string& name, const std::string& objectsJson, const std::string& map,
                        Vec4 lighting) {
    LevelLoader& levels = *GetEngine().levelLoader;
    std::string path = m_folder + std::to_string(levels.levels.size()) + ".json";
    // The stream is a temporary, closed at the end of this statement, so the objects are on disk
    // before Play loads them.
    std::ofstream(path) << objectsJson;
    LevelRecord record;
    record.tiled = map;
    record.objects = path;
    record.song = "LevelTrack1";
    record.mapSize = levels.tiledLoader.MapSize(map);
    record.lighting = lighting;
    record.isEnterAnimation = false;
    // The player stands in the far left corner, out of the way of what a test places.
    record.spawn = {-880, -288, 5};
    levels.levels[name] = record;
}

bool GameRoom::Play(const std::string& level) {
    Engine& engine = GetEngine();
    engine.levelLoader->startLevel = level;
    engine.sceneManager->RequestScene(SceneIndexGameplay);
    bool loaded = driver.StepUntil([&] { return engine.levelLoader->currentLevel == level; }, 20);
    driver.Step(2); // the level-loaded message reaches every system
    return loaded;
}

bool GameRoom::StepUntil(int frames, const std::function<bool()>& done) {
    // The condition is tested before each step, so nothing runs if it holds already, and once more
    // after the loop, so the last frame counts too.
    for (int i = 0; i < frames && !done(); ++i)
        driver.Step();
    return done();
}

Entity GameRoom::Find(const std::string& prefab, int nth) const {
    Engine& engine = GetEngine();
    // The count drops only on a name match, since && stops earlier otherwise. With nth = 1 the
    // first match fails the test and leaves 0, and the second is returned.
    for (Entity e : engine.levelLoader->currentObjects)
        if (EntityRecord* record = engine.world->GetRecord(e); record && record->name == prefab && nth-- == 0)
            return e;
    return NoEntity;
}

Transform* GameRoom::TransformOf(Entity entity) const {
    return static_cast<Transform*>(GetEngine().world->FindComponent(entity, CTransform));
}

void GameRoom::Teleport(Entity entity, Vec2 to) const {
    World& world = *GetEngine().world;
    if (Transform* t = TransformOf(entity)) {
        t->position = to;
        t->dirty = true;
    }
    // The collider holds a centre of its own, and a velocity left over would carry the body on
    // from its new place.
    if (auto* c = static_cast<Collider*>(world.FindComponent(entity, CCollider)))
        c->centre = to;
    if (auto* body = static_cast<RigidBody*>(world.FindComponent(entity, CRigidBody)))
        body->Velocity = {};
}

Entity GameRoom::AddCharacter(const std::string& name, Vec2 at) const {
    World& world = *GetEngine().world;
    Entity e = world.CreateEntity(name, 0);
    Transform t;
    t.position = at;
    t.depth = 5;
    world.AddComponent(e, t);
    RigidBody body;
    body.Weight = 1;
    world.AddComponent(e, body);
    Collider c;
    c.HalfWidth = 22;
    c.HalfHeight = 64;
    c.HasFat = true;
    c.FatHalfWidth = 34;
    c.FatHalfHeight = 64;
    c.Layer = 255;
    c.Tag = name == "Clone" ? 1 : 0;
    world.AddComponent(e, c);
    return e;
}

void GameRoom::PixelOf(const EngineDriver::Image& image, Vec2 world, int& x, int& y) {
    Camera* view = GetEngine().cameras ? GetEngine().cameras->View() : nullptr;
    Vec2 centre = view ? Vec2{view->position.x, view->position.y} : Vec2{};
    // World y points up and image y down, hence the minus below. With the view at the origin and a
    // 960 x 540 image, (480, 270) gives x = 960 x 0.75 = 720 and y = 540 x 0.25 = 135.
    x = static_cast<int>(image.width * (0.5f + (world.x - centre.x) / 1920.0f));
    y = static_cast<int>(image.height * (0.5f - (world.y - centre.y) / 1080.0f));
}

float GameRoom::Brightness(const EngineDriver::Image& image, Vec2 world, float radius) {
    int cx, cy;
    PixelOf(image, world, cx, cy);
    // The area is a square: radius 10 in a 960 wide image gives r = 5, so 11 x 11 pixels. The
    // loops clip it to the image, and a square wholly outside counts no pixel and yields 0.
    int r = std::max(0, static_cast<int>(radius * image.width / 1920.0f));
    float sum = 0;
    int count = 0;
    for (int y = std::max(0, cy - r); y <= std::min(image.height - 1, cy + r); ++y)
        for (int x = std::max(0, cx - r); x <= std::min(image.width - 1, cx + r); ++x) {
            const uint8_t* p = image.At(x, y);
            sum += (p[0] + p[1] + p[2]) / 3.0f;
            ++count;
        }
    return count ? sum / static_cast<float>(count) : 0;
}

const char* GameRoom::WhyNoDrawing() const {
    Engine& engine = GetEngine();
    if (!engine.graphics || !engine.graphics->Device())
        return "no graphics device";
    if (!engine.cameras->View())
        engine.cameras->AddCamera({0, 0, 0}, 1, 0);
    return nullptr;
}
