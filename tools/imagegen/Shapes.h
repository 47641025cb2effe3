#pragma once
// Signed distance functions (negative inside), in pixels, for anti-aliased shapes.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

struct Vec2
{
    float x = 0, y = 0;
};

inline float Length(float x, float y) { return std::sqrt(x * x + y * y); }

inline float SdCircle(float x, float y, float cx, float cy, float r) { return Length(x - cx, y - cy) - r; }

// Box centred at (cx, cy) with half extents (hx, hy) and corner radius r.
inline float SdRoundBox(float x, float y, float cx, float cy, float hx, float hy, float r)
{
    float qx = std::fabs(x - cx) - hx + r, qy = std::fabs(y - cy) - hy + r;
    return Length(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
}

// Capsule around the segment a-b with radius r.
inline float SdSegment(float x, float y, float ax, float ay, float bx, float by, float r)
{
    float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    float t = std::clamp((px * dx + py * dy) / std::max(dx * dx + dy * dy, 1e-6f), 0.0f, 1.0f);
    return Length(px - dx * t, py - dy * t) - r;
}

inline float SdRing(float x, float y, float cx, float cy, float r, float thickness)
{
    return std::fabs(Length(x - cx, y - cy) - r) - thickness * 0.5f;
}

// Any simple polygon (even-odd inside test).
inline float SdPolygon(float x, float y, const std::vector<Vec2>& p)
{
    float d = 1e9f, s = 1.0f;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
    {
        float ex = p[j].x - p[i].x, ey = p[j].y - p[i].y, wx = x - p[i].x, wy = y - p[i].y;
        float t = std::clamp((wx * ex + wy * ey) / std::max(ex * ex + ey * ey, 1e-6f), 0.0f, 1.0f);
        float bx = wx - ex * t, by = wy - ey * t;
        d = std::min(d, bx * bx + by * by);
        bool c1 = y >= p[i].y, c2 = y < p[j].y, c3 = ex * wy > ey * wx;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

// Regular star or polygon: n points, outer radius ro, inner radius ri, rotated by angle.
inline std::vector<Vec2> StarPoints(float cx, float cy, int n, float ro, float ri, float angle)
{
    std::vector<Vec2> p;
    int count = ri > 0.0f ? n * 2 : n;
    for (int i = 0; i < count; ++i)
    {
        float a = angle + 6.2831853f * float(i) / float(count);
        float r = (ri > 0.0f && (i & 1)) ? ri : ro;
        p.push_back({cx + std::cos(a) * r, cy + std::sin(a) * r});
    }
    return p;
}
