#pragma once
// A float RGBA image painted with signed-distance shapes: anti-aliased edges
// from the distance, a soft bevel and a light direction for the shading.

#include <functional>
#include <string>
#include <vector>

namespace skeleton {

struct Rgb {
    float r, g, b;
};

Rgb Mix(Rgb a, Rgb b, float t);
Rgb Scale(Rgb a, float k);
Rgb Hex(unsigned v);

// Distance in character units from a point to a shape's edge, negative inside.
using Sdf = std::function<float(float x, float y)>;

struct Material {
    Rgb base;             // lit colour
    Rgb shade;            // colour facing away from the light
    Rgb outline{0.08f, 0.06f, 0.07f};
    float outlineWidth = 0.9f; // units
    float bevel = 3.0f;        // units over which the edge rounds off
    float grain = 0.05f;       // fabric/metal noise strength
    float shine = 0.0f;        // specular highlight strength
    float alpha = 1.0f;
    float topLight = 0.0f;     // extra light toward the top of the shape (cloth folds catch light)
};

class Canvas {
public:
    // Covers [x0, x1] x [y0, y1] in character units (y up) at pixelsPerUnit.
    Canvas(float x0, float y0, float x1, float y1, float pixelsPerUnit);

    void paint(const Sdf& shape, const Material& m);
    // A soft additive-looking glow: colour with alpha falling off over radius.
    void glow(float cx, float cy, float radius, Rgb colour, float strength);
    // Spreads edge colours into transparent pixels so filtering shows no dark fringe.
    void bleed(int passes);

    int width() const { return m_w; }
    int height() const { return m_h; }
    const std::vector<float>& pixels() const { return m_px; } // straight RGBA, rows top-down

private:
    void blend(int i, Rgb c, float a);

    float m_x0, m_y1, m_ppu;
    int m_w, m_h;
    std::vector<float> m_px;
};

} // namespace skeleton
