/*
 * Turns mesh UVs given relative to the original image into UVs on the atlas page. mapUVs does the
 * arithmetic for one region; setRegion stores the result in uvs, and setSequenceRegions stores one
 * block per frame in frameUVs. uvsFor then picks a block by the slot's frame, so the regions must
 * be set first.
 */
#include "platform/spine/MeshAttachment.h"

#include <algorithm>

#include "platform/spine/Atlas.h"
#include "platform/spine/Slot.h"

namespace skel {

void MeshAttachment::mapUVs(const AtlasRegion& r, float* out) const {
    const float W = float(r.pageWidth), H = float(r.pageHeight);
    if (W <= 0 || H <= 0) { // no page size in the atlas: UVs stay 0 rather than NaN
        std::fill(out, out + regionUVs.size(), 0.0f);
        return;
    }
    const float ow = float(r.originalWidth), oh = float(r.originalHeight);
    const float pw = float(r.width), ph = float(r.height);
    const float ox = float(r.offsetX), oy = float(r.offsetY);
    for (size_t i = 0; i + 1 < regionUVs.size(); i += 2) {
        const float ru = regionUVs[i], rv = regionUVs[i + 1];
        float u0, v0;
        // u0 and v0 are where the untrimmed image's corner would lie on the page. Unrotated, with
        // r.u 0.5, ox 10, ow 100 and W 200, u0 is 0.45 and ru 0.1 lands on 0.5 again.
        switch (r.degrees) {
        case 90:
            u0 = r.u - (oh - oy - ph) / W;
            v0 = r.v - (ow - ox - pw) / H;
            out[i] = u0 + rv * oh / W;
            out[i + 1] = v0 + (1 - ru) * ow / H;
            break;
        case 180:
            u0 = r.u - (ow - ox - pw) / W;
            v0 = r.v - oy / H;
            out[i] = u0 + (1 - ru) * ow / W;
            out[i + 1] = v0 + (1 - rv) * oh / H;
            break;
        case 270:
            u0 = r.u - oy / W;
            v0 = r.v - ox / H;
            out[i] = u0 + (1 - rv) * oh / W;
            out[i + 1] = v0 + ru * ow / H;
            break;
        default:
            u0 = r.u - ox / W;
            v0 = r.v - (oh - oy - ph) / H;
            out[i] = u0 + ru * ow / W;
            out[i + 1] = v0 + rv * oh / H;
            break;
        }
    }
}

void MeshAttachment::setRegion(const AtlasRegion& r) {
    // Only the address is kept, so the region must outlive its use through this mesh.
    region = &r;
    uvs.resize(regionUVs.size());
    mapUVs(r, uvs.data());
}

void MeshAttachment::setSequenceRegions() {
    if (!sequence) return;
    const size_t n = sequence->regions.size(), per = regionUVs.size();
    frameUVs.assign(n * per, 0.0f);
    for (size_t i = 0; i < n; ++i) mapUVs(*sequence->regions[i], frameUVs.data() + i * per);
    if (n > 0) setRegion(*sequence->regions[size_t(sequence->frame(-1))]);
}

const float* MeshAttachment::uvsFor(const Slot& slot) const {
    // A sequence without regions leaves frameUVs empty and falls back to uvs.
    if (!sequence || frameUVs.empty()) return uvs.data();
    return frameUVs.data() + size_t(sequence->frame(slot.sequenceIndex)) * regionUVs.size();
}

} // namespace skel
