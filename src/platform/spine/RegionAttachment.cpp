/*
 * Turns an atlas region and the attachment's placement into four corner positions in bone space
 * and four matching UV pairs, then maps the positions through a bone on request. The corner work
 * is done ahead, for the setup frame and for each sequence frame, so drawing only transforms eight
 * floats. Positions and UVs pick their block through frameFor, which keeps the two in step.
 */
#include "platform/spine/RegionAttachment.h"

#include <cmath>

#include "platform/spine/Atlas.h"
#include "platform/spine/Bone.h"
#include "platform/spine/Slot.h"
#include "platform/StableMath.h"

namespace skel {

void RegionAttachment::corners(const AtlasRegion& r, float* outOffsets, float* outUVs) const {
    // An original size of zero becomes 1, so the divisions below stay finite.
    const float ow = r.originalWidth > 0 ? float(r.originalWidth) : 1;
    const float oh = r.originalHeight > 0 ? float(r.originalHeight) : 1;
    const float rsx = width / ow * scaleX, rsy = height / oh * scaleY;
    // With width 100, originalWidth 50, offsetX 5, region width 40 and scaleX 1, rsx is 2, x1 is
    // -50 + 10 = -40 and x2 is -40 + 80 = 40.
    const float x1 = -width / 2 * scaleX + float(r.offsetX) * rsx;
    const float y1 = -height / 2 * scaleY + float(r.offsetY) * rsy;
    const float x2 = x1 + float(r.width) * rsx;
    const float y2 = y1 + float(r.height) * rsy;
    const float rad = rotation * 3.14159265358979323846f / 180.0f;
    const float co = stable::Cos(rad), s = stable::Sin(rad);
    const float quad[8] = {x1, y1, x1, y2, x2, y2, x2, y1};
    for (int i = 0; i < 8; i += 2) {
        outOffsets[i] = x + quad[i] * co - quad[i + 1] * s;
        outOffsets[i + 1] = y + quad[i] * s + quad[i + 1] * co;
    }
    // Page-rectangle corners bottom-left, top-left, top-right, bottom-right; a region
    // turned on the page starts its corner walk further round.
    const float page[8] = {r.u, r.v2, r.u, r.v, r.u2, r.v, r.u2, r.v2};
    // At 90 degrees the shift is 3, so the bottom-left corner takes the fourth page pair, (u2,
    // v2).
    const int shift = r.degrees == 90 ? 3 : r.degrees == 180 ? 2 : r.degrees == 270 ? 1 : 0;
    for (int i = 0; i < 4; ++i) {
        outUVs[i * 2] = page[((i + shift) % 4) * 2];
        outUVs[i * 2 + 1] = page[((i + shift) % 4) * 2 + 1];
    }
}

void RegionAttachment::setRegion(const AtlasRegion& r) {
    region = &r;
    corners(r, offsets, uvs);
}

void RegionAttachment::setSequenceRegions() {
    if (!sequence) return;
    const size_t n = sequence->regions.size();
    frameOffsets.assign(n * 8, 0.0f);
    frameUVs.assign(n * 8, 0.0f);
    for (size_t i = 0; i < n; ++i) corners(*sequence->regions[i], &frameOffsets[i * 8], &frameUVs[i * 8]);
    // Index -1 selects the setup frame, which fills offsets and uvs for callers without a slot.
    if (n > 0) setRegion(*sequence->regions[size_t(sequence->frame(-1))]);
}

int RegionAttachment::frameFor(const Slot& slot) const {
    if (!sequence || frameOffsets.empty()) return -1;
    return sequence->frame(slot.sequenceIndex);
}

void RegionAttachment::computeWorldVertices(const Bone& bone, float* out, int offset, int stride) const {
    for (int i = 0; i < 8; i += 2, offset += stride)
        bone.localToWorld(offsets[i], offsets[i + 1], out[offset], out[offset + 1]);
}

void RegionAttachment::computeWorldVertices(const Slot& slot, float* out, int offset, int stride) const {
    const int f = frameFor(slot);
    const float* o = f < 0 ? offsets : &frameOffsets[size_t(f) * 8];
    for (int i = 0; i < 8; i += 2, offset += stride) slot.bone.localToWorld(o[i], o[i + 1], out[offset], out[offset + 1]);
}

const float* RegionAttachment::uvsFor(const Slot& slot) const {
    const int f = frameFor(slot);
    return f < 0 ? uvs : &frameUVs[size_t(f) * 8];
}

} // namespace skel
