/*
 * Reads the table of levels and moves the game between rooms. Init stores a record for each level,
 * and LoadLevel builds one level's tiles and objects in a given slot and starts its song. For a
 * transition, StartTransit keeps the old room's entities in the previous lists and loads the next
 * room into slot 1; ExchangeRooms must follow, to swap the slots and destroy the old room.
 * UnloadCurrentRoom clears the room in slot 0 without a transition.
 */
#include "content/LevelLoader.h"
#include "core/JsonFile.h"
#include "core/Engine.h"
#include "ecs/MessageSystem.h"
#include "ecs/TransformManager.h"
#include "ecs/World.h"
#include "render/Sprite.h"
#include <algorithm>

LevelLoader::LevelLoader() : services(EngineContentServices()) {
    // The callback captures this, so it must not be called once the LevelLoader is gone.
    objectLoader.addGroupMember = [this](int32_t group, Entity e) { AddGroupMember(group, e); };
}

bool LevelLoader::ReadLevel(const std::string& name, const rapidjson::Value& value, LevelRecord& record) {
    JsonFieldReader r(value, path, "level \"" + name + "\"");
    // Uses & rather than &&, so all four reads run even after one fails and a single pass can
    // report each missing key.
    bool ok = r.String("Tiled", record.tiled, true) & r.String("Objects", record.objects, true) &
              r.String("Song", record.song, true) & r.Vec3("Spawn", record.spawn, true);
    if (!ok) {
        ReportContent(path, r.item + " left out");
        return false;
    }
    r.String("NextLevel", record.nextLevel);
    r.Bool("CanSpawnClone", record.canSpawnClone);
    r.Bool("IsEnterAnimation", record.isEnterAnimation);
    r.Bool("IsLoopingTile", record.isLoopingTile);
    r.Int("TransitDirection", record.transitDirection);
    r.Number("TransitDuration", record.transitDuration);
    float lighting[4];
    if (r.Floats("Lighting", lighting, 4))
        record.lighting = {lighting[0], lighting[1], lighting[2], lighting[3]};
    return true;
}

bool LevelLoader::Init() {
    rapidjson::Document doc;
    if (!ReadJsonFile(path, doc))
        return false;
    for (auto member = doc.MemberBegin(); member != doc.MemberEnd(); ++member) {
        std::string name(member->name.GetString(), member->name.GetStringLength());
        if (!member->value.IsObject()) {
            ReportContent(path, "level \"" + name + "\" is not an object, left out");
            continue;
        }
        LevelRecord record;
        if (!ReadLevel(name, member->value, record))
            continue;
        // Worked out for every level up front, because TransitOffset needs the size of the next
        // room before that room is loaded.
        record.mapSize = tiledLoader.MapSize(record.tiled);
        // A repeated name is added to the list only the first time, so levelNames holds no
        // duplicates although the record is replaced.
        if (!levels.count(name))
            levelNames.push_back(name);
        levels[name] = record; // a later level of the same name replaces the earlier
    }
    std::sort(levelNames.begin(), levelNames.end());
    return true;
}

const LevelRecord* LevelLoader::Find(const std::string& name) const {
    auto it = levels.find(name);
    return it == levels.end() ? nullptr : &it->second;
}

void LevelLoader::LoadLevel(const std::string& name, int slot) {
    if (services.clearStatic)
        services.clearStatic();
    const LevelRecord* record = Find(name);
    if (!record)
        return;
    // Only forgets the entities, it does not destroy them. A room still in these lists must first
    // be unloaded, or moved to the previous lists as StartTransit does.
    currentTiles.clear();
    currentObjects.clear();
    tiledLoader.LoadMap(record->tiled, currentTiles, slot, record->isLoopingTile);
    objectLoader.Load(record->objects, slot, currentObjects);
    PlaySong(record->song);
    currentLevel = name;
}

// A song that is already playing goes on without a restart, so rooms that share one have no break.
// Otherwise the two overlap: the old song fades out over 2.5 seconds while the new one fades in
// over 5.
void LevelLoader::PlaySong(const std::string& song) {
    if (services.isPlaying && services.isPlaying(song))
        return;
    if (!currentSong.empty() && services.isPlaying && services.isPlaying(currentSong) && services.fadeOutSong)
        services.fadeOutSong(currentSong, 2.5f);
    if (services.playSong)
        services.playSong(song, 5.0f);
    currentSong = song;
}

void LevelLoader::Use(World* w, ObjectLoader* prefabs) {
    world = w;
    tiledLoader.world = w;
    objectLoader.world = w;
    objectLoader.objects = prefabs;
}

// Each loader keeps its own copy, so all three are replaced together; setting only services would
// leave the other two with the old functions.
void LevelLoader::UseServices(const ContentServices& s) {
    services = s;
    tiledLoader.services = s;
    objectLoader.services = s;
}

// A null world from Use means the engine's world, looked up again on each call.
World& LevelLoader::TheWorld() const { return world ? *world : *GetEngine().world; }

void LevelLoader::UnloadCurrentRoom() {
    World& w = TheWorld();
    for (const std::vector<Entity>* list : {&currentTiles, &currentObjects})
        for (Entity e : *list)
            w.DestroyEntity(e);
    // Compacted after the loop, once all entities of the room have been destroyed.
    if (TransformManager* transforms = w.Transforms(0))
        transforms->Compact();
    if (auto* sprites = dynamic_cast<SpriteManager*>(w.GetManager(0, CSprite)))
        sprites->Compact();
    currentTiles.clear();
    currentObjects.clear();
}

// Half of each room's size added up is the distance between the centres of two rooms that touch.
// For rooms of 20 x 10 and 30 x 10, direction 0 gives (25, 0), 1 gives (-25, 0), 2 gives (0, 10)
// and 3 gives (0, -10).
Vec2 LevelLoader::TransitOffset(const LevelRecord& from, const LevelRecord& to) {
    float dx = from.mapSize.x / 2 + to.mapSize.x / 2, dy = from.mapSize.y / 2 + to.mapSize.y / 2;
    switch (from.transitDirection) {
    case 0: return {dx, 0};
    case 1: return {-dx, 0};
    case 2: return {0, dy};
    case 3: return {0, -dy};
    default: return {0, 0};
    }
}

// Checks both levels before changing anything, so a false result leaves the room, the static store
// and the engine flags untouched.
bool LevelLoader::StartTransit() {
    const LevelRecord* from = Find(currentLevel);
    const LevelRecord* to = from ? Find(from->nextLevel) : nullptr;
    if (!to) {
        // Nothing to build the next room from: the game stays as it was.
        ReportContent(path, "level \"" + currentLevel + "\" has no next level to transit to (\"" +
                                (from ? from->nextLevel : std::string()) + "\")");
        return false;
    }
    if (services.clearStatic)
        services.clearStatic();
    // Has to come before LoadLevel, which clears the current lists; the old room's entities would
    // otherwise be lost to ExchangeRooms.
    std::swap(currentTiles, previousTiles);
    std::swap(currentObjects, previousObjects);
    Engine& engine = GetEngine();
    engine.systemMask &= ~MaskGroup::Menu;
    engine.stateFlags |= SequenceActive;
    RoomTransitMessage message;
    Vec2 offset = TransitOffset(*from, *to);
    message.offsetX = offset.x;
    message.offsetY = offset.y;
    message.lighting[0] = from->lighting.x;
    message.lighting[1] = from->lighting.y;
    message.lighting[2] = from->lighting.z;
    message.lighting[3] = from->lighting.w;
    message.duration = from->transitDuration;
    if (engine.messageSystem)
        engine.messageSystem->Post(message);
    std::string next = from->nextLevel; // LoadLevel changes currentLevel
    LoadLevel(next, 1);
    return true;
}

// After the swap the new room is in slot 0 and the old one in slot 1, which is why slot 1 is
// compacted here. Emptying the previous lists leaves them ready for the next StartTransit.
void LevelLoader::ExchangeRooms() {
    World& w = TheWorld();
    w.ExchangeSlots();
    for (std::vector<Entity>* list : {&previousTiles, &previousObjects}) {
        for (Entity e : *list)
            w.DestroyEntity(e);
        list->clear();
    }
    if (TransformManager* transforms = w.Transforms(1))
        transforms->Compact();
    if (auto* sprites = dynamic_cast<SpriteManager*>(w.GetManager(1, CSprite)))
        sprites->Compact();
}

// Gives a zero size while no known level is loaded.
Vec2 LevelLoader::GetCurrentLevelSize() const {
    const LevelRecord* record = Find(currentLevel);
    return record ? record->mapSize : Vec2{0, 0};
}
