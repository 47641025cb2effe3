#pragma once
// The skeleton catalogue and the skeletal animations of both rooms (one manager
// serves both sets; an entity's set bits say which room it lives in).
//
//   LoadCatalogue   "SpineAnim.json": atlas + skeleton per "dataName";
//                   "SpineAnimMixData.json": cross-fade durations per skeleton
//   Add / Remove    a fresh skeleton and animation state per component
//   UpdateRoom      per frame: place, animate, apply overrides, rebuild the mesh
#include "ecs/ComponentManager.h"
#include "render/SpineAnimation.h"
#include <array>
#include <map>
#include <tuple>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace skel {
class Atlas;
class SkeletonData;
class SkeletonTriangles;
struct TriangleVertex;
} // namespace skel

class World;

struct SkeletonMix {
    std::string from;
    std::string to;
    float seconds = 0;
};

// One loaded skeleton file, shared by every component that names it (and by
// every record whose entry names the same files and scale).
struct SkeletonRecord {
    SkeletonRecord();
    ~SkeletonRecord();
    SkeletonRecord(SkeletonRecord&&) noexcept;
    SkeletonRecord& operator=(SkeletonRecord&&) noexcept;

    std::shared_ptr<skel::Atlas> atlas;
    std::shared_ptr<skel::SkeletonData> data;
    std::vector<SkeletonMix> mixes;
    std::string atlasPath;
    std::string jsonPath;
    float scale = 1;
};

// Dense storage of its own type; each component owns a skeleton and its state.
class SpineAnimManager : public ComponentManager<SpineAnimation, true> {
public:
    static constexpr const char* CataloguePath = "Assets/Json/SpineAnim.json";
    static constexpr const char* MixPath = "Assets/Json/SpineAnimMixData.json";

    explicit SpineAnimManager(World* world);
    ~SpineAnimManager() override;

    // False when a listed skeleton or atlas cannot be read; `error` holds the
    // reader's text. A missing or malformed list is reported and skipped. Each
    // distinct (atlas, skeleton, scale) is read once however many entries name it;
    // what a skeleton file leaves out (damaged constraints) is one line each.
    bool LoadCatalogue(const std::string& listPath, const std::string& mixPath, std::string& error);
    bool LoadSkeleton(const std::string& name, const std::string& atlasPath, const std::string& jsonPath,
                      float scale, std::string& error);
    void LoadMixes(const std::string& mixPath);
    const SkeletonRecord* FindSkeleton(const std::string& name) const;
    // True for a skeleton's mesh: posed in world units, so its sprite draws it
    // without the entity's transform (which would place and scale it twice).
    bool IsSkeletonMesh(const Mesh* mesh) const;

    // Gives a prototype naming a loaded skeleton its mesh and its cross-fade
    // table; false (reported) for an unknown name.
    bool Prepare(SpineAnimation& prototype);

    Component* Add(Entity entity, const Component& prototype) override;

    // Poses every component whose entity lives in `set` (or in both rooms).
    void UpdateRoom(uint32_t set, float dt);
    // One component: skeleton at (x, y - 64), animation, overrides, mesh.
    void Pose(SpineAnimation& animation, float entityX, float entityY, float dt);
    void RebuildMesh(SpineAnimation& animation);

    std::unordered_map<std::string, SkeletonRecord> skeletons;

private:
    struct LoadedFiles {
        std::shared_ptr<skel::Atlas> atlas;
        std::shared_ptr<skel::SkeletonData> data;
    };

    World* m_world;
    std::map<std::tuple<std::string, std::string, float>, LoadedFiles> m_loaded; // by atlas, skeleton, scale
    std::vector<const Mesh*> m_meshes; // one per skeleton name handed out
    std::unique_ptr<skel::SkeletonTriangles> m_triangles;
    std::unique_ptr<std::array<skel::TriangleVertex, SpineAnimation::MaxVertices>> m_scratch;
};
