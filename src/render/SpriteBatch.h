#pragma once
// Screen-space textured quads collected between Begin and End and drawn in as few
// device calls as the texture changes allow (deferred: submission order is kept).
#include "core/Math.h"
#include "platform/GraphicsDevice.h"
#include <vector>

// A pixel rectangle of a texture; `x, y` is the top-left corner.
struct PixelRect {
    float x = 0, y = 0, width = 0, height = 0;
};

class SpriteBatch {
public:
    explicit SpriteBatch(GraphicsDevice* device) : m_device(device) {}

    void Begin();
    // Draws `source` of a texture `textureWidth` x `textureHeight` pixels with its
    // `origin` (pixels of the source) at `position`, rotated (radians) and scaled.
    void Draw(uint32_t texture, float textureWidth, float textureHeight, const PixelRect& source, Vec2 position,
              Vec4 colour, float rotation, Vec2 origin, Vec2 scale);
    void End();

    uint32_t QuadsDrawnLastEnd() const { return m_lastQuads; }

private:
    struct Run {
        uint32_t texture;
        uint32_t firstQuad, quadCount;
    };
    GraphicsDevice* m_device;
    std::vector<SpriteVertex> m_vertices;
    std::vector<Run> m_runs;
    bool m_begun = false;
    uint32_t m_lastQuads = 0;
};
