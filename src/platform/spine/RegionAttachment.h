#pragma once
// A textured quad fixed to a bone, optionally a flip-book (sequence).

#include <memory>
#include <vector>

#include "platform/spine/Attachment.h"
#include "platform/spine/Sequence.h"

namespace skel {

struct AtlasRegion;
class Bone;
class Slot;

class RegionAttachment : public Attachment {
public:
    explicit RegionAttachment(std::string n) : Attachment(AttachmentType::Region, std::move(n)) {}

    // Fixes corner offsets and UVs from the atlas region; call after x..height are set.
    void setRegion(const AtlasRegion& region);
    // The same for every frame of the sequence (its regions must be set).
    void setSequenceRegions();
    // 4 corners (bottom-left, top-left, top-right, bottom-right) in skeleton
    // world space, of the setup frame.
    void computeWorldVertices(const Bone& bone, float* out, int offset, int stride) const;
    // The same for the frame the slot shows.
    void computeWorldVertices(const Slot& slot, float* out, int offset, int stride) const;
    const float* uvsFor(const Slot& slot) const;

    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 32, height = 32;
    Color color;
    float offsets[8] = {}; // corners in bone space
    float uvs[8] = {};     // per corner
    const AtlasRegion* region = nullptr;
    std::unique_ptr<Sequence> sequence;
    std::vector<float> frameOffsets, frameUVs; // 8 floats per sequence frame

private:
    void corners(const AtlasRegion& r, float* outOffsets, float* outUVs) const;
    int frameFor(const Slot& slot) const; // -1 without a sequence
};

} // namespace skel
