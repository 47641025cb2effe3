/*
 * Turns a level object file into live entities. Load walks the file's members in order and passes
 * each prefab to PlaceOne, which has the ObjectLoader build the entity and then overwrites its
 * position, in the transform and in the collider. Members of a group also get a common number in
 * their entity records and are announced through addGroupMember. The prefab catalogue has to be
 * filled before Load runs, since a prefab that is not found is only logged and passed over.
 */
#include "content/LevelObjectLoader.h"
#include "core/JsonFile.h"
#include "content/ObjectLoader.h"
#include "core/Engine.h"
#include "ecs/TransformManager.h"
#include "ecs/World.h"
#include "physics/Collider.h"
#include "render/Sprite.h"
#include <iostream>

LevelObjectLoader::LevelObjectLoader() : services(EngineContentServices()) {}

Entity LevelObjectLoader::PlaceOne(const std::string& path, const std::string& prefab, const rapidjson::Value& value,
                                   int slot) {
    ObjectLoader& factory = objects ? *objects : *GetEngine().objectLoader;
    World& w = world ? *world : *GetEngine().world;
    JsonFieldReader r(value, path, "object \"" + prefab + "\"");
    bool isActive = true;
    r.Bool("IsActive", isActive);
    Entity e = factory.Instantiate(prefab, isActive, slot);
    if (!e) {
        std::cerr << "Requested prefab with name \"" << prefab << "\"\n";
        return NoEntity;
    }
    // The placement always replaces the prefab's own position; the draw layer
    // chosen from the prefab's depth stays.
    Vec3 p;
    r.Vec3("Position", p);
    // Managers are looked up per room; for an object made in both rooms those of room 0 are used.
    int set = slot == World::SlotBoth ? 0 : slot;
    TransformManager* transforms = w.Transforms(set);
    if (Transform* t = transforms ? transforms->Find(e) : nullptr) {
        t->position = {p.x, p.y};
        t->depth = p.z;
        t->dirty = true;
        // The children are placed relative to this transform, so they are flagged with it; only
        // direct children are visited.
        for (Entity child : t->children)
            if (Transform* c = transforms->Find(child))
                c->dirty = true;
    }
    auto* colliders = w.Manager<ColliderManager>(set, CCollider);
    if (Collider* c = colliders ? colliders->Find(e) : nullptr) {
        // The collider holds its own centre and depth, so it is moved too, and before insertStatic
        // is given it.
        c->centre = {p.x, p.y};
        c->depth = p.z;
        if (c->isStatic && services.insertStatic)
            services.insertStatic(*c);
    }
    float emission = 1;
    if (r.Number("EmissionLevel", emission)) {
        auto* sprites = w.Manager<SpriteManager>(set, CSprite);
        if (Sprite* s = sprites ? sprites->Find(e) : nullptr) {
            // Scales red, green and blue but not the fourth component: level 0.5 turns a channel
            // of 0.8 into 0.4.
            s->colour.x *= emission;
            s->colour.y *= emission;
            s->colour.z *= emission;
        }
    }
    return e;
}

void LevelObjectLoader::Load(const std::string& path, int slot, std::vector<Entity>& created) {
    rapidjson::Document doc;
    if (!ReadJsonFile(path, doc))
        return;
    for (auto member = doc.MemberBegin(); member != doc.MemberEnd(); ++member) {
        std::string key(member->name.GetString(), member->name.GetStringLength());
        const rapidjson::Value& value = member->value;
        if (!value.IsObject()) {
            ReportContent(path, "object \"" + key + "\" is not an object, left out");
            continue;
        }
        // Only a JSON true makes a group. The flag is itself a member of the group, which is why
        // the loop below passes over values that are not objects.
        auto isGroup = value.FindMember("IsGroup");
        if (isGroup != value.MemberEnd() && isGroup->value.IsTrue()) {
            for (auto item = value.MemberBegin(); item != value.MemberEnd(); ++item) {
                if (!item->value.IsObject())
                    continue;
                std::string prefab(item->name.GetString(), item->name.GetStringLength());
                Entity e = PlaceOne(path, prefab, item->value, slot);
                if (!e)
                    continue;
                if (EntityRecord* record = (world ? *world : *GetEngine().world).GetRecord(e))
                    record->group = groupCounter;
                created.push_back(e);
                if (addGroupMember)
                    addGroupMember(groupCounter, e);
            }
            ++groupCounter; // consumed even when a member was missing
            continue;
        }
        // The key is the prefab name. rapidjson keeps repeated keys, so a name written twice
        // places two objects.
        if (Entity e = PlaceOne(path, key, value, slot))
            created.push_back(e);
    }
}
