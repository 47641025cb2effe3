#pragma once
// One of the twelve programs and its draw operations.
#include "platform/GraphicsDevice.h"
#include "render/Sprite.h"

struct Texture;

// A texture-coordinate rectangle: (u, v) -> (su * u + tu, sv * v + tv).
struct UVRect {
    float su = 1, sv = 1, tu = 0, tv = 0;
    bool operator==(const UVRect&) const = default;
};

// The rectangle of `frame` in the texture's grid: the identity for one frame, the
// top-left cell for a frame out of range.
UVRect FrameRect(const Texture* texture, int32_t frame);

// The device texture to bind for a catalogue record; an image of the list is
// decoded and uploaded on its first draw.
uint32_t TextureView(const Texture* texture);

// The two layers' rectangles of a sprite draw: frame, pair layer, UV override and flip.
void SpriteUV(const Texture* texture, int32_t frame, int32_t flip, const UVData* uvData, UVRect& uv0, UVRect& uv1);

struct ShaderProgram {
    uint32_t program = 0;     // device handle; 0: failed to build, draws nothing
    bool hasGeometry = false;
    bool hasUV = true;        // false for Debug: no UVConstants, no sampler
    bool clampSampler = false; // aberration reads the scene edge-clamped
    ObjectConstants constants;
    UVConstants uv;

    void DrawSprite(GraphicsDevice& device, uint32_t indexCount, uint32_t vertexCount, const Mat4& transform,
                    Vec4 colour, const Texture* texture, int32_t flip, int32_t frame, const UVData* uvData,
                    float parameter);
    void DrawLight(GraphicsDevice& device, uint32_t indexCount, uint32_t vertexCount, const Mat4& transform,
                   Vec4 colour, const Texture* texture);
    // Composition passes: the unit quad over the whole bound viewport. `uv0` maps the
    // quad's coordinates (v down) into the first texture.
    void DrawFullscreen(GraphicsDevice& device, const Mat4& transform, Vec4 colour, const uint32_t* textures,
                        int textureCount, UVRect uv0 = {});
};

void WriteTransform(ObjectConstants& constants, const Mat4& m);
void WriteUV(float (&out)[16], const UVRect& r);
