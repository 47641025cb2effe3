#pragma once
// Clips triangles by a clipping attachment's polygon, on the CPU.
//
// The polygon (any simple polygon, concave allowed) is made clockwise, cut
// into triangles by ear clipping and the triangles merged into convex pieces;
// each triangle drawn while the clip is active is cut against every piece
// (Sutherland-Hodgman) and re-emitted as fans, its UVs interpolated.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace skel {

class ClippingAttachment;
class Slot;

class SkeletonClipping {
public:
    // Starts clipping with the slot's clip unless one is active (clips do not nest).
    void clipStart(const Slot& slot, const ClippingAttachment& clip);
    // Ends clipping after the clip's end slot has been drawn.
    void clipEnd(const Slot& slot);
    void clipEnd();
    bool isClipping() const { return m_clip != nullptr; }

    // Clips triangles (three indices each into x,y pairs of vertices and u,v pairs of uvs)
    // into clippedVertices / clippedUVs: three points per output triangle.
    void clipTriangles(const float* vertices, const float* uvs, const uint16_t* triangles, size_t indexCount);
    std::vector<float> clippedVertices, clippedUVs;

    // The convex pieces of the current clip, each clockwise and closed (first point repeated).
    const std::vector<std::vector<float>>& polygons() const { return m_polygons; }

    // Ear-clipping triangulation of a clockwise simple polygon: indices, three per triangle.
    static void triangulate(const std::vector<float>& polygon, std::vector<int>& triangles);
    // Merges triangles of a triangulation into convex polygons.
    static void decompose(const std::vector<float>& polygon, const std::vector<int>& triangles,
                          std::vector<std::vector<float>>& out);

private:
    // Clips one triangle against one convex piece; false when it lies wholly inside.
    bool clip(const float* tri, const std::vector<float>& area, std::vector<float>& out);

    const ClippingAttachment* m_clip = nullptr;
    std::vector<float> m_polygon;
    std::vector<std::vector<float>> m_polygons;
    std::vector<int> m_triangles;
    std::vector<float> m_scratch, m_output;
};

} // namespace skel
