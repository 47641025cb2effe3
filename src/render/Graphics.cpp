/*
 * Sets up the graphics device with its shader programs, meshes and fonts, and composes each frame
 * from the render targets. Initialization comes first, as the other methods do little or nothing
 * without a device. BeginFrame clears the targets and leaves the scene buffer bound for drawing;
 * PostProcess then turns the scene and light targets into the back buffer's picture, and Present
 * shows it. Texts are placed in a 1920 by 1080 space and scaled to the window. GPU objects made
 * here are handles of the device, so Shutdown destroys them before releasing it.
 */
#include "render/Graphics.h"
#include "core/Engine.h"
#include "core/EngineSystem.h"
#include "ecs/World.h"
#include "platform/Window.h"
#include "render/SpriteBatch.h"
#include "render/SpriteFont.h"
#include "render/Text.h"
#include "render/Texture.h"
#include "render/TextureLoader.h"
#include <algorithm>
#include <cstdio>

namespace {
// File stems of the programs, in ShaderType order; Light alone has a geometry stage.
const char* const ProgramNames[ShaderTypeCount] = {
    "Light", "Debug", "Texture", "General", "MultiTexture", "LightMerge",
    "Water", "Instancing", "Aberration", "LerpTexture", "GaussianBlur", "Dissolve"};

// Stems under Assets/Fonts, and also the keys GetFont looks up. A font that fails to load is left
// out of the map without failing initialization.
const char* const FontNames[] = {"asap", "asap72", "journalWritting72", "journalWritting48c"};
} // namespace

// The built-in quad spans -0.5 to 0.5, so doubling it covers clip space from -1 to 1.
Graphics::Graphics() { fullscreenMatrix = Mat4::Scale(2, 2, 1); }
Graphics::~Graphics() = default;

// The size falls back from the window's client area to the engine window's stored size, then to
// 800 by 600. The offscreen device takes precedence over the null device and gets no native
// window. The engine's graphics pointer is set even when this returns false.
bool Graphics::Init() {
    Engine& engine = GetEngine();
    int w = 800, h = 600;
    void* native = nullptr;
    if (engine.window) {
        w = static_cast<int>(engine.window->width);
        h = static_cast<int>(engine.window->height);
        if (Window* window = engine.window->GetWindow()) {
            window->GetClientSize(w, h);
            native = window->NativeHandle();
        }
    }
    bool ok = engine.config.offscreenGraphics ? InitWithDevice(CreateOffscreenGraphicsDevice(), w, h, nullptr)
                                              : InitWith(w, h, native, engine.config.nullGraphics);
    engine.graphics = this;
    return ok;
}

// One blur step is one pixel, capped at a 1920 by 1080 grid: a window 1280 wide steps by 1/1280,
// one 3840 wide by 1/1920. This also discards what AdvanceBlur has added. Both sizes must be at
// least 1, which the callers ensure before calling.
void Graphics::ResetBlurSteps() {
    blurStep = {1.0f / static_cast<float>(std::min(static_cast<int>(windowWidth), 1920)),
                1.0f / static_cast<float>(std::min(static_cast<int>(windowHeight), 1080))};
    blurBaseStep = blurStep;
}

bool Graphics::InitWith(int width, int height, void* nativeWindow, bool nullDevice) {
    return InitWithDevice(nullDevice ? CreateNullGraphicsDevice() : CreateWindowGraphicsDevice(), width, height,
                          nativeWindow);
}

// Takes ownership of the device passed in. Failure to create it is the only case that returns
// false; meshes, programs and fonts are not checked here.
bool Graphics::InitWithDevice(GraphicsDevice* created, int width, int height, void* nativeWindow) {
    windowWidth = static_cast<float>(std::max(width, 1));
    windowHeight = static_cast<float>(std::max(height, 1));
    ResetBlurSteps();
    device.reset(created);
    device->debugOutput = debugOutput;
    if (!device->Create(static_cast<int>(windowWidth), static_cast<int>(windowHeight), nativeWindow)) {
        // Dropping the device lets the null tests in the other methods treat this object as not
        // initialized.
        device.reset();
        return false;
    }
    // Needs the device in place, since the colour is stored both here and in the device.
    SetEnvironmentColour({1, 1, 1, 1});

    // Programs are indexed by ShaderType, so the list must start empty and be filled in that
    // order.
    programs.clear();
    auto makeProgram = [&](int i, const char* defines) {
        auto program = std::make_unique<ShaderProgram>();
        std::string stem = std::string("Shaders/") + ProgramNames[i];
        ProgramDesc desc{stem + "VS.glsl", i == ShaderLight ? stem + "GS.glsl" : "", stem + "PS.glsl",
                         "Shaders/Common.glsl", defines};
        program->program = device->CreateProgram(desc);
        program->hasGeometry = i == ShaderLight;
        program->hasUV = i != ShaderDebug;
        // Composition passes read render targets; wrapping would pull the far edge in.
        program->clampSampler = i == ShaderAberration || i == ShaderGaussianBlur || i == ShaderLightMerge;
        return program;
    };
    for (int i = 0; i < ShaderTypeCount; ++i)
        programs.push_back(makeProgram(i, ""));
    // Kept outside the list, whose length PostProcess compares with ShaderTypeCount.
    unlitMerge = makeProgram(ShaderLightMerge, "#define NO_LIGHT_MAPS");

    builtInMeshes.clear();
    // Texture v is 0 at the top edge and 1 at the bottom. The two triangles share the diagonal
    // from corner 0 to corner 2.
    const VertexPT quad[4] = {{{-0.5f, -0.5f, 0.1f}, {0, 1}}, {{-0.5f, 0.5f, 0.1f}, {0, 0}},
                              {{0.5f, 0.5f, 0.1f}, {1, 0}}, {{0.5f, -0.5f, 0.1f}, {1, 1}}};
    const uint32_t quadIndices[6] = {0, 1, 2, 0, 2, 3};
    const VertexPT line[2] = {{{0, 0, 0}, {0, 0}}, {{1, 0, 0}, {1, 0}}};
    const VertexPT outline[4] = {{{-0.5f, -0.5f, 0}, {0, 1}}, {{-0.5f, 0.5f, 0}, {0, 0}},
                                 {{0.5f, 0.5f, 0}, {1, 0}}, {{0.5f, -0.5f, 0}, {1, 1}}};
    // The strip runs 0, 1, 2, 3 and back to 0 to close the outline. The three zeros after that
    // draw segments of no length.
    const uint32_t outlineIndices[8] = {0, 1, 2, 3, 0, 0, 0, 0};
    builtInMeshes.emplace_back(MakeMesh(quad, sizeof(VertexPT), 4, quadIndices, 6, Topology::TriangleList, false));
    builtInMeshes.emplace_back(MakeMesh(line, sizeof(VertexPT), 2, nullptr, 0, Topology::LineList, false));
    builtInMeshes.emplace_back(MakeMesh(outline, sizeof(VertexPT), 4, outlineIndices, 8, Topology::LineStrip, false));
    // An empty buffer to be filled later, with room for 100 separate lines at two vertices each.
    builtInMeshes.emplace_back(MakeMesh(nullptr, sizeof(VertexPT), 200, nullptr, 0, Topology::LineList, true));

    fullscreenMatrix = Mat4::Scale(2, 2, 1);
    spriteBatch = std::make_unique<SpriteBatch>(device.get());
    fonts.clear();
    for (const char* name : FontNames) {
        auto font = std::make_shared<SpriteFont>();
        if (font->Load(device.get(), std::string("Assets/Fonts/") + name + ".spritefont"))
            fonts[name] = font;
    }
    return true;
}

// Calling it again, or without a successful initialization, does nothing. Every handle is given
// back while the device still exists, and the containers are emptied afterwards.
void Graphics::Shutdown() {
    if (!device)
        return;
    for (auto& entry : fonts)
        device->DestroyTexture(entry.second->Atlas());
    fonts.clear();
    auto dropMesh = [&](Mesh& m) {
        device->DestroyBuffer(m.vertexBuffer);
        device->DestroyBuffer(m.indexBuffer);
    };
    for (auto& m : builtInMeshes)
        dropMesh(*m);
    for (auto& entry : namedMeshes)
        dropMesh(*entry.second);
    for (auto& p : programs)
        device->DestroyProgram(p->program);
    // It is not in the program list, so the loop above does not reach it.
    if (unlitMerge)
        device->DestroyProgram(unlitMerge->program);
    unlitMerge.reset();
    builtInMeshes.clear();
    namedMeshes.clear();
    programs.clear();
    spriteBatch.reset();
    device->Release();
    device.reset();
}

// The device holds its own copy, which others may change during the frame; PostProcess copies it
// back before composing.
void Graphics::SetEnvironmentColour(Vec4 colour) {
    environmentColour = colour;
    if (device)
        device->environmentColour = colour;
}

void Graphics::BeginFrame() {
    composedThisFrame = false;
    if (!device)
        return;
    // Images the loader's workers finished go up between frames, so few wait
    // decoded in memory at once.
    if (TextureLoader* textures = GetEngine().textures)
        textures->UploadDecoded();
    // The scene starts from the clear colour, the other targets from transparent black, so a light
    // target nobody draws into adds no light.
    device->Clear(RenderTarget::SceneBuffer, 0, clearColour);
    device->Clear(RenderTarget::BackBuffer, 0, {0, 0, 0, 0});
    device->Clear(RenderTarget::Auxiliary, 0, {0, 0, 0, 0});
    for (int i = 0; i < GraphicsDevice::LightTargetCount; ++i)
        device->Clear(RenderTarget::Light, i, {0, 0, 0, 0});
    // Scene drawing can start at once after this call, with the scene buffer bound and alpha
    // blending on.
    device->SetRenderTarget(RenderTarget::SceneBuffer);
    device->SetBlendState(BlendState::Alpha);
}

void Graphics::Present() {
    if (device)
        device->Present();
}

void Graphics::Resize(int width, int height) {
    // A minimized window may report a size of 0; clamping to 1 keeps the blur step's division
    // valid.
    windowWidth = static_cast<float>(std::max(width, 1));
    windowHeight = static_cast<float>(std::max(height, 1));
    ResetBlurSteps();
    if (device)
        device->Resize(static_cast<int>(windowWidth), static_cast<int>(windowHeight));
    // Centring the window on the screen is the window system's part of a mode change.
}

// Each call widens the blur by a share of the base step. With scale 0.5, two calls after a reset
// give a step of 1 + 0.5 + 0.5 = 2 pixels. The pass count is replaced, not added to.
void Graphics::AdvanceBlur(float scale, int passes) {
    blurStep = blurStep + blurBaseStep * scale;
    blurPassCount = passes;
}

void Graphics::PostProcess(int mode) {
    // The program list is indexed by ShaderType below, so it must be complete. Returning here also
    // leaves composedThisFrame unset.
    if (!device || programs.size() != ShaderTypeCount || !Quad())
        return;
    GraphicsDevice& d = *device;
    composedThisFrame = true;
    Quad()->Bind();
    // The composition reads what the lighting system last wrote.
    environmentColour = d.environmentColour;
    if (mode == PostBlur) {
        ShaderProgram& blur = *programs[ShaderGaussianBlur];
        blur.constants.param0.f = blurStep.x;
        blur.constants.param1 = blurStep.y;
        d.SetViewports(&d.clampedViewport, 1, d.clampedHeight);
        uint32_t source = d.TargetTexture(RenderTarget::SceneBuffer, 0);
        int written = 1;
        // The two blur targets take turns. With three passes the scene goes into target 1, target
        // 1 into 0, and 0 into 1 again, which is then copied to the back buffer. A pass count of 0
        // or less still runs one pass, so source ends up on a blurred image.
        for (int pass = 1; pass <= std::max(blurPassCount, 1); ++pass) {
            written = pass == 1 ? 1 : 1 - written;
            d.SetRenderTarget(RenderTarget::Blur, written);
            blur.constants.param2 = written;
            // Reading and writing the same texture is undefined; the scene is read first.
            blur.DrawFullscreen(d, fullscreenMatrix, environmentColour, &source, 1);
            // The blur target just read is the one the next pass writes, so it must not stay
            // bound.
            d.BindTexture(0, 0, true);
            source = d.TargetTexture(RenderTarget::Blur, written);
        }
        d.SetRenderTarget(RenderTarget::BackBuffer);
        // The quad's v runs downwards; where render targets store their bottom row first it is turned over.
        programs[ShaderTexture]->DrawFullscreen(d, fullscreenMatrix, {1, 1, 1, 1}, &source, 1,
                                                d.targetsBottomUp ? UVRect{1, -1, 0, 1} : UVRect{1, 1, 0, 0});
    } else if (mode == PostAberration) {
        d.SetRenderTarget(RenderTarget::BackBuffer);
        ShaderProgram& p = *programs[ShaderAberration];
        p.constants.param0.f = aberrationStrength;
        p.constants.param1 = 1; // composition, not a sprite
        uint32_t scene = d.TargetTexture(RenderTarget::SceneBuffer, 0);
        DrawOpaqueComposition(p, &scene, 1);
    } else {
        d.SetRenderTarget(RenderTarget::BackBuffer);
        ShaderProgram& p = *programs[ShaderLightMerge];
        // Light targets that hold nothing add nothing: the merge reads the targets
        // up to the last one that something was drawn into (the program reads as
        // many as parameter 0 says), which gives the same pixels as reading all four.
        int lights = 0;
        // Counts up to the last target in use, not the number in use: with only targets 0 and 2
        // drawn into, lights is 3 and the empty target 1 is read as well.
        for (int i = 0; i < GraphicsDevice::LightTargetCount; ++i)
            if (!d.TargetIsClear(RenderTarget::Light, i))
                lights = i + 1;
        p.constants.param0.i = lights;
        // The scene goes in slot 0 and light target i in slot 1 + i. Entries past the lights in
        // use stay 0 and are not passed on.
        uint32_t inputs[1 + GraphicsDevice::LightTargetCount] = {d.TargetTexture(RenderTarget::SceneBuffer, 0)};
        for (int i = 0; i < lights; ++i)
            inputs[1 + i] = d.TargetTexture(RenderTarget::Light, i);
        // With no light at all the variant built without the light sums does it.
        ShaderProgram& merge = lights == 0 && unlitMerge && unlitMerge->program && p.program ? *unlitMerge : p;
        merge.constants.param0.i = lights;
        DrawOpaqueComposition(merge, inputs, 1 + lights);
    }
    // Leave no target bound for sampling: next frame draws into them.
    for (int slot = 0; slot < 5; ++slot)
        d.BindTexture(slot, 0, false);
}

// The merge and the aberration write alpha 1 over the whole back buffer, so
// blending them in gives exactly what the pass itself gives, and a clear of the
// back buffer before them is painted over: both are left out.
void Graphics::DrawOpaqueComposition(ShaderProgram& program, const uint32_t* textures, int count) {
    GraphicsDevice& d = *device;
    // Without a program nothing would paint over the back buffer, so its clear has to stay.
    if (program.program)
        d.SkipPendingClear(RenderTarget::BackBuffer, 0);
    d.SetBlendState(BlendState::Opaque);
    program.DrawFullscreen(d, fullscreenMatrix, environmentColour, textures, count);
    d.SetBlendState(BlendState::Alpha); // what the back buffer's drawing expects next
}

// The caller owns the mesh. Without a device it gets its counts but no buffers. Indices are
// 32-bit, hence the 4 bytes each, and their buffer is never dynamic.
Mesh* Graphics::MakeMesh(const void* vertices, uint32_t stride, uint32_t vertexCount, const uint32_t* indices,
                         uint32_t indexCount, Topology topology, bool dynamic) {
    auto* mesh = new Mesh();
    mesh->device = device.get();
    mesh->stride = stride;
    mesh->vertexCount = vertexCount;
    mesh->capacity = vertexCount;
    mesh->topology = topology;
    if (device) {
        mesh->vertexBuffer = device->CreateBuffer(vertices, vertexCount * stride, false, dynamic);
        if (indices && indexCount) {
            mesh->indexBuffer = device->CreateBuffer(indices, indexCount * 4, true, false);
            mesh->indexCount = indexCount;
        }
    }
    return mesh;
}

Mesh* Graphics::CreateMesh(const std::string& name, const VertexPCT* vertices, const uint32_t* indices,
                           uint32_t vertexCount, uint32_t indexCount, bool dynamic) {
    Mesh* mesh;
    // Without vertices this makes an empty mesh with room for vertexCount vertices, to be filled
    // later: it is always dynamic and a triangle list, and the indices and the dynamic flag are
    // ignored. With vertices, the flag also picks the topology, a strip for dynamic meshes and a
    // list for the rest.
    if (vertices) {
        mesh = MakeMesh(vertices, sizeof(VertexPCT), vertexCount, indices, indexCount,
                        dynamic ? Topology::TriangleStrip : Topology::TriangleList, dynamic);
    } else {
        mesh = MakeMesh(nullptr, sizeof(VertexPCT), vertexCount, nullptr, 0, Topology::TriangleList, true);
        if (device && !mesh->vertexBuffer)
            std::printf("fail to create buffer\n");
    }
    std::string key = name;
    // A taken name gets a number instead of replacing the older mesh: three meshes called "door"
    // become "door", "door0" and "door1". FindMesh("door") still gives the first, so callers
    // should keep the returned pointer.
    for (int counter = 0; namedMeshes.count(key); ++counter)
        key = name + std::to_string(counter);
    // The map owns the mesh, and the pointer stays valid when the map grows.
    namedMeshes.emplace(key, std::unique_ptr<Mesh>(mesh));
    return mesh;
}

Mesh* Graphics::GetDynamicMesh(const std::string& name) {
    if (Mesh* mesh = FindMesh(name))
        return mesh;
    // The false here has no effect, because a mesh without vertices is made dynamic anyway. 1024
    // is its starting vertex count.
    return CreateMesh(name, nullptr, nullptr, 1024, 0, false);
}

Mesh* Graphics::FindMesh(const std::string& name) {
    auto it = namedMeshes.find(name);
    return it == namedMeshes.end() ? nullptr : it->second.get();
}

// One pixel is enough, since sampling it anywhere gives the same colour. The new texture is not
// recorded here, so it is the caller's to keep; if the upload fails it is still returned, with an
// empty view.
Texture* Graphics::CreateSolidTexture(const std::string& name, const uint8_t rgba[4]) {
    auto* texture = new Texture();
    texture->name = name;
    texture->width = texture->height = 1;
    texture->format = TextureFormat::RGBA8;
    if (device) {
        texture->view = device->CreateTexture(1, 1, TextureFormat::RGBA8, rgba);
        if (!texture->view)
            std::printf("fail to create texture\n");
    }
    return texture;
}

std::shared_ptr<SpriteFont> Graphics::GetFont(const std::string& name) const {
    auto it = fonts.find(name);
    return it == fonts.end() ? nullptr : it->second;
}

// Must run between the sprite batch's Begin and End, as in DrawTexts. In a 1280 by 720 window both
// ratios are 2/3, so position 960, 540 lands on 640, 360. The axes scale separately, so a window
// that is not 16:9 stretches the letters.
void Graphics::DrawText(const Text& text, Vec2 screenPosition) {
    if (!text.font || !spriteBatch)
        return;
    Vec2 ratio{windowWidth / 1920.0f, windowHeight / 1080.0f};
    text.font->DrawString(*spriteBatch, text.text, {screenPosition.x * ratio.x, screenPosition.y * ratio.y},
                          text.colour, 0, text.origin, {text.scale * ratio.x, text.scale * ratio.y});
}

void Graphics::DrawTexts() {
    World* world = GetEngine().world;
    auto* texts = world ? dynamic_cast<ComponentManager<Text>*>(world->GetManager(0, CText)) : nullptr;
    if (!texts || !spriteBatch)
        return;
    spriteBatch->Begin();
    // Text positions count from the screen's centre with y upwards, while the batch counts from
    // the top left with y downwards: position 100, 200 becomes 1060, 340.
    for (const Text& text : texts->components)
        if (text.active)
            DrawText(text, {960.0f + text.position.x, 540.0f - text.position.y});
    spriteBatch->End();
}
