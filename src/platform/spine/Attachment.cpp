/*
 * Turns region and mesh attachments into world-space vertices and texture coordinates. The work
 * has two stages: setRegion binds an atlas region and computes what depends on it, then
 * computeWorldVertices runs against posed bones and writes positions. A region attachment needs
 * setRegion first, because its stored corner offsets are what the second stage transforms. Both
 * kinds keep a pointer to the atlas region, not a copy. Output goes into a float array the caller
 * has sized, with offset and stride counted in floats.
 */
#include "platform/spine/Attachment.h"

#include <algorithm>
#include <cmath>

#include "platform/spine/Atlas.h"
#include "platform/spine/Bone.h"
#include "platform/spine/Skeleton.h"
#include "platform/spine/Slot.h"

namespace skel {

void RegionAttachment::setRegion(const AtlasRegion& r) {
    region = &r;
    const float ow = r.originalWidth > 0 ? float(r.originalWidth) : 1;
    const float oh = r.originalHeight > 0 ? float(r.originalHeight) : 1;
    // Bone units per pixel of the unstripped image, so stripped whitespace still takes up room.
    // With width 100, originalWidth 50 and scaleX 1 a pixel is 2 units; offsetX 5 and packed width
    // 40 then give x from -40 to 40.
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
    // regionUVs span the unstripped image, so each case steps back from the packed corner to where
    // the full image would start, then scales by the original size. Unrotated with W 100, r.u 0.2,
    // ox 5, ow 50 and ru 0.5, u is 0.2 - 0.05 + 0.25 = 0.4.
    for (size_t i = 0; i + 1 < regionUVs.size(); i += 2) {
        const float ru = regionUVs[i], rv = regionUVs[i + 1];
        float u0, v0;
        switch (r.degrees) {
        case 90:
            // On its side, the image's height runs along page u and its width runs backwards along
            // page v.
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
    // Each vertex has a count and that many indices in bones, and x, y, weight per influence in
    // vertices. Passing two vertices with 2 and 1 influences moves bi by 5 and wi by 9.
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
            // Nothing divides by the weight sum, so a vertex's weights must add up to 1 to keep
            // its place.
            wx += (vx * b.a + vy * b.b + b.worldX) * w;
            wy += (vx * b.c + vy * b.d + b.worldY) * w;
        }
        out[offset] = wx;
        out[offset + 1] = wy;
    }
}

} // namespace skel

