#include "platform/spine/MeshAttachment.h"

#include <algorithm>

#include "platform/spine/Atlas.h"
#include "platform/spine/Bone.h"
#include "platform/spine/Skeleton.h"
#include "platform/spine/Slot.h"

namespace skel {

void MeshAttachment::setRegion(const AtlasRegion& r) {
    region = &r;
    uvs.resize(regionUVs.size());
    const float W = float(r.pageWidth), H = float(r.pageHeight);
    if (W <= 0 || H <= 0) { // no page size in the atlas: UVs stay 0 rather than NaN
        std::fill(uvs.begin(), uvs.end(), 0.0f);
        return;
    }
    const float ow = float(r.originalWidth), oh = float(r.originalHeight);
    const float pw = float(r.width), ph = float(r.height);
    const float ox = float(r.offsetX), oy = float(r.offsetY);
    for (size_t i = 0; i + 1 < regionUVs.size(); i += 2) {
        const float ru = regionUVs[i], rv = regionUVs[i + 1];
        float u0, v0;
        switch (r.degrees) {
        case 90:
            u0 = r.u - (oh - oy - ph) / W;
            v0 = r.v - (ow - ox - pw) / H;
            uvs[i] = u0 + rv * oh / W;
            uvs[i + 1] = v0 + (1 - ru) * ow / H;
            break;
        case 180:
            u0 = r.u - (ow - ox - pw) / W;
            v0 = r.v - oy / H;
            uvs[i] = u0 + (1 - ru) * ow / W;
            uvs[i + 1] = v0 + (1 - rv) * oh / H;
            break;
        case 270:
            u0 = r.u - oy / W;
            v0 = r.v - ox / H;
            uvs[i] = u0 + (1 - rv) * oh / W;
            uvs[i + 1] = v0 + ru * ow / H;
            break;
        default:
            u0 = r.u - ox / W;
            v0 = r.v - (oh - oy - ph) / H;
            uvs[i] = u0 + ru * ow / W;
            uvs[i + 1] = v0 + rv * oh / H;
            break;
        }
    }
}

void MeshAttachment::computeWorldVertices(const Slot& slot, int start, int count, float* out, int offset,
                                          int stride) const {
    const int end = start + count;
    if (!isWeighted()) {
        const Bone& bone = slot.bone;
        for (int v = start; v < end; v += 2, offset += stride)
            bone.localToWorld(vertices[size_t(v)], vertices[size_t(v) + 1], out[offset], out[offset + 1]);
        return;
    }
    // Skip the influences of the vertices before start.
    size_t bi = 0, wi = 0;
    for (int v = 0; v < start; v += 2) {
        const int n = bones[bi];
        bi += size_t(n) + 1;
        wi += size_t(n) * 3;
    }
    const auto& skeletonBones = slot.bone.skeleton.bones;
    for (int v = start; v < end; v += 2, offset += stride) {
        float wx = 0, wy = 0;
        const int n = bones[bi++];
        for (int k = 0; k < n; ++k, ++bi, wi += 3) {
            const Bone& b = *skeletonBones[size_t(bones[bi])];
            const float vx = vertices[wi], vy = vertices[wi + 1], w = vertices[wi + 2];
            wx += (vx * b.a + vy * b.b + b.worldX) * w;
            wy += (vx * b.c + vy * b.d + b.worldY) * w;
        }
        out[offset] = wx;
        out[offset + 1] = wy;
    }
}

} // namespace skel
