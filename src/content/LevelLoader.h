#pragma once
// The chain of rooms. Reads the level list once; loads a level (tile map,
// objects, music) into a room slot; unloads the current room; starts the room
// transition that builds the next level in slot 1 while slot 0 stays visible.
#include "content/ContentServices.h"
#include "content/LevelObjectLoader.h"
#include "content/TiledLoader.h"
#include "core/ISystem.h"
#include "core/Math.h"
#include <string>
#include <unordered_map>
#include <vector>

class ObjectLoader;
class World;

struct LevelRecord {
    std::string tiled;         // tile map path
    std::string objects;       // level object file path
    std::string song;          // music played while the level is current
    std::string nextLevel;     // reached through this level's exit; empty for none
    Vec2 mapSize;              // world units, from the tile map
    Vec3 spawn;                // player spawn
    Vec4 lighting{1, 1, 1, 1}; // ambient light colour
    int32_t transitDirection = 0; // 0 right, 1 left, 2 up, 3 down
    bool canSpawnClone = false;
    float transitDuration = 2; // seconds
    bool isEnterAnimation = true;
    bool isLoopingTile = false;
};

class LevelLoader : public ISystem {
public:
    LevelLoader();
    std::string GetName() override { return "Level Loader"; }

    // Reads the level list; false when it cannot be opened.
    bool Init() override;
    void LoadLevel(const std::string& name, int slot);
    void UnloadCurrentRoom();
    // Starts the transition to the current level's next level; refused (false,
    // nothing changed) when there is no such level.
    bool StartTransit();
    Vec2 GetCurrentLevelSize() const;
    // The end of a transition: the entered room becomes room slot 0 and the room
    // left behind is destroyed, its stores compacted.
    void ExchangeRooms();
    void AddGroupMember(int32_t group, Entity entity) { groupLists[group].push_back(entity); }
    // The offset from room `from` to room `to` along `from`'s exit.
    static Vec2 TransitOffset(const LevelRecord& from, const LevelRecord& to);
    const LevelRecord* Find(const std::string& name) const;

    TiledLoader tiledLoader;
    LevelObjectLoader objectLoader;
    std::unordered_map<std::string, LevelRecord> levels;
    std::string currentLevel;
    std::string startLevel;
    std::string currentSong;
    std::string path = "Assets/Json/LevelList.json";
    std::vector<Entity> currentTiles, currentObjects;
    std::vector<Entity> previousTiles, previousObjects;
    std::vector<std::string> levelNames; // sorted
    std::unordered_map<int32_t, std::vector<Entity>> groupLists;
    ContentServices services;
    World* world = nullptr; // null: the engine's world

    // Points the loader and the two loaders it owns at one world and catalogue,
    // and at one set of services.
    void Use(World* w, ObjectLoader* prefabs);
    void UseServices(const ContentServices& s);

private:
    World& TheWorld() const;
    void PlaySong(const std::string& song);
    bool ReadLevel(const std::string& name, const rapidjson::Value& value, LevelRecord& record);
};
