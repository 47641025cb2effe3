#pragma once
// The drawing device the game sees. Three back ends sit beside this file:
// gl/ (OpenGL 3.3 core, the game's on Linux), d3d11/ (Direct3D 11, on Windows)
// and null/ (no GPU calls, for headless logic tests). Both share the size rules and render-target choice below; a back end only
// turns them into API calls. Every GPU object is an opaque 32-bit handle (0 = none).
#include "core/Math.h"
#include "render/Mesh.h"
#include "render/Texture.h"
#include <cstdint>
#include <string>

enum class RenderTarget : int32_t { BackBuffer = 0, SceneBuffer = 1, Light = 2, Auxiliary = 3, Blur = 4 };
enum class BlendState : int32_t { Alpha, Additive, Opaque };
enum class RasterState : int32_t { Normal, Mirrored };

// Top-left origin, pixels.
struct Viewport {
    float x = 0, y = 0, width = 0, height = 0, minDepth = 0, maxDepth = 1;
};

// Per-draw constants, byte for byte as the programs' ObjectConstants block reads them.
struct ObjectConstants {
    Vec4 colour{0, 0, 0, 1};
    float transform[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; // column after column
    union {
        float f;
        int32_t i;
    } param0 = {0.0f}; // sprite parameter; light count for the merge; blur step x
    float param1 = 0;  // blur step y; 1 marks the aberration composition
    int32_t param2 = 0; // blur direction
    float pad = 0;
};
static_assert(sizeof(ObjectConstants) == 96);

// Two texture-coordinate transforms, each row by row (su,0,0,tu),(0,sv,0,tv),...
struct UVConstants {
    float uv0[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float uv1[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};
static_assert(sizeof(UVConstants) == 128);

// The files of one program; an empty geometry path means none. `common` is put
// into every stage after its #version line (the shared uniform blocks), after
// `defines` (lines such as "#define NAME", for a variant of the same files).
struct ProgramDesc {
    std::string vertex, geometry, pixel;
    std::string common;
    std::string defines;
};

// Sprite-batch vertex, in back-buffer pixels (origin top-left, y down).
struct SpriteVertex {
    float x, y;
    float u, v;
    float r, g, b, a;
};

class GraphicsDevice {
public:
    static constexpr int LightTargetCount = 4;
    static constexpr int BlurTargetCount = 2;
    static constexpr int LightViewportCount = 16;
    static constexpr int MaxTargetWidth = 1920; // lighting and blur never exceed the reference view
    static constexpr int MaxTargetHeight = 1080;

    virtual ~GraphicsDevice() = default;

    // Context, targets and states for a window of this size. `window` is the back
    // end's native window (null for the null device). False: everything released.
    bool Create(int width, int height, void* window);
    // New back-buffer, scene, light and blur sizes; the auxiliary target keeps its size.
    void Resize(int width, int height);
    virtual void Release() = 0;

    // Binds a target as the drawing destination (see the table in Graphics.h).
    void SetRenderTarget(RenderTarget target, int index = 0);
    void TargetSize(RenderTarget target, int& w, int& h) const;

    // Viewports bound together (top-left origin in a target `targetHeight` tall); a back
    // end without viewport arrays uses the first.
    virtual void SetViewports(const Viewport* viewports, int count, int targetHeight) = 0;
    virtual void SetBlendState(BlendState state) = 0;
    virtual void SetRasterState(RasterState state) = 0;
    // A back end may put the clear off until the target is next drawn into or
    // read, and skip it when the target already holds that colour.
    virtual void Clear(RenderTarget target, int index, Vec4 colour) = 0;
    // The sampleable texture of a target (not the back buffer).
    virtual uint32_t TargetTexture(RenderTarget target, int index) const = 0;
    // True when the target is known to hold transparent black everywhere:
    // cleared (or never used) and not drawn into since.
    virtual bool TargetIsClear(RenderTarget target, int index) const { return false; }
    // The next draw into the target covers every pixel with an opaque result
    // that does not depend on what is there (the composition passes): a clear
    // still waiting for the target is not needed.
    virtual void SkipPendingClear(RenderTarget target, int index) {}

    // Textures. Pixels are tightly packed RGBA8 rows, top row first.
    virtual uint32_t CreateTexture(uint32_t w, uint32_t h, TextureFormat format, const void* pixels) = 0;
    virtual void GenerateMips(uint32_t texture) = 0; // full chain, trilinear
    // A texture and its mip chain made by the caller: `levels` images, each half
    // the one before (rounded down, at least 1), packed one after another.
    virtual uint32_t CreateTextureWithMips(uint32_t w, uint32_t h, TextureFormat format, const void* chain,
                                           uint32_t levels) {
        uint32_t texture = CreateTexture(w, h, format, chain);
        if (texture && levels > 1)
            GenerateMips(texture);
        return texture;
    }
    // How many of a texture's levels sampling may use, from level 0.
    virtual void UseMipLevels(uint32_t texture, uint32_t levels) {}
    virtual void DestroyTexture(uint32_t texture) = 0;

    // Buffers: vertex or 32-bit index data; null data makes an empty buffer.
    virtual uint32_t CreateBuffer(const void* data, uint32_t bytes, bool indices, bool dynamic) = 0;
    virtual void UpdateBuffer(uint32_t buffer, const void* data, uint32_t bytes) = 0;
    virtual void DestroyBuffer(uint32_t buffer) = 0;
    virtual void BindMesh(const Mesh& mesh) = 0;

    // Reads and builds a program; on a missing file or a compile or link error one line
    // names the file and the log, and 0 comes back (that program then draws nothing).
    virtual uint32_t CreateProgram(const ProgramDesc& desc) = 0;
    virtual void DestroyProgram(uint32_t program) = 0;
    virtual void UseProgram(uint32_t program) = 0;
    virtual void SetConstants(const ObjectConstants& object, const UVConstants* uv) = 0;
    // Texture 0 unbinds the slot. `clamp`: clamp-to-edge in u and v, else wrap.
    virtual void BindTexture(int slot, uint32_t texture, bool clamp) = 0;
    virtual void Draw(uint32_t indexCount, uint32_t vertexCount) = 0;

    // The sprite batch's one primitive: textured quads (4 vertices each, clockwise
    // from top-left) into the bound target, in its pixel coordinates, alpha blended.
    virtual void DrawSpriteQuads(uint32_t texture, const SpriteVertex* vertices, uint32_t quadCount) = 0;

    virtual void Present() = 0;
    // The back buffer's pixels, rows top first, RGBA8; false where there is none.
    virtual bool ReadBackBuffer(int x, int y, int w, int h, uint8_t* rgba) { return false; }
    // Error messages the API's debug output reported since creation.
    virtual int DebugErrorCount() const { return 0; }

    int width = 0, height = 0;               // back buffer, scene target
    int clampedWidth = 0, clampedHeight = 0; // light and blur targets
    int auxWidth = 0, auxHeight = 0;         // fixed at creation
    Viewport mainViewport;
    Viewport clampedViewport;
    Viewport lightViewports[LightViewportCount]; // 4 x 4 grid over the clamped size
    Vec4 environmentColour{1, 1, 1, 1};
    bool debugOutput = false; // ask for a debug context and count its errors
    // Render targets hold their bottom row first (OpenGL); Direct3D's hold the top one first.
    bool targetsBottomUp = true;

protected:
    virtual bool CreateDevice(void* window) = 0; // sizes are set when this runs
    virtual void CreateTargets(bool withAuxiliary) = 0;
    virtual void BindTarget(RenderTarget target, int index) = 0;
private:
    void ComputeSizes(int w, int h);
};

// The device of the platform the game is built for, on its window (OpenGL on
// Linux, Direct3D 11 on Windows), and the same without a window.
GraphicsDevice* CreateWindowGraphicsDevice();
GraphicsDevice* CreateOffscreenGraphicsDevice();
GraphicsDevice* CreateGlGraphicsDevice();
// OpenGL without a window (EGL, surfaceless): the back buffer is a texture of its own.
GraphicsDevice* CreateOffscreenGlGraphicsDevice();
GraphicsDevice* CreateNullGraphicsDevice();
