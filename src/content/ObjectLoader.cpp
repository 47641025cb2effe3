/*
 * Parses the prefab file into prototypes filed by component type and prefab name, then stamps
 * entities out of them. LoadPrefabs has to run before Instantiate, which finds nothing in an empty
 * catalogue and returns NoEntity. Changes made while instantiating go to the component
 * AddComponent returns, so the prototypes stay as loaded.
 */
#include "content/ObjectLoader.h"
#include "core/Engine.h"
#include "ecs/World.h"
#include "gameplay/Wave.h"
#include "render/Light.h"
#include "render/Sprite.h"

ObjectLoader::ObjectLoader() : services(EngineContentServices()) {}

// The catalogue keeps ownership of the result. Null means a part out of range or a prefab without
// that component.
const Component* ObjectLoader::Prototype(int part, const std::string& prefab) const {
    if (part < 0 || part >= PrefabPartCount)
        return nullptr;
    auto it = prototypes[part].find(prefab);
    return it == prototypes[part].end() ? nullptr : it->second.get();
}

void ObjectLoader::LoadPrefabs() {
    if (!ReadJsonFile(path, document))
        return;
    for (auto prefab = document.MemberBegin(); prefab != document.MemberEnd(); ++prefab) {
        std::string prefabName(prefab->name.GetString(), prefab->name.GetStringLength());
        if (!prefab->value.IsObject()) {
            ReportContent(path, "prefab \"" + prefabName + "\" is not an object, left out");
            continue;
        }
        for (auto def = prefab->value.MemberBegin(); def != prefab->value.MemberEnd(); ++def) {
            int part = FindPrefabPart(def->name.GetString());
            if (part < 0)
                continue; // other keys are not components
            std::string item = "prefab \"" + prefabName + "\" " + def->name.GetString();
            // Static, so the pointer taken below stays valid; reading an empty object leaves each
            // field at its default.
            static const rapidjson::Value kEmpty(rapidjson::kObjectType);
            const rapidjson::Value* body = &def->value;
            if (!body->IsObject()) {
                ReportContent(path, item + " is not an object, using the defaults");
                body = &kEmpty;
            }
            JsonFieldReader reader(*body, path, item);
            // A prefab named twice keeps the union; the later definition of a type wins.
            if (std::unique_ptr<Component> prototype = BuildComponent(part, reader, services))
                prototypes[part][prefabName] = std::move(prototype);
        }
    }
}

Entity ObjectLoader::Instantiate(const std::string& prefab, bool active, int slot) {
    // Has looks for a transform prototype, so a prefab without one is refused before an entity
    // exists.
    if (!Has(prefab))
        return NoEntity;
    World& w = world ? *world : *GetEngine().world;
    Entity entity = w.CreateEntity(prefab, slot);
    Sprite* sprite = nullptr;
    // The wave step uses the sprite pointer stored by an earlier pass, so PartSprite must come
    // before PartWave in the part order.
    for (int part = 0; part < PrefabPartCount; ++part) {
        const Component* prototype = Prototype(part, prefab);
        if (!prototype)
            continue;
        Component* added = w.AddComponent(entity, *prototype);
        if (!added)
            continue; // refused by its manager; the rest still go in
        if (part == PartSprite) {
            sprite = static_cast<Sprite*>(added);
            sprite->active = active;
        } else if (part == PartLight) {
            added->active = active;
        } else if (part == PartWave && sprite) {
            // The sprite draws the water surface instead of its own mesh.
            sprite->mesh = static_cast<Wave*>(added)->mesh;
        }
    }
    return entity;
}
