#pragma once
// The drawable component and its layered manager.
#include "core/Math.h"
#include "ecs/ComponentManager.h"
#include "ecs/LayeredStorage.h"
#include "render/ShaderType.h"
#include <optional>
#include <string>

struct Texture;
struct Mesh;
class World;

// Replaces the frame rectangle of texture layer 0 (layer 1 for a pair).
struct UVData {
    float uSize = 1;
    float vSize = 1;
    float uOffset = 0;
    float vOffset = 0;
};

enum SpriteFlip : int32_t {
    FlipNone = 0,
    FlipTexture = 1,   // mirror u
    FlipRasterizer = 2, // mesh mirrored by its transform: draw back faces
};

struct Sprite : Component {
    Sprite() { type = CSprite; }

    int32_t frame = 0;          // cell of the texture's frame grid
    float scaleFactor = 1.0f;
    Texture* texture = nullptr; // catalogue entry, not owned; none draws untextured
    Mesh* mesh = nullptr;       // not owned; none means the unit quad
    int32_t shader = ShaderTexture;
    Vec4 colour{1, 1, 1, 1};    // may exceed 1: the scene target is floating point
    int32_t flip = FlipNone;
    std::optional<UVData> uvData; // copied with the sprite
    float parameter = 0;        // parameter 0 of the program (e.g. screen width)
};

// The prototype read from content: a sprite plus the name of its dynamic mesh.
struct SpriteMesh : Sprite {
    std::string meshName; // empty: the unit quad
};

// Sprites of one room in draw order (layer 0 first). The layer is the entity's,
// written when its Transform was added, so entry i here and entry i of the room's
// transform store name the same entity when content keeps both in step.
class SpriteManager : public BaseComponentManager {
public:
    explicit SpriteManager(World* world) : storage(256), m_world(world) {}

    Component* Add(Entity entity, const Component& prototype) override;
    void Remove(Entity entity) override;
    Sprite* Get(Entity entity) override; // reports a miss
    Sprite* Find(Entity entity) override { return storage.Find(entity); }
    void Compact() override { storage.Compact(); }

    std::vector<Sprite>& Sprites() { return storage.items; }

    LayeredStorage<Sprite> storage;

private:
    int LayerOfEntity(Entity entity) const;
    World* m_world;
};
