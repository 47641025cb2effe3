#pragma once
// The graphics system: the device, its twelve programs, the built-in and named
// meshes, the sprite batch, the fonts, and the end-of-frame composition.
//
// Render targets (SetRenderTarget on the device):
//   BackBuffer   alpha blend, main viewport, the window (sRGB)
//   SceneBuffer  window-size RGBA16F; the world is drawn here
//   Light i      four RGBA16F targets clamped to 1920 x 1080, 16 light viewports
//   Auxiliary    window-size at start-up (published as "TileSetRT"); water draws here
//   Blur i       two clamped targets for the ping-pong blur
#include "core/ISystem.h"
#include "core/Math.h"
#include "platform/GraphicsDevice.h"
#include "render/Mesh.h"
#include "render/ShaderProgram.h"
#include "render/ShaderType.h"
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class SpriteBatch;
class SpriteFont;
struct Text;
struct Texture;

enum PostMode : int32_t { PostLightMerge = 0, PostAberration = 1, PostBlur = 2 };

class Graphics : public ISystem {
public:
    static constexpr uint8_t FlagWorldDrawing = 1;
    static constexpr int BuiltInMeshCount = 4;

    Graphics();
    ~Graphics() override;
    std::string GetName() override { return "Graphics"; }
    // Reads the window size from the window system; the null device when the engine
    // config asks for it.
    bool Init() override;
    // The same with the size and native window given (tests and benchmarks).
    bool InitWith(int width, int height, void* nativeWindow, bool nullDevice);
    // The same on a device made by the caller (taken over).
    bool InitWithDevice(GraphicsDevice* created, int width, int height, void* nativeWindow);
    void Shutdown() override;

    void BeginFrame();
    void Present();
    void Resize(int width, int height);
    void PostProcess(int mode);
    void AdvanceBlur(float scale, int passes);

    // Always VertexPCT. A taken name gets "0", "1", ... appended until one is free.
    Mesh* CreateMesh(const std::string& name, const VertexPCT* vertices, const uint32_t* indices,
                     uint32_t vertexCount, uint32_t indexCount, bool dynamic);
    // The named mesh, created empty (1024 CPU-writable vertices) on first use.
    Mesh* GetDynamicMesh(const std::string& name);
    Mesh* FindMesh(const std::string& name);
    // A 1x1 texture of the four bytes; the caller owns the record.
    Texture* CreateSolidTexture(const std::string& name, const uint8_t rgba[4]);

    // One text: 1920 x 1080 placement scaled to the window. The batch must have begun.
    void DrawText(const Text& text, Vec2 screenPosition);
    // Every enabled shared Text, centred UI coordinates (y up) to screen, in one batch.
    void DrawTexts();
    std::shared_ptr<SpriteFont> GetFont(const std::string& name) const;

    ShaderProgram* Program(int shader) {
        return shader >= 0 && shader < static_cast<int>(programs.size()) ? programs[shader].get() : nullptr;
    }
    Mesh* Quad() { return builtInMeshes.empty() ? nullptr : builtInMeshes[0].get(); }
    GraphicsDevice* Device() { return device.get(); }

    Mat4 fullscreenMatrix;                 // unit quad onto the whole viewport
    std::unique_ptr<GraphicsDevice> device;
    Vec4 clearColour{0.1f, 0.2f, 0.3f, 1.0f};
    Vec4 environmentColour{1, 1, 1, 1};    // mirrored in the device; lighting fades it
    float aberrationStrength = 0;
    uint8_t flags = FlagWorldDrawing;
    bool composedThisFrame = false; // PostProcess has drawn into the back buffer since BeginFrame
    std::vector<std::unique_ptr<Mesh>> builtInMeshes;
    std::vector<std::unique_ptr<ShaderProgram>> programs; // by ShaderType
    std::unique_ptr<ShaderProgram> unlitMerge; // LightMerge built for light targets that hold nothing
    std::unordered_map<std::string, std::unique_ptr<Mesh>> namedMeshes;
    std::unique_ptr<SpriteBatch> spriteBatch;
    std::unordered_map<std::string, std::shared_ptr<SpriteFont>> fonts;
    float windowWidth = 0, windowHeight = 0;
    Vec2 blurStep;       // texel offset of the blur
    Vec2 blurBaseStep;   // AdvanceBlur adds multiples of it
    int blurPassCount = 10;
    bool debugOutput = false; // set before Init: debug context, errors counted

private:
    Mesh* MakeMesh(const void* vertices, uint32_t stride, uint32_t vertexCount, const uint32_t* indices,
                   uint32_t indexCount, Topology topology, bool dynamic);
    void SetEnvironmentColour(Vec4 colour);
    void DrawOpaqueComposition(ShaderProgram& program, const uint32_t* textures, int count);
    void ResetBlurSteps();
};
