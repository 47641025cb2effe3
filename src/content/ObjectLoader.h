#pragma once
// The prefab catalogue and the object factory. Every prefab of objectList.json
// becomes one prototype per component type it defines; Instantiate copies the
// prototypes of a prefab into a room's managers as a new entity.
#include "content/ComponentBuilders.h"
#include "content/ContentServices.h"
#include "core/ISystem.h"
#include <rapidjson/document.h>
#include <memory>
#include <string>
#include <unordered_map>

class World;

class ObjectLoader : public ISystem {
public:
    ObjectLoader();
    std::string GetName() override { return name; }

    // Reads the prefab file; a missing file leaves the catalogue empty.
    void LoadPrefabs();
    // A new entity in `slot` (0, 1, or 2 for both rooms) made from prefab `prefab`,
    // or 0 when there is no such prefab with a transform. `active` is the initial
    // state of its sprite and light.
    Entity Instantiate(const std::string& prefab, bool active, int slot);

    bool Has(const std::string& prefab) const { return prototypes[PartTransform].count(prefab) != 0; }
    const Component* Prototype(int part, const std::string& prefab) const;

    std::string name;
    std::string path = "./Assets/Json/objectList.json";
    rapidjson::Document document;
    std::unordered_map<std::string, std::unique_ptr<Component>> prototypes[PrefabPartCount];
    ContentServices services;
    World* world = nullptr; // null: the engine's world
};
