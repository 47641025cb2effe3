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
    void clipEnd(const Slot& slot) {
        if (m_clip) clipEndAt(slot);
    }
    void clipEnd();
    bool isClipping() const { return m_clip != nullptr; }

    // Whether every point lies inside the clip when it is a single convex piece:
    // clipping would then hand back the same triangles.
    bool containsAll(const float* vertices, size_t pointCount) const;
    // Clips triangles (three indices each into x,y pairs of vertices and u,v pairs of uvs)
    // into clippedVertices / clippedUVs: three points per output triangle.
    void clipTriangles(const float* vertices, const float* uvs, const uint16_t* triangles, size_t indexCount);
    std::vector<float> clippedVertices, clippedUVs;

    // Ear-clipping triangulation of a clockwise simple polygon: indices, three per triangle.
    static void triangulate(const std::vector<float>& polygon, std::vector<int>& triangles);
    // Merges triangles of a triangulation into convex polygons (and their vertex indices).
    static void decompose(const std::vector<float>& polygon, const std::vector<int>& triangles,
                          std::vector<std::vector<float>>& out, std::vector<std::vector<int>>* indices = nullptr);
    // A polygon (x, y pairs, either winding) as convex pieces of vertex indices, each clockwise.
    static std::vector<std::vector<int>> convexPieces(const std::vector<float>& polygon);

private:
    void clipEndAt(const Slot& slot);
    // Clips one triangle against one convex piece; false when it lies wholly inside.
    bool clip(const float* tri, const std::vector<float>& area, std::vector<float>& out);
    // Strictly inside a closed clockwise convex piece.
    static bool inside(const std::vector<float>& piece, float x, float y);

    const ClippingAttachment* m_clip = nullptr;
    std::vector<float> m_polygon;
    std::vector<std::vector<float>> m_polygons; // convex pieces, clockwise, first point repeated at the end
    std::vector<float> m_bounds; // per piece: min x, min y, max x, max y
    std::vector<int> m_triangles;
    std::vector<float> m_scratch, m_output; // clip's two buffers
    std::vector<float> m_points;            // one clipped triangle
};

} // namespace skel
