#pragma once
// Flattens a posed skeleton into a plain list of coloured, textured
// triangles in draw order (no index buffer), ready for a dynamic mesh.
// Regions give 6 vertices (corners 0,2,3 and 0,1,2), meshes one per index;
// slots under a clipping attachment give only what lies inside its polygon.

#include <cstddef>
#include <vector>

#include "platform/spine/SkeletonClipping.h"

namespace skel {

class Skeleton;

struct TriangleVertex { // 32 bytes
    float x, y;       // skeleton world space
    float u, v;       // atlas page, v down
    float r, g, b, a; // skeleton x slot x attachment colour
};

class SkeletonTriangles {
public:
    // Writes at most capacity vertices; an attachment that does not fit whole
    // is left out (and overflowed() says so) so no triangle is ever cut.
    size_t build(const Skeleton& skeleton, TriangleVertex* out, size_t capacity);
    bool overflowed() const { return m_overflowed; }

private:
    std::vector<float> m_world; // scratch world positions, grows to the largest mesh
    SkeletonClipping m_clipper;
    bool m_overflowed = false;
};

} // namespace skel
