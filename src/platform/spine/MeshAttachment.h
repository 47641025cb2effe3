#pragma once
// A textured triangle mesh, either on the slot's bone or weighted across
// bones, optionally a flip-book (sequence) of regions sharing its UV layout.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/spine/Sequence.h"
#include "platform/spine/VertexAttachment.h"

namespace skel {

struct AtlasRegion;
class Slot;

class MeshAttachment : public VertexAttachment {
public:
    explicit MeshAttachment(std::string n) : VertexAttachment(AttachmentType::Mesh, std::move(n)) {}

    // Maps regionUVs onto the atlas page into uvs.
    void setRegion(const AtlasRegion& region);
    // The same for every frame of the sequence (its regions must be set).
    void setSequenceRegions();
    // UVs of the frame the slot shows.
    const float* uvsFor(const Slot& slot) const;

    std::vector<float> regionUVs; // relative to the original image
    std::vector<float> uvs;       // on the atlas page
    std::vector<uint16_t> triangles;
    int hullLength = 0;
    Color color;
    float width = 0, height = 0;
    const AtlasRegion* region = nullptr;
    std::unique_ptr<Sequence> sequence;
    std::vector<float> frameUVs; // uvs.size() floats per sequence frame

private:
    void mapUVs(const AtlasRegion& r, float* out) const;
};

} // namespace skel
