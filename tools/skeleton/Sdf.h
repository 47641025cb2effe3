/*
 * Builds shapes as functions that take a point and return its distance to the edge. The primitives
 * capture their numbers by value, and the combinators wrap copies of other shapes, so results can
 * be nested and kept freely.
 */
#pragma once
// Signed-distance primitives in character units (negative inside).

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "Canvas.h"

namespace skeleton::sdf {

inline Sdf Circle(float cx, float cy, float r) {
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}

// A segment from a to b whose radius goes from ra to rb (a rounded cone).
inline Sdf Capsule(float ax, float ay, float bx, float by, float ra, float rb) {
    return [=](float x, float y) {
        const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
        const float len2 = dx * dx + dy * dy;
        // A segment of zero length would divide by zero; t = 0 makes it a circle of radius ra.
        const float t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.0f, 1.0f) : 0.0f;
        return std::hypot(px - dx * t, py - dy * t) - (ra + (rb - ra) * t);
    };
}

inline Sdf Ellipse(float cx, float cy, float rx, float ry) {
    return [=](float x, float y) {
        const float nx = (x - cx) / rx, ny = (y - cy) / ry;
        const float k = std::hypot(nx, ny);
        // Along the longer axis this understates distance: with radii 5.8 and 8.6, a point 1 unit
        // past the top gives about 0.67.
        return (k - 1) * std::min(rx, ry); // close enough near the edge, where it matters
    };
}

inline Sdf RoundBox(float cx, float cy, float hw, float hh, float r) {
    return [=](float x, float y) {
        // Shrinks the box by r before the final subtraction grows it back, so r must not exceed
        // either half-size.
        const float qx = std::fabs(x - cx) - hw + r, qy = std::fabs(y - cy) - hh + r;
        return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
    };
}

// Closed polygon, points in order.
inline Sdf Polygon(std::vector<std::pair<float, float>> pts) {
    return [pts = std::move(pts)](float x, float y) {
        float d = 1e9f, s = 1;
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            const float ex = pts[j].first - pts[i].first, ey = pts[j].second - pts[i].second;
            const float wx = x - pts[i].first, wy = y - pts[i].second;
            // Two equal neighbouring points would make this 0 / 0, so do not repeat the first
            // point at the end.
            const float t = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
            d = std::min(d, std::hypot(wx - ex * t, wy - ey * t));
            // Each edge crossed by a sideways ray flips the sign, so either winding order works.
            const bool c1 = y >= pts[i].second, c2 = y < pts[j].second, c3 = ex * wy > ey * wx;
            if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
        }
        return s * d;
    };
}

inline Sdf Union(Sdf a, Sdf b, float smooth = 0) {
    return [=](float x, float y) {
        const float da = a(x, y), db = b(x, y);
        if (smooth <= 0) return std::min(da, db);
        // Shapes blend only where their distances differ by less than smooth. Where they are
        // equal, the result drops by smooth / 4, so 4 fills the seam by 1 unit.
        const float h = std::clamp(0.5f + 0.5f * (db - da) / smooth, 0.0f, 1.0f);
        return db + (da - db) * h - smooth * h * (1 - h);
    };
}

inline Sdf Subtract(Sdf a, Sdf b) {
    return [=](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}

inline Sdf Intersect(Sdf a, Sdf b) {
    return [=](float x, float y) { return std::max(a(x, y), b(x, y)); };
}

} // namespace skeleton::sdf
