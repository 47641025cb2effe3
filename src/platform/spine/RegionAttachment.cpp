#include "platform/spine/RegionAttachment.h"

#include <cmath>

#include "platform/spine/Atlas.h"
#include "platform/spine/Bone.h"

namespace skel {

void RegionAttachment::setRegion(const AtlasRegion& r) {
    region = &r;
    const float ow = r.originalWidth > 0 ? float(r.originalWidth) : 1;
    const float oh = r.originalHeight > 0 ? float(r.originalHeight) : 1;
    const float rsx = width / ow * scaleX, rsy = height / oh * scaleY;
    const float x1 = -width / 2 * scaleX + r.offsetX * rsx;
    const float y1 = -height / 2 * scaleY + r.offsetY * rsy;
    const float x2 = x1 + r.width * rsx;
    const float y2 = y1 + r.height * rsy;
    const float rad = rotation * 3.14159265358979323846f / 180.0f;
    const float co = std::cos(rad), s = std::sin(rad);
    const float corners[8] = {x1, y1, x1, y2, x2, y2, x2, y1};
    for (int i = 0; i < 8; i += 2) {
        offsets[i] = x + corners[i] * co - corners[i + 1] * s;
        offsets[i + 1] = y + corners[i] * s + corners[i + 1] * co;
    }
    // Page-rectangle corners bottom-left, top-left, top-right, bottom-right; a region
    // turned on the page starts its corner walk further round.
    const float page[8] = {r.u, r.v2, r.u, r.v, r.u2, r.v, r.u2, r.v2};
    const int shift = r.degrees == 90 ? 3 : r.degrees == 180 ? 2 : r.degrees == 270 ? 1 : 0;
    for (int i = 0; i < 4; ++i) {
        uvs[i * 2] = page[((i + shift) % 4) * 2];
        uvs[i * 2 + 1] = page[((i + shift) % 4) * 2 + 1];
    }
}

void RegionAttachment::computeWorldVertices(const Bone& bone, float* out, int offset, int stride) const {
    for (int i = 0; i < 8; i += 2, offset += stride)
        bone.localToWorld(offsets[i], offsets[i + 1], out[offset], out[offset + 1]);
}

} // namespace skel
