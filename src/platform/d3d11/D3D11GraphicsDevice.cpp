// The Direct3D 11 back end of GraphicsDevice, on a Win32 window or offscreen.
//
//   device      hardware driver (WARP when there is none), DXGI swap chain with
//               an sRGB back buffer, discard model, no vsync; offscreen: the
//               back buffer is a texture of its own
//   targets     RGBA16F textures with render-target and shader-resource views,
//               on fixed texture handles 1 to 8
//   programs    HLSL files from Shaders/ (the .glsl names of the request with
//               .hlsl), Common.hlsl before each stage, compiled with D3DCompile
//               (d3dcompiler_47, loaded by name) for shader model 4
//   meshes      one input layout per vertex format: a mesh without colours
//               reads a white one from a buffer of stride 0
//   batch       the sprite batch's own small program and streaming buffers
#include "platform/GraphicsDevice.h"
#include "platform/ShaderText.h"
#include <windows.h>
#include <d3d11.h>
#include <d3dcompiler.h>
#include <dxgi.h>
#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

namespace {

// Takes the pointer by reference and empties it, so a second release does nothing and later null
// checks see that the object is gone.
template <typename T>
void SafeRelease(T*& p) {
    if (p)
        p->Release();
    p = nullptr;
}

// The request names the GLSL files; the HLSL ones sit beside them.
std::string HlslPath(const std::string& glsl) {
    // Swaps just the ending: "a/post.glsl" becomes "a/post.hlsl". A name without that ending, or
    // one that is nothing but the ending, comes back unchanged.
    const std::string ext = ".glsl";
    if (glsl.size() > ext.size() && glsl.compare(glsl.size() - ext.size(), ext.size(), ext) == 0)
        return glsl.substr(0, glsl.size() - ext.size()) + ".hlsl";
    return glsl;
}

using CompileFn = HRESULT(WINAPI*)(LPCVOID, SIZE_T, LPCSTR, const D3D_SHADER_MACRO*, ID3DInclude*, LPCSTR, LPCSTR,
                                   UINT, UINT, ID3DBlob**, ID3DBlob**);

// The shader compiler ships with Windows (d3dcompiler_47 since 8.1).
CompileFn LoadCompiler() {
    // The newer library is tried first. The one that provides the function stays loaded, because
    // the returned pointer leads into its code.
    for (const wchar_t* name : {L"d3dcompiler_47.dll", L"d3dcompiler_43.dll"})
        if (HMODULE library = LoadLibraryW(name))
            if (auto compile = reinterpret_cast<CompileFn>(reinterpret_cast<void*>(GetProcAddress(library, "D3DCompile"))))
                return compile;
    return nullptr;
}

// "#define NAME [VALUE]" lines as the compiler's macros.
struct Macros {
    // The list points into these strings. It is therefore filled after parsing, when the vectors
    // no longer grow, and a copy of this struct would still point at the strings of the original.
    std::vector<std::string> names, values;
    std::vector<D3D_SHADER_MACRO> list;
    explicit Macros(const std::string& defines) {
        std::istringstream lines(defines);
        std::string word, name, value;
        // With the lines "#define LIGHTS 4" and "#define FOG", each ended by a newline, the list
        // holds LIGHTS as 4 and FOG as 1. Words outside a define are skipped.
        while (lines >> word) {
            if (word != "#define" || !(lines >> name))
                continue;
            std::getline(lines, value);
            // For a value of nothing but spaces the search finds no position and the erase empties
            // the string, which is then handed on as 1.
            value.erase(0, value.find_first_not_of(' '));
            names.push_back(name);
            values.push_back(value.empty() ? "1" : value);
        }
        for (size_t i = 0; i < names.size(); ++i)
            list.push_back({names[i].c_str(), values[i].c_str()});
        // The compiler reads entries until it meets this pair of nulls, so it is needed even when
        // there are no defines.
        list.push_back({nullptr, nullptr});
    }
};

// Turns pixel positions with y downwards into clip space. On a target of 1280 x 720, the point
// (320, 180) becomes (-0.5, 0.5). The register numbers must match the slots that DrawSpriteQuads
// fills: constants 0, texture 0 and sampler 0.
const char* BatchSource = R"(
cbuffer Target : register(b0) { float4 targetSize; };
Texture2D tex0 : register(t0);
SamplerState sampler0 : register(s0);
struct In { float2 position : POSITION; float2 uv : TEXCOORD0; float4 colour : COLOR; };
struct Out { float4 position : SV_Position; float2 uv : TEXCOORD0; float4 colour : COLOR; };
Out vs(In v) {
    Out o;
    o.position = float4(v.position.x / targetSize.x * 2.0 - 1.0, 1.0 - v.position.y / targetSize.y * 2.0, 0.0, 1.0);
    o.uv = v.uv;
    o.colour = v.colour;
    return o;
}
float4 ps(Out i) : SV_Target { return tex0.Sample(sampler0, i.uv) * i.colour; }
)";

// Owns one reference to the texture and one to its view. Copying the struct does not add
// references, so just one copy may be released.
struct TextureRecord {
    ID3D11Texture2D* texture = nullptr;
    ID3D11ShaderResourceView* view = nullptr;
    // The size after MakeTexture raised zeros to 1, and the number of levels that the driver
    // really allocated; UseMipLevels clamps against the latter.
    uint32_t width = 0, height = 0, levels = 1;
    DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
    // Marks a slot taken by AddTexture. The slots of the render targets leave it false, and
    // TextureAt lets them through by their handle.
    bool live = false;
};

struct BufferRecord {
    ID3D11Buffer* buffer = nullptr;
    // The allocated size, to which UpdateBuffer cuts what it is given.
    uint32_t bytes = 0;
    // Decides how UpdateBuffer writes: by mapping, or by UpdateSubresource.
    bool dynamic = false;
};

// Both layouts are checked against the vertex shader's inputs when the program is made, so Draw
// can choose one by vertex stride. The sprite batch keeps its own single layout in layoutPT.
struct ProgramRecord {
    ID3D11VertexShader* vertex = nullptr;
    ID3D11PixelShader* pixel = nullptr;
    ID3D11InputLayout* layoutPT = nullptr;  // VertexPT meshes, colour from the white buffer
    ID3D11InputLayout* layoutPCT = nullptr; // VertexPCT meshes
    void Release() {
        SafeRelease(vertex);
        SafeRelease(pixel);
        SafeRelease(layoutPT);
        SafeRelease(layoutPCT);
    }
};

// Holds the view for drawing; the texture and the view for reading lie in m_textures under the
// handle.
struct D3DTarget {
    ID3D11RenderTargetView* view = nullptr;
    uint32_t handle = 0; // its texture's handle, fixed
    int width = 0, height = 0;
};

// Any format not named here becomes plain 8-bit RGBA without sRGB conversion.
DXGI_FORMAT FormatOf(TextureFormat format) {
    switch (format) {
    case TextureFormat::RGBA8_sRGB: return DXGI_FORMAT_R8G8B8A8_UNORM_SRGB;
    case TextureFormat::RGBA16F: return DXGI_FORMAT_R16G16B16A16_FLOAT;
    default: return DXGI_FORMAT_R8G8B8A8_UNORM;
    }
}
// Covers the formats that FormatOf can return: four half floats take 8 bytes, four 8-bit channels
// take 4. A new format there needs its size here, or the row pitch in MakeTexture goes wrong.
uint32_t BytesPerPixel(DXGI_FORMAT format) { return format == DXGI_FORMAT_R16G16B16A16_FLOAT ? 8 : 4; }

class D3D11GraphicsDevice final : public GraphicsDevice {
public:
    // Sets flags and nothing more; the Direct3D objects come later, in CreateDevice and
    // CreateTargets. Row 0 of a Direct3D texture is the top one, hence targetsBottomUp is false.
    explicit D3D11GraphicsDevice(bool offscreen) : m_offscreen(offscreen) { targetsBottomUp = false; }
    ~D3D11GraphicsDevice() override { Release(); }

    // Also runs from the destructor. After an explicit call the device is null, so the second run
    // returns at once.
    void Release() override {
        if (!m_device)
            return;
        // Unbinds everything from the pipeline, which holds references of its own to the bound
        // objects.
        m_context->ClearState();
        for (TextureRecord& t : m_textures) {
            SafeRelease(t.view);
            SafeRelease(t.texture);
        }
        m_textures.clear();
        for (BufferRecord& b : m_buffers)
            SafeRelease(b.buffer);
        m_buffers.clear();
        for (ProgramRecord& p : m_programs)
            p.Release();
        m_programs.clear();
        // The textures of the targets were released with m_textures above; what remains here are
        // their render-target views.
        for (D3DTarget* t : AllTargets())
            SafeRelease(t->view);
        SafeRelease(m_backView);
        SafeRelease(m_backTexture);
        for (auto* s : m_blend)
            SafeRelease(s);
        for (auto* s : m_raster)
            SafeRelease(s);
        SafeRelease(m_wrapSampler);
        SafeRelease(m_clampSampler);
        SafeRelease(m_objectBuffer);
        SafeRelease(m_uvBuffer);
        SafeRelease(m_white);
        m_batch.Release();
        SafeRelease(m_batchVertices);
        SafeRelease(m_batchIndices);
        SafeRelease(m_batchConstants);
        // The context and the device go last, after the objects that were made from them.
        SafeRelease(m_swapChain);
        SafeRelease(m_context);
        SafeRelease(m_device);
    }

    // More viewports than LightViewportCount are cut off, as the local array has no room for them.
    // The last argument is not used.
    void SetViewports(const Viewport* viewports, int count, int) override {
        D3D11_VIEWPORT v[LightViewportCount];
        count = std::min(count, LightViewportCount);
        for (int i = 0; i < count; ++i)
            v[i] = {viewports[i].x, viewports[i].y, viewports[i].width, viewports[i].height, viewports[i].minDepth,
                    viewports[i].maxDepth};
        m_context->RSSetViewports(static_cast<UINT>(count), v);
    }

    // The enumerator's value is the index, so BlendState must keep the order in which CreateStates
    // fills m_blend. The factor is passed because the call takes one; none of the blend modes
    // reads it.
    void SetBlendState(BlendState state) override {
        const float factor[4] = {0, 0, 0, 0};
        m_context->OMSetBlendState(m_blend[static_cast<int>(state)], factor, 0xFFFFFFFF);
    }

    void SetRasterState(RasterState state) override {
        // Remembered so that DrawSpriteQuads can put it back after drawing without culling.
        m_rasterState = state;
        m_context->RSSetState(m_raster[static_cast<int>(state)]);
    }

    void Clear(RenderTarget target, int index, Vec4 colour) override {
        const float c[4] = {colour.x, colour.y, colour.z, colour.w};
        // A target that could not be made has a null view and is passed over.
        if (ID3D11RenderTargetView* view = ViewOf(target, index))
            m_context->ClearRenderTargetView(view, c);
    }

    uint32_t TargetTexture(RenderTarget target, int index) const override {
        // Find is not const because it hands out targets that can be changed; nothing is changed
        // here. The back buffer has no texture handle and yields 0, as does a target that has not
        // been made yet.
        const D3DTarget* t = const_cast<D3D11GraphicsDevice*>(this)->Find(target, index);
        return t ? t->handle : 0;
    }

    uint32_t CreateTexture(uint32_t w, uint32_t h, TextureFormat format, const void* pixels) override {
        return CreateTextureWithMips(w, h, format, pixels, 1);
    }

    uint32_t CreateTextureWithMips(uint32_t w, uint32_t h, TextureFormat format, const void* chain,
                                   uint32_t levels) override {
        // The chain holds the levels one after another without padding, largest first. A level
        // count of 0 is raised to 1, because 0 would ask MakeTexture for a chain generated on the
        // GPU.
        TextureRecord record;
        if (!MakeTexture(record, w, h, FormatOf(format), std::max(levels, 1u), chain, false))
            return 0;
        return AddTexture(record);
    }

    void UseMipLevels(uint32_t texture, uint32_t levels) override {
        TextureRecord* t = TextureAt(texture);
        if (!t || !t->texture)
            return;
        // Replaces the view for reading with one that starts at level 0 and shows the first
        // `levels` levels. The texture keeps its memory, so a later call can show more again. With
        // 9 levels allocated, asking for 20 shows 9 and asking for 0 shows 1.
        D3D11_SHADER_RESOURCE_VIEW_DESC desc{};
        desc.Format = t->format;
        desc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
        desc.Texture2D.MipLevels = std::clamp(levels, 1u, t->levels);
        ID3D11ShaderResourceView* view = nullptr;
        // The old view is let go once the new one exists, so a failure leaves the texture readable
        // as before.
        if (SUCCEEDED(m_device->CreateShaderResourceView(t->texture, &desc, &view))) {
            SafeRelease(t->view);
            t->view = view;
        }
    }

    void GenerateMips(uint32_t texture) override {
        // Mips are made on the GPU from a copy that has room for the whole chain.
        TextureRecord* t = TextureAt(texture);
        if (!t || !t->texture)
            return;
        // Level count 0 allocates the full chain, and the texture is made renderable because
        // Direct3D asks for that bind flag on textures whose mips it generates.
        TextureRecord full;
        if (!MakeTexture(full, t->width, t->height, t->format, 0, nullptr, true))
            return;
        // Copies level 0 alone; the smaller levels are then computed from it, and any that the old
        // texture had are not used.
        m_context->CopySubresourceRegion(full.texture, 0, 0, 0, 0, t->texture, 0, nullptr);
        m_context->GenerateMips(full.view);
        SafeRelease(t->view);
        SafeRelease(t->texture);
        *t = full;
    }

    void DestroyTexture(uint32_t texture) override {
        TextureRecord* t = TextureAt(texture);
        if (!t || texture <= FirstTextureHandle)
            return; // render targets go with the device
        SafeRelease(t->view);
        SafeRelease(t->texture);
        // Frees the slot for AddTexture. The handle may soon name another texture, so the caller
        // must forget it.
        t->live = false;
    }

    uint32_t CreateBuffer(const void* data, uint32_t bytes, bool indices, bool dynamic) override {
        BufferRecord record;
        // Direct3D refuses a buffer of no bytes, so an empty request still gets 4.
        record.bytes = std::max(bytes, 4u);
        // A buffer without first contents has to be filled later, so it is made dynamic even when
        // that was not asked for.
        record.dynamic = dynamic || !data;
        D3D11_BUFFER_DESC desc{};
        desc.ByteWidth = record.bytes;
        desc.Usage = record.dynamic ? D3D11_USAGE_DYNAMIC : D3D11_USAGE_DEFAULT;
        desc.BindFlags = indices ? D3D11_BIND_INDEX_BUFFER : D3D11_BIND_VERTEX_BUFFER;
        desc.CPUAccessFlags = record.dynamic ? D3D11_CPU_ACCESS_WRITE : 0;
        D3D11_SUBRESOURCE_DATA initial{data, 0, 0};
        if (FAILED(m_device->CreateBuffer(&desc, data ? &initial : nullptr, &record.buffer)))
            return 0;
        // Handles are index plus one, which leaves 0 to mean failure. Slots of destroyed buffers
        // are not reused.
        m_buffers.push_back(record);
        return static_cast<uint32_t>(m_buffers.size());
    }

    void UpdateBuffer(uint32_t buffer, const void* data, uint32_t bytes) override {
        if (buffer == 0 || buffer > m_buffers.size() || !m_buffers[buffer - 1].buffer)
            return;
        BufferRecord& b = m_buffers[buffer - 1];
        // Data beyond the allocated size is dropped; the buffer does not grow.
        bytes = std::min(bytes, b.bytes);
        if (!b.dynamic) {
            // For a buffer the box counts bytes from left to right, with a height and depth of 1.
            // Bytes after the box keep their contents.
            D3D11_BOX box{0, 0, 0, bytes, 1, 1};
            m_context->UpdateSubresource(b.buffer, 0, &box, data, 0, 0);
            return;
        }
        D3D11_MAPPED_SUBRESOURCE mapped;
        // Discarding gives fresh memory, so the GPU can go on reading the old contents without a
        // wait. It also means that bytes past the ones copied here are undefined afterwards.
        if (SUCCEEDED(m_context->Map(b.buffer, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped))) {
            std::memcpy(mapped.pData, data, bytes);
            m_context->Unmap(b.buffer, 0);
        }
    }

    void DestroyBuffer(uint32_t buffer) override {
        if (buffer == 0 || buffer > m_buffers.size())
            return;
        // The emptied record stays in place so that the handles after it remain valid; BufferAt
        // and UpdateBuffer treat it as missing.
        SafeRelease(m_buffers[buffer - 1].buffer);
    }

    // Takes down handles and layout without touching the context. Draw looks the buffers up, so
    // one destroyed in the meantime is noticed there.
    void BindMesh(const Mesh& mesh) override { m_mesh = {mesh.vertexBuffer, mesh.indexBuffer, mesh.stride, mesh.topology}; }

    // Reads the common text, compiles both stages, makes the shaders and then the two input
    // layouts. A failure at any step releases what was made and returns 0, which UseProgram takes
    // as no program.
    uint32_t CreateProgram(const ProgramDesc& desc) override {
        std::string common;
        const std::string commonPath = HlslPath(desc.common);
        if (!desc.common.empty() && !ReadShaderText(commonPath, common)) {
            std::printf("shader %s: cannot read the file\n", commonPath.c_str());
            return 0;
        }
        Macros macros(desc.defines);
        ID3DBlob* vertex = Compile(HlslPath(desc.vertex), common, "vs_4_0", macros);
        // Skipped when the vertex stage failed, so one broken program does not report twice.
        ID3DBlob* pixel = vertex ? Compile(HlslPath(desc.pixel), common, "ps_4_0", macros) : nullptr;
        ProgramRecord program;
        bool ok = vertex && pixel &&
                  SUCCEEDED(m_device->CreateVertexShader(vertex->GetBufferPointer(), vertex->GetBufferSize(), nullptr,
                                                         &program.vertex)) &&
                  SUCCEEDED(m_device->CreatePixelShader(pixel->GetBufferPointer(), pixel->GetBufferSize(), nullptr,
                                                        &program.pixel));
        if (ok) {
            // Position and texture coordinates come from stream 0, at bytes 0 and 12. The colour
            // comes from stream 1, where Draw binds the white buffer.
            const D3D11_INPUT_ELEMENT_DESC pt[] = {
                {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
                {"COLOR", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 1, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
                {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 12, D3D11_INPUT_PER_VERTEX_DATA, 0}};
            // All three come from stream 0: 12 bytes of position, 16 of colour from byte 12, then
            // texture coordinates from byte 28. The offsets must follow the members of VertexPCT.
            const D3D11_INPUT_ELEMENT_DESC pct[] = {
                {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
                {"COLOR", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 12, D3D11_INPUT_PER_VERTEX_DATA, 0},
                {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 28, D3D11_INPUT_PER_VERTEX_DATA, 0}};
            // Direct3D checks a layout against the input signature in the compiled vertex shader,
            // so the bytecode must still be held here.
            ok = SUCCEEDED(m_device->CreateInputLayout(pt, 3, vertex->GetBufferPointer(), vertex->GetBufferSize(),
                                                       &program.layoutPT)) &&
                 SUCCEEDED(m_device->CreateInputLayout(pct, 3, vertex->GetBufferPointer(), vertex->GetBufferSize(),
                                                       &program.layoutPCT));
            if (!ok)
                std::printf("shader %s: its inputs are not POSITION, COLOR and TEXCOORD\n",
                            HlslPath(desc.vertex).c_str());
        }
        // The shaders and layouts do not need the bytecode once they exist.
        SafeRelease(vertex);
        SafeRelease(pixel);
        if (!ok) {
            program.Release();
            return 0;
        }
        m_programs.push_back(program);
        return static_cast<uint32_t>(m_programs.size());
    }

    void DestroyProgram(uint32_t program) override {
        if (program == 0 || program > m_programs.size())
            return;
        // The record stays behind empty, so other handles keep their meaning.
        m_programs[program - 1].Release();
        // Draw indexes m_programs by m_program without looking at the shaders, so the program in
        // use must not remain selected once it is emptied.
        if (m_program == program)
            m_program = 0;
    }

    void UseProgram(uint32_t program) override {
        // Handle 0, one out of range and one of a destroyed program all select nothing, and Draw
        // then returns early.
        m_program = program <= m_programs.size() && program && m_programs[program - 1].vertex ? program : 0;
    }

    void SetConstants(const ObjectConstants& object, const UVConstants* uv) override {
        // The upload replaces the whole buffer. Without uv constants, those of an earlier call
        // stay in force.
        m_context->UpdateSubresource(m_objectBuffer, 0, nullptr, &object, 0, 0);
        if (uv)
            m_context->UpdateSubresource(m_uvBuffer, 0, nullptr, uv, 0, 0);
        // The vertex stage gets both buffers, in registers b0 and b1; the pixel stage gets just
        // the object's, in b0.
        ID3D11Buffer* buffers[2] = {m_objectBuffer, m_uvBuffer};
        m_context->VSSetConstantBuffers(0, 2, buffers);
        m_context->PSSetConstantBuffers(0, 1, buffers);
    }

    void BindTexture(int slot, uint32_t texture, bool clamp) override {
        if (slot < 0 || slot >= D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT)
            return;
        // An unknown handle binds a null view, so the slot is cleared and does not keep the
        // texture of an earlier draw. The sampler is set either way.
        TextureRecord* t = TextureAt(texture);
        ID3D11ShaderResourceView* view = t ? t->view : nullptr;
        ID3D11SamplerState* sampler = clamp ? m_clampSampler : m_wrapSampler;
        m_context->PSSetShaderResources(static_cast<UINT>(slot), 1, &view);
        m_context->PSSetSamplers(static_cast<UINT>(slot), 1, &sampler);
    }

    // Binds buffers, layout, topology and shaders anew from m_mesh and m_program, so it does not
    // depend on what the sprite batch left there. Constants, textures, blending and target must
    // have been set before.
    void Draw(uint32_t indexCount, uint32_t vertexCount) override {
        if (!m_program)
            return; // a program that failed to build draws nothing
        const ProgramRecord& p = m_programs[m_program - 1];
        BufferRecord* vertices = BufferAt(m_mesh.vertexBuffer);
        if (!vertices)
            return;
        // In the order of the Topology enumerators. The mask below keeps an odd value inside the
        // table.
        static const D3D11_PRIMITIVE_TOPOLOGY topologies[] = {
            D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST, D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP,
            D3D11_PRIMITIVE_TOPOLOGY_LINELIST, D3D11_PRIMITIVE_TOPOLOGY_LINESTRIP};
        // The stride alone tells the vertex formats apart: whatever is not the size of a VertexPCT
        // is read as position and texture coordinates.
        const bool coloured = m_mesh.stride == sizeof(VertexPCT);
        ID3D11Buffer* streams[2] = {vertices->buffer, m_white};
        // A stride of 0 makes all vertices read the same four floats of the white buffer.
        const UINT strides[2] = {m_mesh.stride, 0}, offsets[2] = {0, 0};
        m_context->IASetVertexBuffers(0, coloured ? 1 : 2, streams, strides, offsets);
        m_context->IASetInputLayout(coloured ? p.layoutPCT : p.layoutPT);
        m_context->IASetPrimitiveTopology(topologies[static_cast<uint32_t>(m_mesh.topology) & 3]);
        m_context->VSSetShader(p.vertex, nullptr, 0);
        m_context->PSSetShader(p.pixel, nullptr, 0);
        // A mesh that asks for indices but whose index buffer is gone draws nothing; it does not
        // fall back to unindexed vertices.
        BufferRecord* indices = indexCount ? BufferAt(m_mesh.indexBuffer) : nullptr;
        if (indices) {
            m_context->IASetIndexBuffer(indices->buffer, DXGI_FORMAT_R32_UINT, 0);
            m_context->DrawIndexed(indexCount, 0, 0);
        } else if (!indexCount) {
            m_context->Draw(vertexCount, 0);
        }
    }

    // Draws quads of four vertices, given in pixels of the bound target, in one call. The raster
    // state and the vertex constants are put back at the end; blending and texture slot 0 stay as
    // the batch set them.
    void DrawSpriteQuads(uint32_t texture, const SpriteVertex* vertices, uint32_t quadCount) override {
        if (!quadCount || !m_batch.vertex)
            return;
        if (!EnsureBatchRoom(quadCount))
            return;
        D3D11_MAPPED_SUBRESOURCE mapped;
        // The whole buffer is discarded for each batch, so earlier batches that the GPU has yet to
        // draw keep their vertices.
        if (FAILED(m_context->Map(m_batchVertices, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped)))
            return;
        std::memcpy(mapped.pData, vertices, quadCount * 4 * sizeof(SpriteVertex));
        m_context->Unmap(m_batchVertices, 0);
        // BindTarget recorded this size, so a batch has to follow the binding of its target. Two
        // floats pad the constants to the 16 bytes of the buffer.
        const float size[4] = {static_cast<float>(m_boundWidth), static_cast<float>(m_boundHeight), 0, 0};
        m_context->UpdateSubresource(m_batchConstants, 0, nullptr, size, 0, 0);
        const UINT stride = sizeof(SpriteVertex), offset = 0;
        m_context->IASetVertexBuffers(0, 1, &m_batchVertices, &stride, &offset);
        m_context->IASetIndexBuffer(m_batchIndices, DXGI_FORMAT_R32_UINT, 0);
        m_context->IASetInputLayout(m_batch.layoutPT);
        m_context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        m_context->VSSetShader(m_batch.vertex, nullptr, 0);
        m_context->PSSetShader(m_batch.pixel, nullptr, 0);
        m_context->VSSetConstantBuffers(0, 1, &m_batchConstants);
        BindTexture(0, texture, true);
        SetBlendState(BlendState::Alpha);
        m_context->RSSetState(m_raster[2]); // pixel space flips y, and so the winding
        m_context->DrawIndexed(quadCount * 6, 0, 0);
        // Goes through m_rasterState, not SetRasterState, because the batch did not change the
        // remembered state.
        m_context->RSSetState(m_raster[static_cast<int>(m_rasterState)]);
        // The batch put its own constants into register b0 of the vertex stage, where the next
        // mesh expects the object's.
        ID3D11Buffer* buffers[2] = {m_objectBuffer, m_uvBuffer};
        m_context->VSSetConstantBuffers(0, 2, buffers);
    }

    void Present() override {
        if (m_swapChain)
            m_swapChain->Present(0, 0);
        else
            m_context->Flush();
    }

    // Copies a rectangle, counted from the top left, into tightly packed rows; the caller provides
    // w * h * 4 bytes. With a window it should run before Present, as the discard model leaves the
    // back buffer undefined afterwards.
    bool ReadBackBuffer(int x, int y, int w, int h, uint8_t* rgba) override {
        if (!m_backTexture || x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > width || y + h > height)
            return false;
        D3D11_TEXTURE2D_DESC desc{};
        m_backTexture->GetDesc(&desc);
        // The CPU cannot map the back buffer itself. The rest of its description is kept, since
        // CopyResource needs the same size and format on both sides, and a staging texture may
        // have no bind flags.
        desc.Usage = D3D11_USAGE_STAGING;
        desc.BindFlags = 0;
        desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
        desc.MiscFlags = 0;
        ID3D11Texture2D* staging = nullptr;
        if (FAILED(m_device->CreateTexture2D(&desc, nullptr, &staging)))
            return false;
        m_context->CopyResource(staging, m_backTexture);
        D3D11_MAPPED_SUBRESOURCE mapped;
        // Mapping for reading waits until the GPU has finished the copy.
        bool ok = SUCCEEDED(m_context->Map(staging, 0, D3D11_MAP_READ, 0, &mapped));
        if (ok) {
            // Rows go one by one because RowPitch may be larger than the pixels need. For x = 10,
            // y = 2 and w = 4, row r = 1 is read from 3 * RowPitch + 40 and written at byte 16.
            for (int r = 0; r < h; ++r)
                std::memcpy(rgba + static_cast<size_t>(r) * w * 4,
                            static_cast<const uint8_t*>(mapped.pData) + static_cast<size_t>(y + r) * mapped.RowPitch + x * 4,
                            static_cast<size_t>(w) * 4);
            m_context->Unmap(staging, 0);
            // As the window shows it: the blending leaves the back buffer's alpha
            // below one where sprites were drawn, which the window never uses.
            for (size_t i = 3; i < static_cast<size_t>(w) * h * 4; i += 4)
                rgba[i] = 255;
        }
        staging->Release();
        return ok;
    }

protected:
    // Expects width and height to be set already, as the swap chain is made with them. Views of
    // the back buffer and the targets are left to CreateTargets.
    bool CreateDevice(void* window) override {
        m_compile = LoadCompiler();
        // Not a reason to fail: clearing and presenting work without a compiler, while CompileText
        // returns null and programs come out as 0.
        if (!m_compile)
            std::printf("Graphics: the shader compiler (d3dcompiler_47.dll) is missing; nothing can be drawn\n");
        HWND hwnd = static_cast<HWND>(window);
        if (!m_offscreen && !hwnd) {
            std::printf("Graphics: no window for the Direct3D 11 device\n");
            return false;
        }
        DXGI_SWAP_CHAIN_DESC swap{};
        swap.BufferDesc.Width = static_cast<UINT>(width);
        swap.BufferDesc.Height = static_cast<UINT>(height);
        swap.BufferDesc.RefreshRate = {60, 1};
        swap.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM_SRGB;
        swap.SampleDesc = {1, 0};
        swap.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
        swap.BufferCount = 1;
        swap.OutputWindow = hwnd;
        swap.Windowed = TRUE;
        swap.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
        swap.Flags = DXGI_SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH;
        HRESULT result = E_FAIL;
        // WARP, the software driver, is tried after the hardware driver has failed. The result of
        // the last attempt is the one reported.
        for (D3D_DRIVER_TYPE driver : {D3D_DRIVER_TYPE_HARDWARE, D3D_DRIVER_TYPE_WARP}) {
            result = m_offscreen ? D3D11CreateDevice(nullptr, driver, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                                                     &m_device, nullptr, &m_context)
                                 : D3D11CreateDeviceAndSwapChain(nullptr, driver, nullptr, 0, nullptr, 0,
                                                                 D3D11_SDK_VERSION, &swap, &m_swapChain, &m_device,
                                                                 nullptr, &m_context);
            if (SUCCEEDED(result))
                break;
        }
        if (FAILED(result)) {
            std::printf("Graphics: cannot create the Direct3D 11 device (0x%08lx)\n", static_cast<unsigned long>(result));
            return false;
        }
        if (m_swapChain) {
            // Alt+Enter is the game's to handle (F11), never DXGI's exclusive mode.
            IDXGIFactory* factory = nullptr;
            // The setting has to go to the factory that made the swap chain, so that one is
            // fetched through GetParent. GetParent adds a reference, which is released again
            // below.
            if (SUCCEEDED(m_swapChain->GetParent(__uuidof(IDXGIFactory), reinterpret_cast<void**>(&factory)))) {
                factory->MakeWindowAssociation(hwnd, DXGI_MWA_NO_ALT_ENTER);
                factory->Release();
            }
        }
        // CreateStates comes first, as it makes the objects that both kinds of drawing share, and
        // its failure is fatal.
        return CreateStates() && CreateBatch();
    }

    // Makes the back buffer and the targets at the current sizes, and can run again after these
    // change. Handles stay the same while the textures behind them are replaced.
    void CreateTargets(bool withAuxiliary) override {
        // Sets the first eight slots aside. This must happen before the first texture is created,
        // or AddTexture would hand out handles that belong to the targets. It also precedes the
        // references into m_textures taken below, which a resize would break.
        if (m_textures.size() < FirstTextureHandle)
            m_textures.resize(FirstTextureHandle);
        // A bound back-buffer view would keep the swap chain from resizing. No target is bound
        // afterwards, so BindTarget must come before the next draw.
        m_context->OMSetRenderTargets(0, nullptr, nullptr);
        CreateBackBuffer();
        auto make = [this](D3DTarget& t, uint32_t handle, int w, int h) {
            SafeRelease(t.view);
            // The old view and texture are released first, because MakeTexture overwrites the
            // pointers without releasing them.
            TextureRecord& record = m_textures[handle - 1];
            SafeRelease(record.view);
            SafeRelease(record.texture);
            t.handle = handle;
            t.width = w;
            t.height = h;
            if (!MakeTexture(record, static_cast<uint32_t>(w), static_cast<uint32_t>(h),
                             DXGI_FORMAT_R16G16B16A16_FLOAT, 1, nullptr, true) ||
                FAILED(m_device->CreateRenderTargetView(record.texture, nullptr, &t.view)))
                std::printf("Graphics: cannot make a render target of %d x %d\n", w, h);
            // New textures without data have undefined contents, so they start out as transparent
            // black.
            const float clear[4] = {0, 0, 0, 0};
            if (t.view)
                m_context->ClearRenderTargetView(t.view, clear);
        };
        make(m_scene, 1, width, height);
        if (withAuxiliary)
            make(m_auxiliary, 2, auxWidth, auxHeight);
        // With four light targets these take handles 3 to 6, and the two blur targets follow with
        // 7 and 8.
        for (int i = 0; i < LightTargetCount; ++i)
            make(m_light[i], static_cast<uint32_t>(3 + i), clampedWidth, clampedHeight);
        for (int i = 0; i < BlurTargetCount; ++i)
            make(m_blur[i], static_cast<uint32_t>(3 + LightTargetCount + i), clampedWidth, clampedHeight);
    }

    // Has to come before the textures of a pass are bound, since for an offscreen target it clears
    // pixel slots 0 to 4. The viewport is not changed here.
    void BindTarget(RenderTarget target, int index) override {
        D3DTarget* t = Find(target, index);
        ID3D11RenderTargetView* view = t ? t->view : m_backView;
        // A texture bound for reading cannot be drawn into: its slots are let go.
        ID3D11ShaderResourceView* none[5] = {};
        if (t)
            m_context->PSSetShaderResources(0, 5, none);
        m_context->OMSetRenderTargets(1, &view, nullptr);
        // DrawSpriteQuads scales pixels by this size.
        m_boundWidth = t ? t->width : width;
        m_boundHeight = t ? t->height : height;
    }

private:
    static constexpr uint32_t FirstTextureHandle = 8; // 1 to 8 are the render targets

    struct MeshState {
        uint32_t vertexBuffer = 0, indexBuffer = 0, stride = sizeof(VertexPT);
        Topology topology = Topology::TriangleList;
    };

    // Fixed members, so the pointers stay valid as long as the device object does.
    std::vector<D3DTarget*> AllTargets() {
        std::vector<D3DTarget*> all{&m_scene, &m_auxiliary};
        for (D3DTarget& t : m_light)
            all.push_back(&t);
        for (D3DTarget& t : m_blur)
            all.push_back(&t);
        return all;
    }

    // Null stands for the back buffer, which callers replace with m_backView or with the size of
    // the output. The masks wrap an index into the arrays: light 5 is light 1, and blur 2 is blur
    // 0.
    D3DTarget* Find(RenderTarget target, int index) {
        switch (target) {
        case RenderTarget::SceneBuffer: return &m_scene;
        case RenderTarget::Auxiliary: return &m_auxiliary;
        case RenderTarget::Light: return &m_light[index & 3];
        case RenderTarget::Blur: return &m_blur[index & 1];
        default: return nullptr;
        }
    }
    ID3D11RenderTargetView* ViewOf(RenderTarget target, int index) {
        D3DTarget* t = Find(target, index);
        return t ? t->view : m_backView;
    }

    TextureRecord* TextureAt(uint32_t handle) {
        if (handle == 0 || handle > m_textures.size())
            return nullptr;
        TextureRecord& t = m_textures[handle - 1];
        // Targets count as present even though their live flag is unset. Their pointers can still
        // be null when making them failed, so callers check those too.
        return t.live || handle <= FirstTextureHandle ? &t : nullptr;
    }
    BufferRecord* BufferAt(uint32_t handle) {
        if (handle == 0 || handle > m_buffers.size() || !m_buffers[handle - 1].buffer)
            return nullptr;
        return &m_buffers[handle - 1];
    }

    // Reuses the first free slot after the targets before it grows the list, so handles stay
    // small. Growing may move the records, and pointers from TextureAt must not be kept across it.
    uint32_t AddTexture(const TextureRecord& record) {
        for (size_t i = FirstTextureHandle; i < m_textures.size(); ++i)
            if (!m_textures[i].live) {
                m_textures[i] = record;
                m_textures[i].live = true;
                return static_cast<uint32_t>(i + 1);
            }
        m_textures.push_back(record);
        m_textures.back().live = true;
        return static_cast<uint32_t>(m_textures.size());
    }

    // `levels` 0: the whole chain, to be generated on the GPU (`renderable` then too).
    bool MakeTexture(TextureRecord& record, uint32_t w, uint32_t h, DXGI_FORMAT format, uint32_t levels,
                     const void* chain, bool renderable) {
        // Makes the texture and its view, and fills the record once both exist. The record's
        // pointers should be empty on entry; on failure they are left null.
        w = std::max(w, 1u);
        h = std::max(h, 1u);
        D3D11_TEXTURE2D_DESC desc{};
        desc.Width = w;
        desc.Height = h;
        desc.MipLevels = levels;
        desc.ArraySize = 1;
        desc.Format = format;
        desc.SampleDesc = {1, 0};
        desc.Usage = D3D11_USAGE_DEFAULT;
        desc.BindFlags = D3D11_BIND_SHADER_RESOURCE | (renderable ? D3D11_BIND_RENDER_TARGET : 0);
        desc.MiscFlags = levels == 0 ? D3D11_RESOURCE_MISC_GENERATE_MIPS : 0;
        std::vector<D3D11_SUBRESOURCE_DATA> data;
        if (chain) {
            // Walks the packed chain and notes where each level begins. For 4 x 1 pixels of 4
            // bytes, the levels are 4 x 1, 2 x 1 and 1 x 1 with pitches of 16, 8 and 4 bytes;
            // halving stops at 1.
            const uint8_t* level = static_cast<const uint8_t*>(chain);
            uint32_t lw = w, lh = h;
            for (uint32_t i = 0; i < levels; ++i) {
                const uint32_t pitch = lw * BytesPerPixel(format);
                data.push_back({level, pitch, 0});
                level += static_cast<size_t>(pitch) * lh;
                lw = std::max(lw / 2, 1u);
                lh = std::max(lh / 2, 1u);
            }
        }
        if (FAILED(m_device->CreateTexture2D(&desc, chain ? data.data() : nullptr, &record.texture)))
            return false;
        if (FAILED(m_device->CreateShaderResourceView(record.texture, nullptr, &record.view))) {
            SafeRelease(record.texture);
            return false;
        }
        // Asks for the description back because a level count of 0 is replaced by the real one,
        // for example 9 for 256 x 256.
        D3D11_TEXTURE2D_DESC made{};
        record.texture->GetDesc(&made);
        record.width = w;
        record.height = h;
        record.levels = made.MipLevels;
        record.format = format;
        return true;
    }

    void CreateBackBuffer() {
        // ResizeBuffers fails while references to the back buffer remain, so both are dropped
        // first.
        SafeRelease(m_backView);
        SafeRelease(m_backTexture);
        if (m_swapChain) {
            // On the first run the swap chain still has the size it was created with. Later runs
            // resize it, passing its own buffer count and flags back; an unknown format keeps the
            // present one.
            if (m_backBufferMade) {
                DXGI_SWAP_CHAIN_DESC desc{};
                m_swapChain->GetDesc(&desc);
                m_swapChain->ResizeBuffers(desc.BufferCount, static_cast<UINT>(width), static_cast<UINT>(height),
                                           DXGI_FORMAT_UNKNOWN, desc.Flags);
            }
            m_swapChain->GetBuffer(0, __uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&m_backTexture));
        } else {
            // Stands in for the swap chain's buffer with the same sRGB format, so ReadBackBuffer
            // returns the same kind of bytes in both modes.
            D3D11_TEXTURE2D_DESC desc{};
            desc.Width = static_cast<UINT>(width);
            desc.Height = static_cast<UINT>(height);
            desc.MipLevels = 1;
            desc.ArraySize = 1;
            desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM_SRGB;
            desc.SampleDesc = {1, 0};
            desc.BindFlags = D3D11_BIND_RENDER_TARGET;
            m_device->CreateTexture2D(&desc, nullptr, &m_backTexture);
        }
        m_backBufferMade = true;
        if (m_backTexture)
            m_device->CreateRenderTargetView(m_backTexture, nullptr, &m_backView);
    }

    bool CreateStates() {
        // One description is altered step by step for the three modes. For a source of 0.4 with
        // alpha 0.5 over 0.5, they give 0.45, 0.7 and 0.4.
        D3D11_BLEND_DESC blend{};
        D3D11_RENDER_TARGET_BLEND_DESC& rt = blend.RenderTarget[0];
        rt.BlendEnable = TRUE;
        rt.SrcBlend = D3D11_BLEND_SRC_ALPHA;
        rt.DestBlend = D3D11_BLEND_INV_SRC_ALPHA;
        rt.BlendOp = D3D11_BLEND_OP_ADD;
        // Source alpha replaces what the target held; it is not blended.
        rt.SrcBlendAlpha = D3D11_BLEND_ONE;
        rt.DestBlendAlpha = D3D11_BLEND_ZERO;
        rt.BlendOpAlpha = D3D11_BLEND_OP_ADD;
        rt.RenderTargetWriteMask = D3D11_COLOR_WRITE_ENABLE_ALL;
        bool ok = SUCCEEDED(m_device->CreateBlendState(&blend, &m_blend[0]));
        rt.DestBlend = D3D11_BLEND_ONE;
        // The call stands before "&& ok" so that it is made even after an earlier failure.
        ok = SUCCEEDED(m_device->CreateBlendState(&blend, &m_blend[1])) && ok;
        rt.BlendEnable = FALSE;
        ok = SUCCEEDED(m_device->CreateBlendState(&blend, &m_blend[2])) && ok;

        D3D11_RASTERIZER_DESC raster{};
        raster.FillMode = D3D11_FILL_SOLID;
        raster.CullMode = D3D11_CULL_BACK;
        // Depths outside 0 to 1 do not cut geometry away.
        raster.DepthClipEnable = FALSE;
        ok = SUCCEEDED(m_device->CreateRasterizerState(&raster, &m_raster[0])) && ok;
        raster.FrontCounterClockwise = TRUE; // a horizontally mirrored transform flips the winding
        ok = SUCCEEDED(m_device->CreateRasterizerState(&raster, &m_raster[1])) && ok;
        raster.CullMode = D3D11_CULL_NONE;
        ok = SUCCEEDED(m_device->CreateRasterizerState(&raster, &m_raster[2])) && ok;
        m_context->RSSetState(m_raster[0]);

        D3D11_SAMPLER_DESC sampler{};
        sampler.Filter = D3D11_FILTER_MIN_MAG_MIP_LINEAR;
        sampler.AddressU = sampler.AddressV = sampler.AddressW = D3D11_TEXTURE_ADDRESS_WRAP;
        sampler.ComparisonFunc = D3D11_COMPARISON_NEVER;
        // Left at 0, this would pin sampling to the largest level and the mips would go unused.
        sampler.MaxLOD = FLT_MAX;
        ok = SUCCEEDED(m_device->CreateSamplerState(&sampler, &m_wrapSampler)) && ok;
        sampler.AddressU = sampler.AddressV = D3D11_TEXTURE_ADDRESS_CLAMP;
        ok = SUCCEEDED(m_device->CreateSamplerState(&sampler, &m_clampSampler)) && ok;

        D3D11_BUFFER_DESC constants{};
        constants.Usage = D3D11_USAGE_DEFAULT;
        constants.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
        constants.ByteWidth = sizeof(ObjectConstants);
        ok = SUCCEEDED(m_device->CreateBuffer(&constants, nullptr, &m_objectBuffer)) && ok;
        constants.ByteWidth = sizeof(UVConstants);
        ok = SUCCEEDED(m_device->CreateBuffer(&constants, nullptr, &m_uvBuffer)) && ok;
        // Uploads default values and binds both buffers, so a draw before the first SetConstants
        // does not read undefined memory.
        if (ok) {
            const ObjectConstants object;
            const UVConstants identity;
            SetConstants(object, &identity);
        }

        const float white[4] = {1, 1, 1, 1};
        // An immutable buffer must receive its contents when it is created.
        D3D11_BUFFER_DESC whiteDesc{sizeof(white), D3D11_USAGE_IMMUTABLE, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0};
        D3D11_SUBRESOURCE_DATA whiteData{white, 0, 0};
        ok = SUCCEEDED(m_device->CreateBuffer(&whiteDesc, &whiteData, &m_white)) && ok;
        if (!ok)
            std::printf("Graphics: cannot create the device's states\n");
        return ok;
    }

    bool CreateBatch() {
        // Both stages come from one text and differ in their entry point. The compiled vertex
        // stage is kept until the layout has been checked against it.
        ID3DBlob* vs = CompileText(BatchSource, "sprite batch", "vs", "vs_4_0");
        ID3DBlob* ps = vs ? CompileText(BatchSource, "sprite batch", "ps", "ps_4_0") : nullptr;
        if (vs && ps && SUCCEEDED(m_device->CreateVertexShader(vs->GetBufferPointer(), vs->GetBufferSize(), nullptr,
                                                                &m_batch.vertex)) &&
            SUCCEEDED(m_device->CreatePixelShader(ps->GetBufferPointer(), ps->GetBufferSize(), nullptr, &m_batch.pixel))) {
            // Two floats of position, two of texture coordinates and four of colour, 32 bytes in
            // all, which SpriteVertex must match.
            const D3D11_INPUT_ELEMENT_DESC layout[] = {
                {"POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
                {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 8, D3D11_INPUT_PER_VERTEX_DATA, 0},
                {"COLOR", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 16, D3D11_INPUT_PER_VERTEX_DATA, 0}};
            m_device->CreateInputLayout(layout, 3, vs->GetBufferPointer(), vs->GetBufferSize(), &m_batch.layoutPT);
        }
        SafeRelease(vs);
        SafeRelease(ps);
        D3D11_BUFFER_DESC constants{16, D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, 0, 0, 0};
        m_device->CreateBuffer(&constants, nullptr, &m_batchConstants);
        return true; // without a batch there is no text; the rest still draws
    }

    bool EnsureBatchRoom(uint32_t quads) {
        if (quads <= m_batchQuadCapacity)
            return true;
        SafeRelease(m_batchVertices);
        SafeRelease(m_batchIndices);
        // Zero until both buffers exist, so a failure halfway makes the next call try again and
        // not trust the old capacity.
        m_batchQuadCapacity = 0;
        // Room for 100 quads becomes 256, and for 300 becomes 600. The margin keeps a slowly
        // growing batch from remaking the buffers each time.
        const uint32_t capacity = quads < 256 ? 256 : quads * 2;
        std::vector<uint32_t> indices(static_cast<size_t>(capacity) * 6);
        for (uint32_t q = 0; q < capacity; ++q) {
            // Two triangles share the diagonal from corner 0 to corner 2, so vertices must go
            // round the quad in order. Quad 1 gets 4, 5, 6, 4, 6, 7.
            const uint32_t pattern[] = {0, 1, 2, 0, 2, 3};
            for (int k = 0; k < 6; ++k)
                indices[q * 6 + k] = q * 4 + pattern[k];
        }
        D3D11_BUFFER_DESC vertices{capacity * 4 * static_cast<UINT>(sizeof(SpriteVertex)), D3D11_USAGE_DYNAMIC,
                                   D3D11_BIND_VERTEX_BUFFER, D3D11_CPU_ACCESS_WRITE, 0, 0};
        // The indices depend on the capacity alone, so they are written once here and batches
        // upload just vertices.
        D3D11_BUFFER_DESC indexDesc{capacity * 6 * 4, D3D11_USAGE_IMMUTABLE, D3D11_BIND_INDEX_BUFFER, 0, 0, 0};
        D3D11_SUBRESOURCE_DATA indexData{indices.data(), 0, 0};
        if (FAILED(m_device->CreateBuffer(&vertices, nullptr, &m_batchVertices)) ||
            FAILED(m_device->CreateBuffer(&indexDesc, &indexData, &m_batchIndices)))
            return false;
        m_batchQuadCapacity = capacity;
        return true;
    }

    // Returns code that the caller must release, or null after printing the compiler's message. No
    // include handler is passed, so an #include in the text fails to compile; shared text has to
    // be joined on beforehand, as Compile does.
    ID3DBlob* CompileText(const std::string& source, const std::string& name, const char* entry, const char* target,
                          const D3D_SHADER_MACRO* macros = nullptr) {
        if (!m_compile)
            return nullptr;
        ID3DBlob* code = nullptr;
        ID3DBlob* errors = nullptr;
        HRESULT result = m_compile(source.data(), source.size(), name.c_str(), macros, nullptr, entry, target,
                                   D3DCOMPILE_OPTIMIZATION_LEVEL3, 0, &code, &errors);
        if (FAILED(result)) {
            std::string log = errors ? std::string(static_cast<const char*>(errors->GetBufferPointer()),
                                                   errors->GetBufferSize())
                                     : "the compiler gave no reason";
            std::printf("shader %s: %s\n", name.c_str(), OnOneLine(log).c_str());
            SafeRelease(code);
        }
        // On success this may hold warnings, which are dropped unprinted.
        SafeRelease(errors);
        return code;
    }

    ID3DBlob* Compile(const std::string& file, const std::string& common, const char* target, const Macros& macros) {
        // The common text and the defines reach both stages this way, and the entry point must be
        // called main. A mistake in the common text is reported under the stage's file name, as
        // the compiler sees one source.
        std::string text;
        if (!ReadShaderText(file, text)) {
            std::printf("shader %s: cannot read the file\n", file.c_str());
            return nullptr;
        }
        // #line keeps the compiler's line numbers those of the file itself.
        return CompileText(common + "\n#line 1\n" + text, file, "main", target, macros.list.data());
    }

    bool m_offscreen = false;
    CompileFn m_compile = nullptr;
    ID3D11Device* m_device = nullptr;
    ID3D11DeviceContext* m_context = nullptr;
    IDXGISwapChain* m_swapChain = nullptr;
    ID3D11Texture2D* m_backTexture = nullptr;
    ID3D11RenderTargetView* m_backView = nullptr;
    // Tells CreateBackBuffer whether the swap chain may need resizing.
    bool m_backBufferMade = false;
    ID3D11BlendState* m_blend[3] = {};         // by BlendState: alpha, additive, opaque
    ID3D11RasterizerState* m_raster[3] = {};   // normal, mirrored, no culling (the batch)
    RasterState m_rasterState = RasterState::Normal;
    ID3D11SamplerState* m_wrapSampler = nullptr;
    ID3D11SamplerState* m_clampSampler = nullptr;
    ID3D11Buffer* m_objectBuffer = nullptr;
    ID3D11Buffer* m_uvBuffer = nullptr;
    ID3D11Buffer* m_white = nullptr;           // the colour of meshes without one
    D3DTarget m_scene, m_auxiliary, m_light[LightTargetCount], m_blur[BlurTargetCount];
    int m_boundWidth = 0, m_boundHeight = 0;
    std::vector<TextureRecord> m_textures;     // handle - 1; the first eight are the targets
    std::vector<BufferRecord> m_buffers;
    // Handle - 1, as for m_buffers; destroyed entries stay as empty records.
    std::vector<ProgramRecord> m_programs;
    // A handle, with 0 for none; UseProgram and DestroyProgram keep it from naming an emptied
    // record.
    uint32_t m_program = 0;
    MeshState m_mesh;
    ProgramRecord m_batch;
    ID3D11Buffer* m_batchVertices = nullptr;
    ID3D11Buffer* m_batchIndices = nullptr;
    ID3D11Buffer* m_batchConstants = nullptr;
    // In quads, valid for the vertex and index buffers together.
    uint32_t m_batchQuadCapacity = 0;
};

} // namespace

// The caller owns the returned object, which cannot draw until its device has been created.
GraphicsDevice* CreateWindowGraphicsDevice() { return new D3D11GraphicsDevice(false); }
GraphicsDevice* CreateOffscreenGraphicsDevice() { return new D3D11GraphicsDevice(true); }
