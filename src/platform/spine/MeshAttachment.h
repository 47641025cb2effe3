#pragma once
// A textured triangle mesh, either on the slot's bone or weighted across bones.

#include <cstdint>
#include <vector>

#include "platform/spine/Attachment.h"

namespace skel {

struct AtlasRegion;
class Slot;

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
