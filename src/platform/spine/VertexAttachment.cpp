#include "platform/spine/VertexAttachment.h"

#include "platform/spine/Bone.h"
#include "platform/spine/Skeleton.h"
#include "platform/spine/Slot.h"

namespace skel {

void VertexAttachment::computeWorldVertices(const Slot& slot, int start, int count, float* out, int offset,
                                            int stride) const {
    const int end = start + count;
    const std::vector<float>& deform = slot.deform;
    const bool deformed = !deform.empty();
    if (!isWeighted()) {
        // Unweighted deform keys hold whole positions, not offsets.
        const float* v = deformed ? deform.data() : vertices.data();
        const Bone& bone = slot.bone;
        for (int i = start; i < end; i += 2, offset += stride)
            bone.localToWorld(v[i], v[i + 1], out[offset], out[offset + 1]);
        return;
    }
    // Skip the influences of the vertices before start.
    size_t bi = 0, influence = 0;
    for (int i = 0; i < start; i += 2) {
        const int n = bones[bi];
        bi += size_t(n) + 1;
        influence += size_t(n);
    }
    const auto& skeletonBones = slot.bone.skeleton.bones;
    for (int i = start; i < end; i += 2, offset += stride) {
        float wx = 0, wy = 0;
        const int n = bones[bi++];
        for (int k = 0; k < n; ++k, ++bi, ++influence) {
            const Bone& b = *skeletonBones[size_t(bones[bi])];
            float vx = vertices[influence * 3], vy = vertices[influence * 3 + 1];
            const float w = vertices[influence * 3 + 2];
            if (deformed) {
                vx += deform[influence * 2];
                vy += deform[influence * 2 + 1];
            }
            wx += (vx * b.a + vy * b.b + b.worldX) * w;
            wy += (vx * b.c + vy * b.d + b.worldY) * w;
        }
        out[offset] = wx;
        out[offset + 1] = wy;
    }
}

} // namespace skel
