#include "platform/spine/SkeletonTriangles.h"

#include "platform/spine/MeshAttachment.h"
#include "platform/spine/RegionAttachment.h"
#include "platform/spine/Skeleton.h"

namespace skel {

size_t SkeletonTriangles::build(const Skeleton& skeleton, TriangleVertex* out, size_t capacity) {
    size_t n = 0;
    m_overflowed = false;
    for (const Slot* slot : skeleton.drawOrder) {
        const Attachment* att = slot->attachment();
        if (!att || !slot->bone.active) continue;
        const Color& k = skeleton.color;
        const Color& s = slot->color;
        auto emit = [&](const float* world, const float* uvs, const Color& c, const uint16_t* index, size_t count) {
            const float r = k.r * s.r * c.r, g = k.g * s.g * c.g, b = k.b * s.b * c.b, a = k.a * s.a * c.a;
            for (size_t i = 0; i < count; ++i) {
                const size_t v = index[i] * 2u;
                out[n++] = {world[v], world[v + 1], uvs[v], uvs[v + 1], r, g, b, a};
            }
        };
        if (att->type == AttachmentType::Region) {
            static constexpr uint16_t kQuad[6] = {0, 2, 3, 0, 1, 2};
            if (n + 6 > capacity) {
                m_overflowed = true;
                continue;
            }
            const auto& region = static_cast<const RegionAttachment&>(*att);
            float world[8];
            region.computeWorldVertices(slot->bone, world, 0, 2);
            emit(world, region.uvs, region.color, kQuad, 6);
        } else if (att->type == AttachmentType::Mesh) {
            const auto& mesh = static_cast<const MeshAttachment&>(*att);
            if (n + mesh.triangles.size() > capacity) {
                m_overflowed = true;
                continue;
            }
            if (m_world.size() < size_t(mesh.worldVerticesLength)) m_world.resize(size_t(mesh.worldVerticesLength));
            mesh.computeWorldVertices(*slot, 0, mesh.worldVerticesLength, m_world.data(), 0, 2);
            emit(m_world.data(), mesh.uvs.data(), mesh.color, mesh.triangles.data(), mesh.triangles.size());
        }
    }
    return n;
}

} // namespace skel
