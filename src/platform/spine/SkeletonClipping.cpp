/*
 * Cuts triangles to a clipping polygon, interpolating UVs for the points it creates. clipStart
 * places the polygon in the world and splits it into clockwise convex pieces with a bounding box
 * each, either from pieces cut ahead or by triangulating and merging on the spot. clipTriangles
 * then runs each triangle against these pieces and fills clippedVertices and clippedUVs, until
 * clipEnd frees the way for another clip. The side tests depend on clockwise order and on the
 * repeated first point that closes each piece, so both must hold before any test runs.
 */
#include "platform/spine/SkeletonClipping.h"

#include <algorithm>

#include "platform/spine/Bone.h"
#include "platform/spine/SkeletonData.h"
#include "platform/spine/Slot.h"
#include "platform/spine/VertexAttachment.h"

namespace skel {

namespace {

// Whether p1 -> p2 -> p3 turns clockwise or goes straight (y up).
bool clockwiseOrStraight(float p1x, float p1y, float p2x, float p2y, float p3x, float p3y) {
    // For (0,0), (0,1), (1,1), a right turn, the sum is 1 and the result true.
    return p1x * (p3y - p2y) + p2x * (p1y - p3y) + p3x * (p2y - p1y) >= 0;
}

// Gives 1 when p3 lies to the right of the line from p1 to p2 or on it, and -1 when it lies to the
// left.
int winding(float p1x, float p1y, float p2x, float p2y, float p3x, float p3y) {
    const float px = p2x - p1x, py = p2y - p1y;
    return p3x * py - p3y * px + px * p1y - p1x * py >= 0 ? 1 : -1;
}

void makeClockwise(std::vector<float>& p) {
    const size_t n = p.size();
    if (n < 4) return;
    // Twice the signed area, starting with the edge from the last point to the first. It is
    // positive for anticlockwise order: (0,0), (1,0), (1,1) gives 1 and is reversed.
    float area = p[n - 2] * p[1] - p[0] * p[n - 1];
    for (size_t i = 0; i + 3 < n; i += 2) area += p[i] * p[i + 3] - p[i + 2] * p[i + 1];
    if (area < 0) return;
    // Swaps whole x, y pairs from both ends inward, so no x ever lands in a y place.
    for (size_t i = 0, j = n - 2; i < j; i += 2, j -= 2) {
        std::swap(p[i], p[j]);
        std::swap(p[i + 1], p[j + 1]);
    }
}

} // namespace

void SkeletonClipping::clipStart(const Slot& slot, const ClippingAttachment& clip) {
    // The first clip wins: a start while one is active changes nothing.
    if (m_clip) return;
    const int n = clip.worldVerticesLength;
    // The length counts floats, so 6 means three points, the least that enclose an area.
    if (n < 6) return;
    m_clip = &clip;
    m_polygon.resize(size_t(n));
    clip.computeWorldVertices(slot, 0, n, m_polygon.data(), 0, 2);
    // Ready pieces are lists of vertex indices and hold only for the undeformed shape. A deformed
    // slot may have lost their convexity, so it takes the slower path.
    if (!clip.convexPieces.empty() && slot.deform.empty()) {
        // The pieces cut once; a mirroring bone turns them anticlockwise.
        const Bone& b = slot.bone;
        // A negative determinant of the bone's matrix means it flips orientation.
        const bool mirrored = b.a * b.d - b.b * b.c < 0;
        m_polygons.resize(clip.convexPieces.size());
        for (size_t p = 0; p < clip.convexPieces.size(); ++p) {
            const std::vector<int>& piece = clip.convexPieces[p];
            std::vector<float>& out = m_polygons[p];
            out.clear();
            for (size_t k = 0; k < piece.size(); ++k) {
                // Reading a mirrored piece backwards makes it clockwise again: {0, 1, 2} is taken
                // as 2, 1, 0.
                const size_t v = size_t(piece[mirrored ? piece.size() - 1 - k : k]) * 2;
                out.push_back(m_polygon[v]);
                out.push_back(m_polygon[v + 1]);
            }
        }
    } else {
        // triangulate tells convex from reflex corners by clockwise order, so the polygon is
        // turned first. The merged pieces are then checked once more on their own.
        makeClockwise(m_polygon);
        triangulate(m_polygon, m_triangles);
        decompose(m_polygon, m_triangles, m_polygons);
        for (std::vector<float>& piece : m_polygons) makeClockwise(piece);
    }
    m_bounds.clear();
    for (std::vector<float>& piece : m_polygons) {
        // Holds min x, min y, max x, max y. Four floats per piece are stored in piece order, so
        // piece p has its box at p * 4.
        float box[4] = {piece[0], piece[1], piece[0], piece[1]};
        for (size_t i = 0; i + 1 < piece.size(); i += 2) {
            box[0] = std::min(box[0], piece[i]), box[1] = std::min(box[1], piece[i + 1]);
            box[2] = std::max(box[2], piece[i]), box[3] = std::max(box[3], piece[i + 1]);
        }
        m_bounds.insert(m_bounds.end(), box, box + 4);
        // Repeats the first point so that each edge, including the last, is a pair of neighbouring
        // points. inside and clip count on this.
        piece.push_back(piece[0]);
        piece.push_back(piece[1]);
    }
}

// Does the splitting of clipStart in advance and returns vertex indices rather than positions. The
// work is done on a clockwise copy, and the indices are mapped back to the caller's order at the
// end.
std::vector<std::vector<int>> SkeletonClipping::convexPieces(const std::vector<float>& polygon) {
    std::vector<float> clockwise = polygon;
    makeClockwise(clockwise);
    // makeClockwise either leaves the points alone or reverses them all, so any difference means
    // reversed.
    const bool reversed = clockwise != polygon;
    std::vector<int> triangles;
    triangulate(clockwise, triangles);
    std::vector<std::vector<float>> pieces;
    std::vector<std::vector<int>> indices;
    decompose(clockwise, triangles, pieces, &indices);
    const int last = int(polygon.size() / 2) - 1;
    for (size_t p = 0; p < pieces.size(); ++p) {
        std::vector<float> piece = pieces[p];
        makeClockwise(piece);
        // If the piece had to be turned, its indices are turned too, so they list its corners
        // clockwise.
        if (piece != pieces[p]) std::reverse(indices[p].begin(), indices[p].end());
        // Undoes the reversal of the whole polygon: with five points, index 1 in the copy is index
        // 3 in the original.
        if (reversed)
            for (int& i : indices[p]) i = last - i;
    }
    return indices;
}

void SkeletonClipping::clipEndAt(const Slot& slot) {
    // Reads the active clip without a check, so it may be called only between a start and its end.
    if (m_clip->endSlot == slot.data.index) clipEnd();
}

void SkeletonClipping::clipEnd() {
    m_clip = nullptr; // the pieces keep their storage for the next clip
}

// Ear cutting: removes one convex corner at a time, emitting the triangle it forms with its
// neighbours, until three vertices are left. Expects clockwise points and emits three vertex
// indices per triangle.
void SkeletonClipping::triangulate(const std::vector<float>& v, std::vector<int>& triangles) {
    int count = int(v.size() / 2);
    std::vector<int> indices(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) indices[size_t(i)] = i;
    // Positions passed to x, y and reflex count the vertices still left. indices maps them to the
    // original ones, which is what the triangles store.
    const auto x = [&](int i) { return v[size_t(indices[size_t(i)]) * 2]; };
    const auto y = [&](int i) { return v[size_t(indices[size_t(i)]) * 2 + 1]; };
    // Reflex: the turn at the vertex is not clockwise-or-straight.
    const auto reflex = [&](int i) {
        const int prev = (count + i - 1) % count, next = (i + 1) % count;
        return !clockwiseOrStraight(x(prev), y(prev), x(i), y(i), x(next), y(next));
    };
    std::vector<char> isReflex(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) isReflex[size_t(i)] = reflex(i);
    triangles.clear();
    while (count > 3) {
        // The first ear: a convex vertex whose triangle holds no reflex vertex.
        int previous = count - 1, i = 0, next = 1;
        while (true) {
            bool ear = false;
            if (!isReflex[size_t(i)]) {
                ear = true;
                for (int k = (next + 1) % count; k != previous; k = (k + 1) % count) {
                    // Testing reflex vertices is enough, because if any vertex lies in a convex
                    // corner's triangle, a reflex one does too.
                    if (!isReflex[size_t(k)]) continue;
                    const float px = x(k), py = y(k);
                    // Straight counts as inside, so a reflex vertex on the triangle's border also
                    // rules the ear out.
                    if (clockwiseOrStraight(x(next), y(next), x(previous), y(previous), px, py) &&
                        clockwiseOrStraight(x(previous), y(previous), x(i), y(i), px, py) &&
                        clockwiseOrStraight(x(i), y(i), x(next), y(next), px, py)) {
                        ear = false;
                        break;
                    }
                }
            }
            if (ear) break;
            // next wraps to 0 once i has reached the last vertex, so the whole ring has been
            // tried. Some vertex is still chosen, down to 0 if need be, which guarantees that the
            // outer loop ends.
            if (next == 0) {
                // None found: fall back to the nearest convex vertex before the end of the scan.
                do {
                    if (!isReflex[size_t(i)]) break;
                    --i;
                } while (i > 0);
                break;
            }
            previous = i;
            i = next;
            next = (next + 1) % count;
        }
        triangles.push_back(indices[size_t((count + i - 1) % count)]);
        triangles.push_back(indices[size_t(i)]);
        triangles.push_back(indices[size_t((i + 1) % count)]);
        indices.erase(indices.begin() + i);
        isReflex.erase(isReflex.begin() + i);
        --count;
        // Cutting the ear changes the turn only at its two neighbours. After removing position 4
        // of 5 these are 3 and 0, the latter because the old next vertex was at the start.
        const int prevIndex = (count + i - 1) % count, nextIndex = i == count ? 0 : i;
        isReflex[size_t(prevIndex)] = reflex(prevIndex);
        isReflex[size_t(nextIndex)] = reflex(nextIndex);
    }
    // Fewer than three points yield no triangle at all.
    if (count == 3) {
        triangles.push_back(indices[2]);
        triangles.push_back(indices[0]);
        triangles.push_back(indices[1]);
    }
}

// Merges neighbouring triangles into larger convex polygons, so that clipping has fewer pieces to
// go through. out and indices run in parallel: entry i of both describes the same piece.
void SkeletonClipping::decompose(const std::vector<float>& v, const std::vector<int>& triangles,
                                 std::vector<std::vector<float>>& out, std::vector<std::vector<int>>* indicesOut) {
    out.clear();
    std::vector<std::vector<int>> indices;
    std::vector<float> polygon;
    std::vector<int> polygonIndices;
    // Consecutive triangles sharing their first vertex form a fan while it stays convex.
    int fanBase = -1, lastWinding = 0;
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const int t1 = triangles[i], t2 = triangles[i + 1], t3 = triangles[i + 2];
        const float x1 = v[size_t(t1) * 2], y1 = v[size_t(t1) * 2 + 1];
        const float x2 = v[size_t(t2) * 2], y2 = v[size_t(t2) * 2 + 1];
        const float x3 = v[size_t(t3) * 2], y3 = v[size_t(t3) * 2 + 1];
        bool merged = false;
        if (fanBase == t1) {
            const size_t o = polygon.size() - 4;
            // The new point may join only if the turns it creates, at the fan's last point and at
            // its base, both keep the fan's direction. Otherwise the outline would stop being
            // convex.
            const int w1 = winding(polygon[o], polygon[o + 1], polygon[o + 2], polygon[o + 3], x3, y3);
            const int w2 = winding(x3, y3, polygon[0], polygon[1], polygon[2], polygon[3]);
            if (w1 == lastWinding && w2 == lastWinding) {
                polygon.push_back(x3);
                polygon.push_back(y3);
                polygonIndices.push_back(t3);
                merged = true;
            }
        }
        if (merged) continue;
        if (!polygon.empty()) {
            out.push_back(std::move(polygon));
            indices.push_back(std::move(polygonIndices));
        }
        // The finished polygon was moved out above, so both buffers get new contents here before
        // they are read again.
        polygon = {x1, y1, x2, y2, x3, y3};
        polygonIndices = {t1, t2, t3};
        lastWinding = winding(x1, y1, x2, y2, x3, y3);
        fanBase = t1;
    }
    if (!polygon.empty()) {
        out.push_back(std::move(polygon));
        indices.push_back(std::move(polygonIndices));
    }
    // Lone triangles that continue a polygon's fan at its end are absorbed, until none fits.
    for (size_t i = 0; i < out.size(); ++i) {
        std::vector<int>& pi = indices[i];
        // An empty entry is a triangle that an earlier piece has already absorbed.
        if (pi.empty()) continue;
        std::vector<float>& p = out[i];
        const size_t o = p.size() - 4;
        float prevPrevX = p[o], prevPrevY = p[o + 1], prevX = p[o + 2], prevY = p[o + 3];
        const float firstX = p[0], firstY = p[1], secondX = p[2], secondY = p[3];
        const int w = winding(prevPrevX, prevPrevY, prevX, prevY, firstX, firstY);
        for (bool absorbed = true; absorbed;) {
            absorbed = false;
            for (size_t k = 0; k < out.size() && !absorbed; ++k) {
                std::vector<int>& other = indices[k];
                // A triangle fits if it begins with the fan's base and its last point: {0, 1, 2}
                // can take in {0, 2, 3} and become {0, 1, 2, 3}.
                if (k == i || other.size() != 3 || other[0] != pi.front() || other[1] != pi.back()) continue;
                const float x3 = out[k][4], y3 = out[k][5];
                if (winding(prevPrevX, prevPrevY, prevX, prevY, x3, y3) != w ||
                    winding(x3, y3, firstX, firstY, secondX, secondY) != w)
                    continue;
                pi.push_back(other[2]);
                p.push_back(x3);
                p.push_back(y3);
                // Emptied rather than erased, so the references and positions in use by these
                // loops stay valid. The gaps are closed after the loop.
                out[k].clear();
                other.clear();
                prevPrevX = prevX, prevPrevY = prevY, prevX = x3, prevY = y3;
                // Restarts the search from the first piece, since the new last point may suit a
                // triangle that was passed over before.
                absorbed = true;
            }
        }
    }
    size_t kept = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i].empty()) continue;
        // Avoids moving an entry onto itself, which could lose its contents.
        if (i != kept) {
            out[kept] = std::move(out[i]);
            indices[kept] = std::move(indices[i]);
        }
        ++kept;
    }
    out.resize(kept);
    indices.resize(kept);
    if (indicesOut) *indicesOut = std::move(indices);
}

bool SkeletonClipping::inside(const std::vector<float>& piece, float x, float y) {
    // The same side test as the clipping below, edge by edge.
    for (size_t i = 0; i + 3 < piece.size(); i += 2) {
        const float ex = piece[i] - piece[i + 2], ey = piece[i + 1] - piece[i + 3];
        // The comparison is strict, so a point exactly on an edge is outside. For the clockwise
        // edge (2,2) to (2,0), the point (1,1) gives 2 > 0 and passes, while (3,1) gives -2 and
        // fails.
        if (!(ey * (piece[i] - x) > ex * (piece[i + 1] - y))) return false;
    }
    return true;
}

bool SkeletonClipping::containsAll(const float* vertices, size_t pointCount) const {
    // With several pieces the answer is false even if the points fit, as they could be spread over
    // different pieces. Within a single convex piece, points that are all inside mean that
    // triangles between them are inside too.
    if (m_polygons.size() != 1) return false;
    const std::vector<float>& piece = m_polygons[0];
    const float* box = m_bounds.data();
    for (size_t i = 0; i < pointCount; ++i) {
        const float x = vertices[i * 2], y = vertices[i * 2 + 1];
        // A cheap test on all points first, so that the walk along the edges runs only when it may
        // succeed.
        if (x <= box[0] || x >= box[2] || y <= box[1] || y >= box[3]) return false;
    }
    for (size_t i = 0; i < pointCount; ++i)
        if (!inside(piece, vertices[i * 2], vertices[i * 2 + 1])) return false;
    return true;
}

// Cuts one triangle by each edge of a convex area in turn. Returns false if nothing was cut away,
// and true otherwise, with out left empty when no part remains.
bool SkeletonClipping::clip(const float* tri, const std::vector<float>& area, std::vector<float>& out) {
    // Ping-pong between two buffers, one edge of the area at a time; each pass
    // adds at most one point, so both are sized once for the worst case.
    const size_t capacity = area.size() + 8;
    m_scratch.resize(capacity);
    m_output.resize(capacity);
    float* input = m_scratch.data();
    float* output = m_output.data();
    // The first corner is repeated, so the triangle's three sides are neighbouring pairs like the
    // edges of the area.
    const float start[8] = {tri[0], tri[1], tri[2], tri[3], tri[4], tri[5], tri[0], tri[1]};
    std::copy(start, start + 8, input);
    size_t inputSize = 8;
    bool clipped = false;
    // The area repeats its first point, so its last edge starts four floats before the end.
    const size_t last = area.size() - 4;
    for (size_t i = 0;; i += 2) {
        const float edgeX = area[i], edgeY = area[i + 1];
        const float ex = edgeX - area[i + 2], ey = edgeY - area[i + 3];
        size_t n = 0;
        for (size_t k = 0; k + 2 < inputSize; k += 2) {
            const float x1 = input[k], y1 = input[k + 1], x2 = input[k + 2], y2 = input[k + 3];
            const bool inside2 = ey * (edgeX - x2) > ex * (edgeY - y2);
            // The same side test as for inside2, kept as a value because it is also the numerator
            // of the intersection.
            const float s1 = ey * (edgeX - x1) - ex * (edgeY - y1);
            if (s1 > 0 && inside2) { // both inside
                output[n++] = x2;
                output[n++] = y2;
                continue;
            }
            if (s1 > 0 || inside2) { // crossing: the intersection, then the inside end
                // Going from (1,1) to (3,1) across the edge (2,2) to (2,0), s1 is 2 and the
                // divisor 4, so t is 0.5 and the point is (2,1).
                const float ix = x2 - x1, iy = y2 - y1, t = s1 / (ix * ey - iy * ex);
                if (t >= 0 && t <= 1) {
                    output[n++] = x1 + ix * t;
                    output[n++] = y1 + iy * t;
                    if (inside2) {
                        output[n++] = x2;
                        output[n++] = y2;
                    }
                } else {
                    // A t outside 0 to 1, or one that is not a number, gives no usable crossing.
                    // The end point is kept instead, and this side does not count as cut.
                    output[n++] = x2;
                    output[n++] = y2;
                    continue;
                }
            }
            clipped = true;
        }
        if (n == 0) { // wholly outside this edge
            out.clear();
            return true;
        }
        // Closes the outline again, as the next pass reads its sides in pairs too.
        output[n] = output[0];
        output[n + 1] = output[1];
        n += 2;
        if (i == last) {
            // Leaves out the closing point, so the caller gets each corner of the outline once.
            out.assign(output, output + n - 2);
            return clipped;
        }
        std::swap(input, output);
        inputSize = n;
    }
}

// Writes unindexed triangles, three vertices each, with positions and UVs in parallel. The pieces
// come from the latest clipStart, and the results of the previous call are discarded.
void SkeletonClipping::clipTriangles(const float* vertices, const float* uvs, const uint16_t* triangles,
                                     size_t indexCount) {
    clippedVertices.clear();
    clippedUVs.clear();
    const auto emit = [this](float x, float y, float u, float v) {
        clippedVertices.push_back(x);
        clippedVertices.push_back(y);
        clippedUVs.push_back(u);
        clippedUVs.push_back(v);
    };
    for (size_t i = 0; i + 2 < indexCount; i += 3) {
        const size_t a = size_t(triangles[i]) * 2, b = size_t(triangles[i + 1]) * 2, c = size_t(triangles[i + 2]) * 2;
        const float tri[6] = {vertices[a], vertices[a + 1], vertices[b], vertices[b + 1], vertices[c], vertices[c + 1]};
        const float tx0 = std::min({tri[0], tri[2], tri[4]}), tx1 = std::max({tri[0], tri[2], tri[4]});
        const float ty0 = std::min({tri[1], tri[3], tri[5]}), ty1 = std::max({tri[1], tri[3], tri[5]});
        for (size_t p = 0; p < m_polygons.size(); ++p) {
            const std::vector<float>& piece = m_polygons[p];
            const float* box = &m_bounds[p * 4];
            if (tx1 < box[0] || tx0 > box[2] || ty1 < box[1] || ty0 > box[3]) continue; // wholly outside
            // Skips the cutting for triangles that lie within the piece. clip runs only if this is
            // false, and m_points is filled only then.
            const bool whole = inside(piece, tri[0], tri[1]) && inside(piece, tri[2], tri[3]) && inside(piece, tri[4], tri[5]);
            if (whole || !clip(tri, piece, m_points)) {
                // Wholly inside this piece: the triangle as it is, and no other piece.
                emit(tri[0], tri[1], uvs[a], uvs[a + 1]);
                emit(tri[2], tri[3], uvs[b], uvs[b + 1]);
                emit(tri[4], tri[5], uvs[c], uvs[c + 1]);
                // The pieces do not overlap, so a triangle that lies within one has nothing to
                // gain from the others.
                break;
            }
            const size_t points = m_points.size() / 2;
            // Fewer than three points enclose no area. This includes the empty result for a
            // triangle outside the piece.
            if (points < 3) continue;
            // Barycentric UVs for the new points.
            const float d0 = tri[3] - tri[5], d1 = tri[4] - tri[2], d2 = tri[0] - tri[4], d4 = tri[5] - tri[1];
            const float den = d0 * d2 + d1 * (tri[1] - tri[5]);
            // A triangle without area gives a divisor of 0. With inv at 0 the first two weights
            // are 0 and the third is 1, so the points take the UV of the third corner.
            const float inv = den != 0 ? 1 / den : 0;
            const auto uvAt = [&](size_t p, float& u, float& v) {
                const float c0 = m_points[p * 2] - tri[4], c1 = m_points[p * 2 + 1] - tri[5];
                const float wa = (d0 * c0 + d1 * c1) * inv, wb = (d4 * c0 + d2 * c1) * inv, wc = 1 - wa - wb;
                u = uvs[a] * wa + uvs[b] * wb + uvs[c] * wc;
                v = uvs[a + 1] * wa + uvs[b + 1] * wb + uvs[c + 1] * wc;
            };
            float u0, v0;
            uvAt(0, u0, v0);
            // The cut outline is convex, so a fan from its first point covers it: five points give
            // (0,1,2), (0,2,3) and (0,3,4).
            for (size_t k = 1; k + 1 < points; ++k) {
                float u1, v1, u2, v2;
                uvAt(k, u1, v1);
                uvAt(k + 1, u2, v2);
                emit(m_points[0], m_points[1], u0, v0);
                emit(m_points[k * 2], m_points[k * 2 + 1], u1, v1);
                emit(m_points[(k + 1) * 2], m_points[(k + 1) * 2 + 1], u2, v2);
            }
        }
    }
}

} // namespace skel
