/*
 * Walks the slots in draw order, works out each shown attachment's world points and appends them
 * to the caller's buffer as separate triangles. Every slot also moves the shared clipper along: a
 * clipping attachment starts a clip, and later slots are tested against it until its end slot has
 * been passed. Geometry wholly inside the clip, or with none running, goes out through its own
 * index list; the rest is swapped for the clipper's output. The scratch arrays are reused from
 * slot to slot, so each attachment is written out before the next is posed.
 */
#include "platform/spine/SkeletonTriangles.h"

#include "platform/spine/MeshAttachment.h"
#include "platform/spine/RegionAttachment.h"
#include "platform/spine/Skeleton.h"

namespace skel {

namespace {
constexpr uint16_t kQuad[6] = {0, 2, 3, 0, 1, 2};

// One vertex per index (null: the points in order), all with one colour.
inline TriangleVertex* emit(TriangleVertex* out, const float* world, const float* uvs, const uint16_t* index,
                            size_t count, const float (&rgba)[4]) {
    for (size_t i = 0; i < count; ++i) {
        // Points are x,y pairs, so a point index is doubled: index 3 reads floats 6 and 7 of both
        // world and uvs.
        const size_t v = index ? index[i] * 2u : i * 2;
        *out++ = {world[v], world[v + 1], uvs[v], uvs[v + 1], rgba[0], rgba[1], rgba[2], rgba[3]};
    }
    return out;
}
} // namespace

size_t SkeletonTriangles::build(const Skeleton& skeleton, TriangleVertex* out, size_t capacity) {
    size_t n = 0;
    m_overflowed = false;
    const Color& k = skeleton.color;
    float quad[8]; // a region's corners
    for (const Slot* slot : skeleton.drawOrder) {
        const Attachment* att = slot->attachment();
        if (!att || !slot->bone.active) {
            // A hidden slot can still be the one where the running clip ends; without this call
            // the clip would carry on over later slots.
            m_clipper.clipEnd(*slot);
            continue;
        }
        const float* world;
        const float* uvs;
        const uint16_t* index;
        size_t count, points;
        const Color* c;
        if (att->type == AttachmentType::Region) {
            const auto& region = static_cast<const RegionAttachment&>(*att);
            region.computeWorldVertices(*slot, quad, 0, 2);
            world = quad;
            uvs = region.uvsFor(*slot);
            index = kQuad;
            count = 6;
            points = 4;
            c = &region.color;
        } else if (att->type == AttachmentType::Mesh) {
            const auto& mesh = static_cast<const MeshAttachment&>(*att);
            // The scratch only grows, so its size can exceed this mesh; the point count comes from
            // worldVerticesLength, never from m_world.size().
            if (m_world.size() < size_t(mesh.worldVerticesLength)) m_world.resize(size_t(mesh.worldVerticesLength));
            mesh.computeWorldVertices(*slot, 0, mesh.worldVerticesLength, m_world.data(), 0, 2);
            world = m_world.data();
            uvs = mesh.uvsFor(*slot);
            index = mesh.triangles.data();
            count = mesh.triangles.size();
            points = size_t(mesh.worldVerticesLength / 2);
            c = &mesh.color;
        } else {
            // The clip slot draws nothing and is not where its own clip ends.
            if (att->type == AttachmentType::Clipping) m_clipper.clipStart(*slot, static_cast<const ClippingAttachment&>(*att));
            else m_clipper.clipEnd(*slot);
            continue;
        }
        const Color& s = slot->color;
        const float rgba[4] = {k.r * s.r * c->r, k.g * s.g * c->g, k.b * s.b * c->b, k.a * s.a * c->a};
        if (m_clipper.isClipping() && !m_clipper.containsAll(world, points)) {
            m_clipper.clipTriangles(world, uvs, index, count);
            world = m_clipper.clippedVertices.data();
            uvs = m_clipper.clippedUVs.data();
            index = nullptr; // the clipped points are in triangle order
            count = m_clipper.clippedVertices.size() / 2;
        }
        // Only this attachment is dropped and the loop goes on. With capacity 100 and 96 written,
        // a region's 6 do not fit, but a later mesh of 3 indices still does.
        if (n + count > capacity) m_overflowed = true;
        else if (index == kQuad) n = size_t(emit(out + n, world, uvs, kQuad, 6, rgba) - out); // unrolled for the common quad
        else n = size_t(emit(out + n, world, uvs, index, count, rgba) - out);
        m_clipper.clipEnd(*slot);
    }
    // Ends a clip whose end slot never came up, so it cannot leak into the next build.
    m_clipper.clipEnd();
    return n;
}

} // namespace skel
