#pragma once
// The drawing library the painters share: materials, lighting passes and lettering styles.
#include <string>

#include "Canvas.h"
#include "Noise.h"
#include "Shapes.h"
#include "Text.h"

// Paints an anti-aliased shape evaluated only inside the box [x0, x1) × [y0, y1): small shapes on big
// canvases stay cheap. colorAt(x, y) gives the straight-alpha colour.
template <class Sdf, class Col>
void FillShape(Canvas& c, float x0, float y0, float x1, float y1, Sdf sdf, Col colorAt, float soft = 1.0f)
{
    int ix0 = std::max(0, int(std::floor(x0))), iy0 = std::max(0, int(std::floor(y0)));
    int ix1 = std::min(c.Width(), int(std::ceil(x1))), iy1 = std::min(c.Height(), int(std::ceil(y1)));
    for (int y = iy0; y < iy1; ++y)
        for (int x = ix0; x < ix1; ++x)
        {
            float px = float(x) + 0.5f, py = float(y) + 0.5f;
            float k = Clamp01(0.5f - sdf(px, py) / soft);
            if (k > 0.0f) c.Over(x, y, colorAt(px, py), k);
        }
}

// A soft round dab (Gaussian falloff) of radius r: stars, sparks, light spots.
void Dab(Canvas& c, float cx, float cy, float r, Rgba color);

// Colours of one stone or material family.
struct Palette
{
    Rgba dark, mid, light, accent; // accent: moss, verdigris or gold
};

Palette RuinStone();   // warm sandstone ruins
Palette CaveStone();   // cool blue-grey jungle cave
Palette Bronze();      // metal fittings and the emblem ring
Palette Parchment();   // journal pages
Palette Leather();     // journal cover

// Vertical gradient through three colours (t = 0 top, 0.5 middle, 1 bottom).
Rgba Gradient3(Rgba top, Rgba middle, Rgba bottom, float t);

// Weathered material colour at a pixel: fbm mottling between dark and light, with grain.
Rgba Material(const Palette& p, float x, float y, float scale, uint32_t seed, float grain = 0.08f);

// Lighting passes over what is already painted inside the mask.
void DropShadow(Canvas& c, const Mask& shape, float dx, float dy, float blur, Rgba color);
void OuterGlow(Canvas& c, const Mask& shape, float radius, Rgba color, float strength = 1.0f);
// Light from the upper left on a height field made from the shape's blurred edge.
void Bevel(Canvas& c, const Mask& shape, float width, float highlight, float shadow);
// Darkens towards the borders: strength 0..1, inner radius as a fraction of the half diagonal.
void Vignette(Canvas& c, float strength, float inner = 0.45f);
// Speckles and moss patches where noise allows, only inside the mask.
void Moss(Canvas& c, const Mask& where, Rgba moss, float amount, float scale, uint32_t seed);

// A lettering style: gradient fill, outline, drop shadow and glow, all optional.
struct TextStyle
{
    Face face = Face::SansBold;
    Rgba top = Hex(0xFFFFFF), bottom = Hex(0xFFFFFF);
    Rgba outline{};        // alpha 0: none
    float outlineWidth = 0;
    Rgba shadow{};         // alpha 0: none
    float shadowDx = 0, shadowDy = 3, shadowBlur = 4;
    Rgba glow{};           // alpha 0: none
    float glowRadius = 0;
    float tracking = 0;    // extra pixels between letters
    bool engrave = false;  // carved look: inner shadow at the top edge
};

// Draws text centred on (cx, cy) at px (shrunk to fit maxWidth when given).
void Label(Canvas& c, TextRenderer& text, const std::string& s, const TextStyle& style, float px, float cx, float cy,
           float maxWidth = 0.0f, Align align = Align::Center);

// Full-surface pieces several images use.
void NightSky(Canvas& c, uint32_t seed, float horizon);        // gradient, stars, moon, haze
void RuinsSilhouette(Canvas& c, uint32_t seed, float baseY, float height, Rgba color, float detail);
void JungleFronds(Canvas& c, uint32_t seed, Rgba color, float density); // hanging leaves from the top and sides

// The game's emblem: a bronze ring around a carved stone disc with a glowing gate and gem.
void Emblem(Canvas& c, float cx, float cy, float r, uint32_t seed);

// A stone tablet with bevel and moss (buttons, plates); glow tints its edge when highlighted.
void StoneTablet(Canvas& c, float cx, float cy, float hx, float hy, float radius, const Palette& p, uint32_t seed,
                 float highlight);
// An aged sheet of paper with a torn soft edge.
void ParchmentSheet(Canvas& c, float cx, float cy, float hx, float hy, uint32_t seed);
