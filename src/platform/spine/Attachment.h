#pragma once
// Attachments: what a slot shows. Regions and meshes are drawn; bounding
// boxes, clipping, paths and points are read so files load, and skipped.

#include <cstdint>
#include <string>
#include <vector>

namespace skel {

struct AtlasRegion;
class Bone;
class Slot;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
};

enum class AttachmentType : unsigned char { Region, Mesh, BoundingBox, Clipping, Path, Point };

class Attachment {
public:
    Attachment(AttachmentType t, std::string n) : type(t), name(std::move(n)) {}
    virtual ~Attachment() = default;

    AttachmentType type;
    std::string name;
    std::string path; // atlas region name, defaults to the name
};

class RegionAttachment : public Attachment {
public:
    explicit RegionAttachment(std::string n) : Attachment(AttachmentType::Region, std::move(n)) {}

    // Fixes corner offsets and UVs from the atlas region; call after x..height are set.
    void setRegion(const AtlasRegion& region);
    // 4 corners (bottom-left, top-left, top-right, bottom-right) in skeleton world space.
    void computeWorldVertices(const Bone& bone, float* out, int offset, int stride) const;

    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 32, height = 32;
    Color color;
    float offsets[8] = {}; // corners in bone space
    float uvs[8] = {};     // per corner
    const AtlasRegion* region = nullptr;
};

class MeshAttachment : public Attachment {
public:
    explicit MeshAttachment(std::string n) : Attachment(AttachmentType::Mesh, std::move(n)) {}

    // Maps regionUVs onto the atlas page into uvs.
    void setRegion(const AtlasRegion& region);
    // World positions of vertices [start/2, (start+count)/2) of this mesh.
    void computeWorldVertices(const Slot& slot, int start, int count, float* out, int offset, int stride) const;
    bool isWeighted() const { return !bones.empty(); }

    std::vector<int> bones;      // weighted: per vertex count, then that many bone indices
    std::vector<float> vertices; // unweighted: x,y pairs; weighted: bindX, bindY, weight per influence
    int worldVerticesLength = 0; // floats: two per vertex
    std::vector<float> regionUVs; // relative to the original image
    std::vector<float> uvs;       // on the atlas page
    std::vector<uint16_t> triangles;
    int hullLength = 0;
    Color color;
    float width = 0, height = 0;
    const AtlasRegion* region = nullptr;
};

} // namespace skel
