/*
 * Turns an attachment's vertices into world positions for one slot. Unweighted vertices go through
 * the slot's own bone; weighted ones are blended, each influence being transformed by its bone and
 * scaled by its weight. A deform array that is not empty replaces the positions of the former but
 * is added to the bind positions of the latter.
 */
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
    // Counts differ from vertex to vertex, so the place has to be walked to: start = 4 with counts
    // 2 and 3 gives bi = 3 + 4 = 7 and influence = 5, so bind begins at float 15 and offsets at
    // float 10.
    for (int i = 0; i < start; i += 2) {
        const int n = bones[bi];
        bi += size_t(n) + 1;
        influence += size_t(n);
    }
    const auto& skeletonBones = slot.bone.skeleton.bones;
    const int* boneIndex = bones.data() + bi;
    const float* bind = vertices.data() + influence * 3;        // bindX, bindY, weight
    const float* offsets = deformed ? deform.data() + influence * 2 : nullptr; // per influence
    for (int i = start; i < end; i += 2, offset += stride) {
        float wx = 0, wy = 0;
        for (int n = *boneIndex++; n > 0; --n, bind += 3) {
            const Bone& b = *skeletonBones[size_t(*boneIndex++)];
            float vx = bind[0], vy = bind[1];
            if (offsets) {
                vx += offsets[0];
                vy += offsets[1];
                offsets += 2;
            }
            wx += (vx * b.a + vy * b.b + b.worldX) * bind[2];
            wy += (vx * b.c + vy * b.d + b.worldY) * bind[2];
        }
        out[offset] = wx;
        out[offset + 1] = wy;
    }
}

} // namespace skel
