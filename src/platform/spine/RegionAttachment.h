#pragma once
// A textured quad fixed to a bone.

#include "platform/spine/Attachment.h"

namespace skel {

struct AtlasRegion;
class Bone;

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

} // namespace skel
