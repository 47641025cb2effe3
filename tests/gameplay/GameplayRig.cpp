/*
 * Builds a playable room for the gameplay tests and gives them controls and read-outs for it. A
 * room plan is turned into map and object text, written to a temporary folder, registered with the
 * level loader as the start level and entered through the gameplay scene. All of that happens in
 * the rig's constructor, so a plan must be complete before it is passed in. Afterwards input goes
 * through the driver, frames advance by stepping, and the accessors look up the shared engine's
 * state afresh at each call.
 */
#include "GameplayRig.h"
#include "audio/AudioSystem.h"
#include "content/LevelLoader.h"
#include "content/ObjectLoader.h"
#include "core/CameraList.h"
#include "core/Engine.h"
#include "core/SceneManager.h"
#include "render/TextureLoader.h"
#include "ecs/Message.h"
#include "ecs/TransformManager.h"
#include "ecs/World.h"
#include "gameplay/Player.h"
#include "gameplay/PlayerSystem.h"
#include "physics/Collider.h"
#include "physics/RigidBody.h"
#include "platform/spine/AnimationState.h"
#include "platform/spine/TrackEntry.h"
#include "render/ParticleEmitter.h"
#include "render/SpineAnimation.h"
#include "render/Sprite.h"
#include <algorithm>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {
void WriteFile(const std::string& path, const std::string& text) {
    // The stream closes when it leaves scope, so a loader can read the whole file as soon as this
    // returns.
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string MapText(const RoomPlan& room) {
    std::ostringstream s;
    s << R"({"type": "map", "orientation": "orthogonal", "width": )" << room.columns
      << R"(, "height": )" << RoomPlan::Rows
      << R"(, "tilewidth": 64, "tileheight": 64, "tilesets": [{"firstgid": 1, "source": "ts.tsj"}], "layers": [)";
    // A wall of dark bricks behind, as the shipped rooms have, then the solid tiles.
    auto layer = [&](const char* name, auto tileAt, bool solid) {
        s << R"({"type": "tilelayer", "name": ")" << name << R"(", "width": )" << room.columns
          << R"(, "height": )" << RoomPlan::Rows << R"(, "data": [)";
        bool first = true;
        for (const std::string& row : room.tiles)
            for (char c : row) {
                // Rows are run together into one list, top row first: a 60-column plan gives 60 x
                // 34 = 2040 numbers a layer.
                s << (first ? "" : ",") << tileAt(c);
                first = false;
            }
        s << "]" << (solid ? R"(, "properties": [{"name": "Solid", "type": "bool", "value": true}])" : "") << "}";
    };
    layer("Background", [](char) { return 27; }, false);
    s << ",";
    // Zero is Tiled's number for an empty cell, so every character other than '#' counts as air.
    layer("Ground", [](char c) { return c == '#' ? 10 : 0; }, true);
    s << "]}";
    return s.str();
}

// The plan's objects in the order the room's file lists them: singles, then groups.
std::vector<size_t> FileOrder(const RoomPlan& room) {
    // With object groups 0, 2, 0, 1, 2 the singles give indexes 0, 2; the groups follow in order
    // of first appearance, 2 before 1, so the result is 0, 2, 1, 4, 3. The rig's constructor
    // relies on the same order to match created entities to the plan.
    std::vector<size_t> order;
    std::vector<int> groups;
    for (size_t i = 0; i < room.objects.size(); ++i) {
        int g = room.objects[i].group;
        if (!g)
            order.push_back(i);
        else if (std::find(groups.begin(), groups.end(), g) == groups.end())
            groups.push_back(g);
    }
    for (int g : groups)
        for (size_t i = 0; i < room.objects.size(); ++i)
            if (room.objects[i].group == g)
                order.push_back(i);
    return order;
}

// Several objects of one prefab need the same key more than once, as the rooms' files have.
std::string ObjectsText(const RoomPlan& room) {
    std::ostringstream s;
    s << "{";
    int open = 0; // the group being written
    bool first = true;
    for (size_t i : FileOrder(room)) {
        const RoomPlan::Object& o = room.objects[i];
        // This comparison works because FileOrder puts singles first and keeps a group's members
        // together. Singles have group 0, equal to the initial value of `open`, so they get no
        // header.
        if (o.group != open) {
            s << (open ? "}" : "") << (first ? "" : ", ") << "\"Group " << o.group << R"(": {"IsGroup": true)";
            open = o.group;
            first = false;
        }
        s << (first ? "" : ", ") << '"' << o.prefab << R"(": {"Position": [)" << o.position.x << ", "
          << o.position.y << ", " << o.position.z << "]" << (o.active ? "" : R"(, "IsActive": false)") << "}";
        first = false;
    }
    // A group still open at the end needs its own brace besides the outer one; a plan without
    // objects gives "{}".
    return s.str() + (open ? "}}" : "}");
}

// A region the shipped prefabs do not have, named as gameplay reads it.
const char* TestPrefabs = R"({
    "Wave Pool": {"Transform": {"Position": [0, 0, 4], "Scale": [256, 64, 1]}, "Sprite": {"Color": [1, 1, 1, 0]},
                  "ColliderRectangle": {"Static": true, "IsTrigger": true, "HalfWidth": 128, "HalfHeight": 64, "Layer": 255, "Tag": 6}}
})";
} // namespace

// A plan starts as a closed box: two rows of ceiling, two columns of wall on each side, and floor
// from row 28 to 33. Later Solid calls overwrite these tiles, so passing false can open a gap in
// them.
RoomPlan::RoomPlan(int columns_) : columns(columns_), tiles(Rows, std::string(static_cast<size_t>(columns_), '.')) {
    Solid(0, 0, columns - 1, 1);         // ceiling
    Solid(0, 28, columns - 1, Rows - 1); // floor
    Solid(0, 0, 1, Rows - 1);            // walls
    Solid(columns - 2, 0, columns - 1, Rows - 1);
}

// Both corners must lie inside the plan, since they are used as indexes directly. A range that
// ends before it starts changes nothing.
RoomPlan& RoomPlan::Solid(int c0, int r0, int c1, int r1, bool solid) {
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            tiles[static_cast<size_t>(r)][static_cast<size_t>(c)] = solid ? '#' : '.';
    return *this;
}

// The order of these calls fixes the index that GameplayRig::Object takes, whatever the groups.
RoomPlan& RoomPlan::Place(const std::string& prefab, Vec2 at, float depth, int group, bool active) {
    objects.push_back({prefab, {at.x, at.y, depth}, group, active});
    return *this;
}

GameplayRig::GameplayRig(const RoomPlan& room, DriverOptions options)
    : driver(options), width(options.width), height(options.height) {
    Engine& engine = GetEngine();
    folder = MakeTempFolder("room");
    WriteFile(folder + "ts.tsj", R"({"columns": 8, "image": "../Textures/Tiles/TilesetRuins.png", "tilewidth": 64,
                                     "tileheight": 64, "tilecount": 64, "type": "tileset"})");
    WriteFile(folder + "room.tmj", MapText(room));
    WriteFile(folder + "objects.json", ObjectsText(room));
    WriteFile(folder + "prefabs.json", TestPrefabs);

    driver.Step();
    if (engine.textures && !options.headless) {
        engine.textures->FinishLoading(); // sprites find their pictures when the room is built
        engine.textures->BuildPairs();
    }
    ObjectLoader& prefabs = *engine.objectLoader;
    // "Box" stands for the whole shipped set: if it is known, the set is not loaded again. The
    // path then points at the test's file for one load and is put back, so a later load reads the
    // shipped file.
    if (!prefabs.Has("Box"))
        prefabs.LoadPrefabs();
    std::string shipped = prefabs.path;
    prefabs.path = folder + "prefabs.json";
    prefabs.LoadPrefabs();
    prefabs.path = shipped;

    LevelLoader& levels = *engine.levelLoader;
    LevelRecord record;
    record.tiled = folder + "room.tmj";
    record.objects = folder + "objects.json";
    record.song = "LevelTrack1";
    // Reads the map file, so it has to come after room.tmj is written.
    record.mapSize = levels.tiledLoader.MapSize(record.tiled);
    record.spawn = {room.spawn.x, room.spawn.y, 5};
    record.canSpawnClone = room.gauntlet;
    record.isEnterAnimation = room.enterAnimation;
    if (!room.next.empty()) {
        WriteFile(folder + "empty.json", "{}");
        // Copied before nextLevel is set: the second room shares map, song and spawn, but gets no
        // exit of its own here.
        LevelRecord next = record;
        next.objects = folder + "empty.json";
        levels.levels[room.next] = next;
        record.nextLevel = room.next;
    }
    levels.levels[room.name] = record;
    levels.startLevel = room.name;
    engine.sceneManager->RequestScene(SceneIndexGameplay);
    StepUntil([&] { return levels.currentLevel == room.name && (engine.systemMask & (1u << BitPlayerSystem)); }, 10);
    // Back into the plan's order.
    std::vector<size_t> order = FileOrder(room);
    // Entries without a created entity stay NoEntity. If the file order is 0, 2, 1, the second
    // created object goes to placed[2].
    placed.assign(room.objects.size(), NoEntity);
    for (size_t k = 0; k < order.size() && k < levels.currentObjects.size(); ++k)
        placed[order[k]] = levels.currentObjects[k];
    // Settle on the floor: the first frames resolve the spawn.
    Step(3);
}

// The condition is tested before each frame, so one that already holds costs no frame. It is
// evaluated again for the result, so it should have no side effects. A failed step ends the wait
// early.
bool GameplayRig::StepUntil(const std::function<bool()>& done, int frames) {
    for (int i = 0; i < frames && !done(); ++i)
        if (!Step())
            break;
    return done();
}

// The release is sent after the frame, so only a further step can let the game see the key up.
void GameplayRig::Tap(SDL_Keycode key) {
    Hold(key);
    Step();
    Release(key);
}

void GameplayRig::PointAt(Vec2 world) {
    // The inverse of the pointer's mapping through the view (whole pixels; headless
    // the window is 1920 x 1080, one unit a pixel at zoom 1).
    Camera* view = GetEngine().cameras->View();
    float zoom = view ? view->zoom : 1;
    Vec3 centre = view ? view->position : Vec3{};
    // In a 480 x 270 window at zoom 1 with the view at the origin, world (400, 200) gives x = 400
    // * 480 / 1920 + 240 = 340 and y = 135 - 200 * 270 / 1080 = 85. World y grows upwards and
    // window y downwards, hence the subtraction.
    float x = (world.x - centre.x) * zoom * static_cast<float>(width) / 1920.0f + static_cast<float>(width / 2);
    float y = static_cast<float>(height / 2) - (world.y - centre.y) * zoom * static_cast<float>(height) / 1080.0f;
    driver.MoveMouse(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
}

// One frame passes with the cursor in place before the button goes down, and one after it comes
// up, so the default call takes 1 + 5 + 1 = 7 frames.
void GameplayRig::AimAndFire(Vec2 target, int aimFrames) {
    PointAt(target);
    Step();
    Mouse(SDL_BUTTON_LEFT, true);
    Step(aimFrames);
    Mouse(SDL_BUTTON_LEFT, false);
    Step();
}

PlayerSystem& GameplayRig::players() const { return *GetEngine().player; }
Entity GameplayRig::player() const { return players().m_player; }
Entity GameplayRig::clone() const { return players().m_clone; }
Entity GameplayRig::shot() const { return P(player()).projectile; }
Entity GameplayRig::beam() const { return players().m_beam; }

// The type number must belong to T, as the cast is unchecked. Accessors returning a reference need
// the component to exist; those returning a pointer, a name or a time scale allow for its absence.
template <typename T>
static T* Part(Entity e, int type) {
    return static_cast<T*>(GetEngine().world->GetManager(0, type)->Find(e));
}

Player& GameplayRig::P(Entity e) const { return *Part<Player>(e, CPlayer); }
Transform& GameplayRig::T(Entity e) const { return *Part<Transform>(e, CTransform); }
RigidBody& GameplayRig::Body(Entity e) const { return *Part<RigidBody>(e, CRigidBody); }
Collider& GameplayRig::C(Entity e) const { return *Part<Collider>(e, CCollider); }
Sprite* GameplayRig::S(Entity e) const { return Part<Sprite>(e, CSprite); }
Vec2 GameplayRig::At(Entity e) const { return T(e).position; }

EmitterBehaviour* GameplayRig::Emitter(Entity e, int32_t eventType) const {
    auto* emitter = Part<ParticleEmitter>(e, CParticleEmitter);
    return emitter ? emitter->Find(eventType) : nullptr;
}

std::string GameplayRig::Animation(Entity e) const {
    auto* a = Part<SpineAnimation>(e, CSpineAnimation);
    skel::TrackEntry* entry = a && a->state ? a->state->current(0) : nullptr;
    return entry && entry->animation ? entry->animation->name : "";
}

float GameplayRig::TimeScale(Entity e) const {
    auto* a = Part<SpineAnimation>(e, CSpineAnimation);
    skel::TrackEntry* entry = a && a->state ? a->state->current(0) : nullptr;
    return entry ? entry->timeScale : 0;
}

bool GameplayRig::Played(const std::string& sound, Entity owner) const {
    AudioSystem* audio = GetEngine().audio;
    // Without an audio system the iterator is only a placeholder; the next test checks `audio`
    // first, so it is never compared.
    auto it = audio ? audio->playing.find(sound) : decltype(audio->playing.end()){};
    if (!audio || it == audio->playing.end())
        return false;
    for (const AudioSystem::Instance& i : it->second)
        if (i.owner == owner)
            return true;
    return false;
}

// Only `ids` and `entities` share an index. A room exit followed by a gauntlet message leaves two
// ids and two xs but one pedestal, and other messages add no x at all.
void MessageLog::Receive(const Message& m) {
    ids.push_back(m.id);
    entities.push_back(m.entity);
    if (m.id == MsgRoomExitAnim) {
        xs.push_back(As<RoomTransitAnimMessage>(m).x);
    } else if (m.id == MsgGetGauntlet || m.id == MsgReturnGauntlet) {
        xs.push_back(As<GetGauntletAnimMessage>(m).x);
        pedestals.push_back(As<GetGauntletAnimMessage>(m));
    }
}

int MessageLog::Count(int32_t id) const {
    int n = 0;
    for (int32_t i : ids)
        n += i == id;
    return n;
}
