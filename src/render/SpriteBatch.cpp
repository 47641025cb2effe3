/*
 * Collects quads between Begin and End, already scaled and rotated on the CPU, and merges
 * neighbours with the same texture into runs that End submits with one device call each; a Draw
 * outside the pair does nothing.
 */
#include "render/SpriteBatch.h"
#include "platform/StableMath.h"
#include <cmath>

void SpriteBatch::Begin() {
    m_vertices.clear();
    m_runs.clear();
    m_begun = true;
}

void SpriteBatch::Draw(uint32_t texture, float textureWidth, float textureHeight, const PixelRect& source,
                       Vec2 position, Vec4 colour, float rotation, Vec2 origin, Vec2 scale) {
    if (!m_begun || textureWidth <= 0 || textureHeight <= 0)
        return;
    float c = stable::Cos(rotation), s = stable::Sin(rotation);
    const float cornerX[4] = {0, source.width, source.width, 0};
    const float cornerY[4] = {0, 0, source.height, source.height};
    for (int k = 0; k < 4; ++k) {
        // Subtracting the origin before scaling and rotating makes it the pivot: that source pixel
        // lands on `position`.
        float lx = (cornerX[k] - origin.x) * scale.x;
        float ly = (cornerY[k] - origin.y) * scale.y;
        SpriteVertex v;
        v.x = position.x + lx * c - ly * s;
        v.y = position.y + lx * s + ly * c;
        v.u = (source.x + cornerX[k]) / textureWidth;
        v.v = (source.y + cornerY[k]) / textureHeight;
        v.r = colour.x;
        v.g = colour.y;
        v.b = colour.z;
        v.a = colour.w;
        m_vertices.push_back(v);
    }
    uint32_t quad = static_cast<uint32_t>(m_vertices.size() / 4 - 1);
    // Only the last run can grow, which keeps submission order: textures A, A, B, A give three
    // runs with firstQuad 0, 2 and 3.
    if (m_runs.empty() || m_runs.back().texture != texture)
        m_runs.push_back({texture, quad, 0});
    ++m_runs.back().quadCount;
}

void SpriteBatch::End() {
    if (!m_begun)
        return;
    m_begun = false;
    m_lastQuads = static_cast<uint32_t>(m_vertices.size() / 4);
    if (!m_device)
        return;
    for (const Run& run : m_runs)
        m_device->DrawSpriteQuads(run.texture, m_vertices.data() + run.firstQuad * 4, run.quadCount);
}
