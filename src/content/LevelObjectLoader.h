#pragma once
// Places a level's objects: each member of the level object file is a prefab
// to instantiate (or a group of them) with its position, its initial sprite and
// light state and an optional brightness. Every group of the run gets its own
// number, from 1000 up, so the two rooms alive in a transition never share one.
#include "content/ContentServices.h"
#include "core/ISystem.h"
#include "ecs/Component.h"
#include <rapidjson/document.h>
#include <functional>
#include <string>
#include <vector>

class ObjectLoader;
class World;

class LevelObjectLoader : public ISystem {
public:
    LevelObjectLoader();
    std::string GetName() override { return "Level Object Loader"; }

    // Places every object of `path` into room slot `slot`, appending each one made
    // to `created`; a missing file places nothing.
    void Load(const std::string& path, int slot, std::vector<Entity>& created);

    int32_t groupCounter = 1000; // never reset
    // Records a grouped object with the level loader.
    std::function<void(int32_t group, Entity entity)> addGroupMember;
    ContentServices services;
    ObjectLoader* objects = nullptr; // null: the engine's
    World* world = nullptr;          // null: the engine's

private:
    Entity PlaceOne(const std::string& path, const std::string& prefab, const rapidjson::Value& value, int slot);
};
