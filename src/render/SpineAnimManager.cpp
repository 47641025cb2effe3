/*
 * Turns skeleton files into named records, and records into posed triangle meshes. Loading comes
 * first: each atlas and skeleton pair is read into m_loaded and shared by the records in
 * `skeletons`, then the mix file attaches cross-fades to records that already exist. Add copies a
 * prototype, has Prepare give it a mesh and a mix table, and builds its own skeleton and state.
 * UpdateRoom then runs the active components through Pose, which ends in RebuildMesh; they go one
 * at a time, because the triangle builder and its scratch buffer are shared.
 */
#include "render/SpineAnimManager.h"
#include "core/JsonFile.h"
#include "core/Engine.h"
#include "ecs/TransformManager.h"
#include "ecs/World.h"
#include "physics/Collider.h"
#include "render/Graphics.h"
#include "platform/spine/AnimationState.h"
#include "platform/spine/AnimationStateData.h"
#include "platform/spine/Atlas.h"
#include "platform/spine/Skeleton.h"
#include "platform/spine/SkeletonData.h"
#include "platform/spine/SkeletonJson.h"
#include "platform/spine/SkeletonTriangles.h"
#include <rapidjson/document.h>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

namespace {
// The graphics side of a skeleton's mesh; without a graphics system (tests on a
// bare world) the CPU copy is all there is.
Mesh* DynamicMeshNamed(const std::string& name) {
    Graphics* graphics = GetEngine().graphics;
    return graphics ? graphics->GetDynamicMesh(name) : nullptr;
}
void UploadMesh(Mesh* mesh, const VertexPCT* vertices, uint32_t count) { mesh->Update(vertices, count); }

constexpr size_t MaxNameLength = 511;

// Like every content file, but a missing list is worth a line here.
bool ReadJson(const std::string& path, rapidjson::Document& doc) {
    bool missing = false;
    if (ReadJsonFile(path, doc, &missing))
        return true;
    if (missing)
        std::printf("%s: cannot open\n", path.c_str());
    return false;
}

// A string member cut to the name length the catalogue keeps; empty (reported) when absent.
std::string StringMember(const rapidjson::Value& object, const char* key, const std::string& file) {
    auto it = object.FindMember(key);
    if (it == object.MemberEnd() || !it->value.IsString()) {
        std::printf("%s: \"%s\" missing or not a string\n", file.c_str(), key);
        return {};
    }
    std::string value(it->value.GetString(), it->value.GetStringLength());
    if (value.size() > MaxNameLength)
        value.resize(MaxNameLength);
    return value;
}

// The limit test is negated so that a NaN, which fails every ordered comparison, takes the
// fallback along with numbers that are too large.
float NumberMember(const rapidjson::Value& object, const char* key, float fallback, const std::string& file) {
    auto it = object.FindMember(key);
    // A number past a float (1e39) would become infinity.
    if (it == object.MemberEnd() || !it->value.IsNumber() || !(std::fabs(it->value.GetDouble()) <= FLT_MAX)) {
        std::printf("%s: \"%s\" missing or not a usable number, using %g\n", file.c_str(), key, fallback);
        return fallback;
    }
    return static_cast<float>(it->value.GetDouble());
}

// Animation names are first checked here, against the skeleton data; a pair setMix refuses costs
// one printed line and the others still go in.
void ApplyMixes(skel::AnimationStateData& data, const SkeletonRecord& record, const std::string& name) {
    for (const SkeletonMix& mix : record.mixes)
        if (!data.setMix(mix.from, mix.to, mix.seconds))
            std::printf("SpineAnimMixData.json: %s has no animation \"%s\" or \"%s\"\n", name.c_str(),
                        mix.from.c_str(), mix.to.c_str());
}
} // namespace

SkeletonRecord::SkeletonRecord() = default;
SkeletonRecord::~SkeletonRecord() = default;
SkeletonRecord::SkeletonRecord(SkeletonRecord&&) noexcept = default;
SkeletonRecord& SkeletonRecord::operator=(SkeletonRecord&&) noexcept = default;

// The single scratch buffer serves every rebuild. It sits behind a pointer because the header only
// forward-declares its vertex type.
SpineAnimManager::SpineAnimManager(World* world)
    : m_world(world), m_triangles(std::make_unique<skel::SkeletonTriangles>()),
      m_scratch(std::make_unique<std::array<skel::TriangleVertex, SpineAnimation::MaxVertices>>()) {}

// `components` is inherited, so it would otherwise be destroyed after this class's own members,
// among them the maps that hold the skeleton data.
SpineAnimManager::~SpineAnimManager() {
    // Components reference the skeleton data; they go first.
    components.clear();
}

bool SpineAnimManager::LoadSkeleton(const std::string& name, const std::string& atlasPath,
                                    const std::string& jsonPath, float scale, std::string& error) {
    // The lookup inserts an empty entry, and a failed read leaves it empty, so a later call with
    // the same key tries the files again. Scale is part of the key because the reader applies it:
    // one pair at 0.5 and at 1 is read twice.
    LoadedFiles& files = m_loaded[{atlasPath, jsonPath, scale}];
    if (!files.data) {
        std::unique_ptr<skel::Atlas> atlas = skel::Atlas::Load(atlasPath, error);
        if (!atlas)
            return false;
        skel::SkeletonJson reader(atlas.get());
        reader.scale = scale;
        std::unique_ptr<skel::SkeletonData> data = reader.readSkeletonDataFile(jsonPath);
        for (const std::string& line : reader.warnings())
            std::printf("%s\n", line.c_str());
        if (!data) {
            error = reader.error();
            return false;
        }
        // Filled only after both reads succeeded, so a non-null `data` means the atlas is there
        // too.
        files.atlas = std::move(atlas);
        files.data = std::move(data);
    }
    // A name loaded again gets a new record without the mixes of the old one. Components already
    // built keep their data, since m_loaded holds its own share of it.
    SkeletonRecord record;
    record.atlas = files.atlas;
    record.data = files.data;
    record.atlasPath = atlasPath;
    record.jsonPath = jsonPath;
    record.scale = scale;
    skeletons[name] = std::move(record);
    return true;
}

// Skeletons go first because LoadMixes looks their names up. The first one that fails ends the
// load with false, leaving the earlier ones in place and the mixes unread; an unusable list still
// goes on to the mixes and returns true.
bool SpineAnimManager::LoadCatalogue(const std::string& listPath, const std::string& mixPath,
                                     std::string& error) {
    rapidjson::Document doc;
    if (ReadJson(listPath, doc)) {
        auto list = doc.FindMember("spine");
        if (list == doc.MemberEnd() || !list->value.IsArray()) {
            std::printf("%s: \"spine\" missing or not an array\n", listPath.c_str());
        } else {
            for (const rapidjson::Value& entry : list->value.GetArray()) {
                if (!entry.IsObject()) {
                    std::printf("%s: \"spine\" entry is not an object\n", listPath.c_str());
                    continue;
                }
                std::string name = StringMember(entry, "dataName", listPath);
                std::string atlas = StringMember(entry, "atlasFile", listPath);
                std::string json = StringMember(entry, "jsonFile", listPath);
                float scale = NumberMember(entry, "scale", 1.0f, listPath);
                if (name.empty() || atlas.empty() || json.empty())
                    continue;
                if (!LoadSkeleton(name, atlas, json, scale, error))
                    return false;
            }
        }
    }
    LoadMixes(mixPath);
    return true;
}

// Appends, so a second call adds to what the first one left. Mixes reach a component only when
// Prepare builds a new table, so this has to run before that.
void SpineAnimManager::LoadMixes(const std::string& mixPath) {
    rapidjson::Document doc;
    if (!ReadJson(mixPath, doc))
        return;
    for (auto& member : doc.GetObject()) {
        std::string name(member.name.GetString(), member.name.GetStringLength());
        auto record = skeletons.find(name);
        if (record == skeletons.end()) {
            std::printf("%s: \"%s\" is not a loaded skeleton; its mixes are left out\n", mixPath.c_str(),
                        name.c_str());
            continue;
        }
        if (!member.value.IsArray()) {
            std::printf("%s: \"%s\" is not an array\n", mixPath.c_str(), name.c_str());
            continue;
        }
        for (const rapidjson::Value& mix : member.value.GetArray()) {
            if (!mix.IsObject())
                continue;
            // A pair without a usable duration is kept with 0 seconds; one without both names is
            // dropped.
            SkeletonMix entry{StringMember(mix, "leftAnim", mixPath), StringMember(mix, "rightAnim", mixPath),
                              NumberMember(mix, "mixDuration", 0.0f, mixPath)};
            if (!entry.from.empty() && !entry.to.empty())
                record->second.mixes.push_back(std::move(entry));
        }
    }
}

const SkeletonRecord* SpineAnimManager::FindSkeleton(const std::string& name) const {
    auto it = skeletons.find(name);
    return it == skeletons.end() ? nullptr : &it->second;
}

bool SpineAnimManager::IsSkeletonMesh(const Mesh* mesh) const {
    return mesh && std::find(m_meshes.begin(), m_meshes.end(), mesh) != m_meshes.end();
}

// Repeating the call on a prepared prototype keeps its mesh and table and only writes defaultMix
// again, which is what happens to the copies Add makes.
bool SpineAnimManager::Prepare(SpineAnimation& prototype) {
    const SkeletonRecord* record = FindSkeleton(prototype.skeletonName);
    if (!record) {
        std::printf("SpineAnimation: no skeleton named \"%s\"\n", prototype.skeletonName.c_str());
        return false;
    }
    if (!prototype.mesh)
        prototype.mesh = DynamicMeshNamed(prototype.skeletonName);
    if (prototype.mesh && !IsSkeletonMesh(prototype.mesh))
        m_meshes.push_back(prototype.mesh);
    if (!prototype.stateData) {
        prototype.stateData = std::make_shared<skel::AnimationStateData>(*record->data);
        if (prototype.usesMixes)
            ApplyMixes(*prototype.stateData, *record, prototype.skeletonName);
    }
    // The table is shared by the components copied from one prototype, so the last defaultMix
    // written holds for all of them.
    prototype.stateData->defaultMix = prototype.defaultMix;
    return true;
}

// Null means a duplicate or an unknown skeleton name, and nothing is stored. The cast is
// unchecked: the prototype must be a SpineAnimation.
Component* SpineAnimManager::Add(Entity entity, const Component& prototype) {
    if (Has(entity)) {
        ReportDuplicateComponent();
        return nullptr;
    }
    SpineAnimation made(static_cast<const SpineAnimation&>(prototype));
    // A prepared prototype shares its table; one made for another skeleton's data
    // (or never prepared) gets a table of its own.
    const SkeletonRecord* record = FindSkeleton(made.skeletonName);
    // Compared by address, so records naming the same files and scale accept each other's tables.
    // Without the reset, the skeleton below would be built from the data the table belongs to, not
    // from the one skeletonName asks for.
    if (made.stateData && (!record || &made.stateData->skeletonData != record->data.get()))
        made.stateData.reset();
    if (!Prepare(made))
        return nullptr;
    made.entity = entity;
    made.skeleton = std::make_unique<skel::Skeleton>(made.stateData->skeletonData);
    made.state = std::make_unique<skel::AnimationState>(*made.stateData);

    Transform* transform = m_world ? static_cast<Transform*>(m_world->FindComponent(entity, CTransform)) : nullptr;
    // Scale is taken once, here; Pose moves the skeleton but leaves its scale alone.
    if (transform) {
        made.skeleton->scaleX = transform->scale.x;
        made.skeleton->scaleY = transform->scale.y;
    }
    Collider* collider = m_world ? static_cast<Collider*>(m_world->FindComponent(entity, CCollider)) : nullptr;
    made.skeleton->x = 0;
    made.skeleton->y = collider ? -collider->HalfHeight : 0;
    // Posed once before it stands at its entity: a physics constraint must not
    // take this as where its bone was, or the first real frame would fling it.
    made.skeleton->updateWorldTransform(skel::Physics::None);

    // Storing moves the component, but its skeleton, state and table stay where they are on the
    // heap, so references between them remain valid.
    return Store(entity, std::move(made));
}

void SpineAnimManager::UpdateRoom(uint32_t set, float dt) {
    for (SpineAnimation& animation : components) {
        uint32_t own = EntitySet(animation.entity);
        if ((own != set && own != BothRoomsSet) || !animation.active)
            continue;
        // A both-rooms entity (the player) stands where this room's transform has it.
        BaseComponentManager* transforms = m_world && set <= 1 ? m_world->managers[set][CTransform] : nullptr;
        // Without a transform in this room, or with `set` above 1, the position falls back to the
        // origin and the skeleton stands at (0, -64).
        Transform* transform = transforms ? static_cast<Transform*>(transforms->Find(animation.entity)) : nullptr;
        Vec2 at = transform ? transform->position : Vec2{};
        Pose(animation, at.x, at.y, dt);
    }
}

void SpineAnimManager::Pose(SpineAnimation& animation, float entityX, float entityY, float dt) {
    // A copied component has neither until it goes through Add, so it is skipped.
    if (!animation.skeleton || !animation.state)
        return;
    skel::Skeleton& skeleton = *animation.skeleton;
    // The feet sit 64 units below the entity's centre.
    skeleton.x = entityX;
    skeleton.y = entityY - 64.0f;
    // Only the animation's clock is scaled: with dt 0.02 and timeScale 0.5 the skeleton gets 0.02
    // seconds and the animation 0.01. A timeScale of 0 holds the animation still.
    skeleton.update(dt);
    animation.state->update(dt * animation.timeScale);
    animation.state->apply(skeleton);

    // Overrides must come after apply, which would overwrite them wherever the animation keys the
    // same bone, and before updateWorldTransform, which carries them into the world pose and on to
    // child bones.
    for (int i = 0; i < animation.overrideCount; ++i) {
        BoneOverride& o = animation.overrides[i];
        o.bone->rotation = o.rotation;
        o.bone->x = o.x;
        o.bone->y = o.y;
        animation.recompute[i] = o.bone;
    }
    animation.recomputeCount = animation.overrideCount;
    animation.overrideCount = 0;

    skeleton.updateWorldTransform();
    animation.recomputeCount = 0;
    RebuildMesh(animation);
}

void SpineAnimManager::RebuildMesh(SpineAnimation& animation) {
    auto& scratch = *m_scratch;
    // The scratch buffer and `vertices` have the same capacity, so a count limited to the one also
    // fits the other in the copy below.
    size_t count = m_triangles->build(*animation.skeleton, scratch.data(), scratch.size());
    if (m_triangles->overflowed() && !animation.reportedOverflow) {
        std::printf("SpineAnimation: %s needs more than %u vertices, drawing what fits\n",
                    animation.skeletonName.c_str(), SpineAnimation::MaxVertices);
        animation.reportedOverflow = true;
    }
    for (size_t i = 0; i < count; ++i) {
        const skel::TriangleVertex& t = scratch[i];
        animation.vertices[i] = {{t.x, t.y, 1.0f}, {t.r, t.g, t.b, t.a}, {t.u, t.v}};
    }
    animation.vertexCount = static_cast<uint32_t>(count);
    if (animation.mesh)
        UploadMesh(animation.mesh, animation.vertices.data(), animation.vertexCount);
}
