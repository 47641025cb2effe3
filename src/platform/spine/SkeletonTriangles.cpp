#include "platform/spine/SkeletonTriangles.h"

#include "platform/spine/MeshAttachment.h"
#include "platform/spine/RegionAttachment.h"
#include "platform/spine/Skeleton.h"

namespace skel {

namespace {
constexpr uint16_t kQuad[6] = {0, 2, 3, 0, 1, 2};
} // namespace

size_t SkeletonTriangles::build(const Skeleton& skeleton, TriangleVertex* out, size_t capacity) {
    size_t n = 0;
    m_overflowed = false;
    const Color& k = skeleton.color;
    for (const Slot* slot : skeleton.drawOrder) {
        const Attachment* att = slot->attachment();
        if (!att || !slot->bone.active) {
            m_clipper.clipEnd(*slot);
            continue;
        }
        if (att->type == AttachmentType::Clipping) {
            // The clip slot draws nothing and is not where its own clip ends.
            m_clipper.clipStart(*slot, static_cast<const ClippingAttachment&>(*att));
            continue;
        }
        const float* world;
        const float* uvs;
        const uint16_t* index;
        size_t count;
        const Color* c;
        if (att->type == AttachmentType::Region) {
            const auto& region = static_cast<const RegionAttachment&>(*att);
            if (m_world.size() < 8) m_world.resize(8);
            region.computeWorldVertices(*slot, m_world.data(), 0, 2);
            world = m_world.data();
            uvs = region.uvsFor(*slot);
            index = kQuad;
            count = 6;
            c = &region.color;
        } else if (att->type == AttachmentType::Mesh) {
            const auto& mesh = static_cast<const MeshAttachment&>(*att);
            if (m_world.size() < size_t(mesh.worldVerticesLength)) m_world.resize(size_t(mesh.worldVerticesLength));
            mesh.computeWorldVertices(*slot, 0, mesh.worldVerticesLength, m_world.data(), 0, 2);
            world = m_world.data();
            uvs = mesh.uvsFor(*slot);
            index = mesh.triangles.data();
            count = mesh.triangles.size();
            c = &mesh.color;
        } else {
            m_clipper.clipEnd(*slot);
            continue;
        }
        const Color& s = slot->color;
        const float r = k.r * s.r * c->r, g = k.g * s.g * c->g, b = k.b * s.b * c->b, a = k.a * s.a * c->a;
        const size_t points = att->type == AttachmentType::Region ? 4 : size_t(static_cast<const MeshAttachment*>(att)->worldVerticesLength / 2);
        if (m_clipper.isClipping() && !m_clipper.containsAll(world, points)) {
            m_clipper.clipTriangles(world, uvs, index, count);
            const auto& cv = m_clipper.clippedVertices;
            const auto& cu = m_clipper.clippedUVs;
            const size_t clipped = cv.size() / 2;
            if (n + clipped > capacity) {
                m_overflowed = true;
            } else {
                for (size_t i = 0; i < clipped; ++i)
                    out[n++] = {cv[i * 2], cv[i * 2 + 1], cu[i * 2], cu[i * 2 + 1], r, g, b, a};
            }
        } else if (n + count > capacity) {
            m_overflowed = true;
        } else {
            for (size_t i = 0; i < count; ++i) {
                const size_t v = index[i] * 2u;
                out[n++] = {world[v], world[v + 1], uvs[v], uvs[v + 1], r, g, b, a};
            }
        }
        m_clipper.clipEnd(*slot);
    }
    m_clipper.clipEnd();
    return n;
}

} // namespace skel
