// The OpenGL 3.3 core back end of GraphicsDevice, on an SDL window or offscreen.
//
//   context     SDL GL context on the window, no vsync, optional KHR_debug output;
//               offscreen: an EGL context without a surface, the back buffer a
//               framebuffer of its own (tools render frames at build time)
//   targets     one texture + framebuffer per render target (RGBA16F); back buffer sRGB
//   programs    GLSL files from Shaders/, blocks at binding 0 (object) and 1 (uv)
//   meshes      one vertex array; attribute pointers follow the mesh stride
//   batch       the sprite batch's own small program and streaming buffers
#include "platform/GraphicsDevice.h"
#include "platform/ShaderText.h"
#include "platform/gl/EglContext.h"
#include <SDL.h>
#include <epoxy/gl.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The shared declarations go right after the #version line, which must stay first.
std::string WithCommon(const std::string& source, const std::string& common) {
    if (common.empty())
        return source;
    size_t line = source.rfind("#version", 0) == 0 ? source.find('\n') : std::string::npos;
    if (line == std::string::npos)
        return common + source;
    // #line keeps the compiler's line numbers those of the file itself.
    return source.substr(0, line + 1) + common + "\n#line 2\n" + source.substr(line + 1);
}

const char* BatchVertexSource = R"(#version 330 core
layout(location = 0) in vec2 inPosition;
layout(location = 1) in vec2 inTexCoord;
layout(location = 2) in vec4 inColour;
uniform vec2 targetSize;
out vec2 vUV;
out vec4 vColour;
void main() {
    gl_Position = vec4(inPosition.x / targetSize.x * 2.0 - 1.0, 1.0 - inPosition.y / targetSize.y * 2.0, 0.0, 1.0);
    vUV = inTexCoord;
    vColour = inColour;
}
)";
const char* BatchPixelSource = R"(#version 330 core
uniform sampler2D tex0;
in vec2 vUV;
in vec4 vColour;
out vec4 outColour;
void main() { outColour = texture(tex0, vUV) * vColour; }
)";

GLuint Compile(GLenum stage, const std::string& source, const std::string& file) {
    GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        std::printf("shader %s: %s\n", file.c_str(), OnOneLine(log).c_str());
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint Link(const std::vector<GLuint>& shaders, const std::string& name) {
    GLuint program = glCreateProgram();
    for (GLuint s : shaders)
        glAttachShader(program, s);
    glLinkProgram(program);
    for (GLuint s : shaders)
        glDeleteShader(s);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof(log), nullptr, log);
        std::printf("shader %s: %s\n", name.c_str(), OnOneLine(log).c_str());
        glDeleteProgram(program);
        return 0;
    }
    // Blocks and samplers at fixed places (3.3 has no layout(binding)).
    GLuint object = glGetUniformBlockIndex(program, "ObjectConstants");
    if (object != GL_INVALID_INDEX)
        glUniformBlockBinding(program, object, 0);
    GLuint uv = glGetUniformBlockIndex(program, "UVConstants");
    if (uv != GL_INVALID_INDEX)
        glUniformBlockBinding(program, uv, 1);
    glUseProgram(program);
    for (int unit = 0; unit < 5; ++unit) {
        std::string sampler = "tex" + std::to_string(unit);
        GLint at = glGetUniformLocation(program, sampler.c_str());
        if (at >= 0)
            glUniform1i(at, unit);
    }
    glUseProgram(0);
    return program;
}

void APIENTRY OnDebugMessage(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei length,
                             const GLchar* message, const void* user);

// A target's contents as far as the device knows them. A clear is only noted;
// it is carried out when the target is next drawn into or sampled, and a
// target that still holds the colour asked for is not cleared at all.
struct TargetState {
    bool known = false;    // holds `colour` everywhere (nothing drawn since it was cleared)
    bool realized = true;  // the memory holds it already; false: a clear is waiting
    Vec4 colour{0, 0, 0, 0};

    void NoteClear(Vec4 c) {
        if (known && c.x == colour.x && c.y == colour.y && c.z == colour.z && c.w == colour.w)
            return;
        known = true;
        realized = false;
        colour = c;
    }
    void NoteDrawn() {
        known = false;
        realized = true;
    }
    bool HoldsTransparentBlack() const {
        return known && colour.x == 0 && colour.y == 0 && colour.z == 0 && colour.w == 0;
    }
};

struct GlTarget {
    GLuint texture = 0;     // named at creation; storage made on first use
    GLuint framebuffer = 0;
    int width = 0, height = 0;
    bool allocated = false;
    TargetState state{true, false, {0, 0, 0, 0}}; // a target never used holds transparent black
};

// Uniform blocks streamed through one buffer: each draw's data goes after the
// last, and the block binding moves to it. The buffer is mapped once for good
// where the driver can (persistent, coherent), else written with
// glBufferSubData. It is split into segments; a fence at the end of each tells
// when the GPU is done with it, before the writer comes round to it again.
//
// Tried: re-creating the two blocks with glBufferData on every draw (the
// driver then allocates, copies and re-validates every time), and glBufferSubData
// into one fixed buffer (the driver waits for the draws still reading it).
class UniformRing {
public:
    static constexpr uint32_t SegmentBytes = 256 * 1024;
    static constexpr int SegmentCount = 4;

    void Create() {
        GLint align = 256;
        glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &align);
        m_align = static_cast<uint32_t>(std::max(align, 16));
        glGenBuffers(1, &m_buffer);
        glBindBuffer(GL_UNIFORM_BUFFER, m_buffer);
        const GLsizeiptr bytes = static_cast<GLsizeiptr>(SegmentBytes) * SegmentCount;
        if (epoxy_gl_version() >= 44 || epoxy_has_gl_extension("GL_ARB_buffer_storage")) {
            const GLbitfield flags = GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
            glBufferStorage(GL_UNIFORM_BUFFER, bytes, nullptr, flags);
            m_mapped = static_cast<uint8_t*>(glMapBufferRange(GL_UNIFORM_BUFFER, 0, bytes, flags));
            if (!m_mapped) { // immutable storage takes no glBufferData: start again
                glDeleteBuffers(1, &m_buffer);
                glGenBuffers(1, &m_buffer);
                glBindBuffer(GL_UNIFORM_BUFFER, m_buffer);
            }
        }
        if (!m_mapped)
            glBufferData(GL_UNIFORM_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
    }
    void Release() {
        for (GLsync& f : m_fences)
            if (f) {
                glDeleteSync(f);
                f = nullptr;
            }
        if (m_buffer) {
            if (m_mapped) {
                glBindBuffer(GL_UNIFORM_BUFFER, m_buffer);
                glUnmapBuffer(GL_UNIFORM_BUFFER);
            }
            glDeleteBuffers(1, &m_buffer);
        }
        m_buffer = 0;
        m_mapped = nullptr;
    }
    // Makes room in the current segment for pushes of these sizes. True when the
    // ring moved on to the next segment: every range bound before lies behind
    // the fence just set, so a binding still pointing there must be pushed again.
    bool Reserve(uint32_t bytes, int pushes) {
        const uint32_t worst = bytes + static_cast<uint32_t>(pushes) * m_align;
        if (m_head + worst <= (m_segment + 1) * SegmentBytes)
            return false;
        NextSegment();
        return true;
    }
    // Copies the data into the ring (room reserved) and binds it to the block binding point.
    void Push(GLuint binding, const void* data, uint32_t bytes) {
        const uint32_t at = (m_head + m_align - 1) / m_align * m_align;
        if (m_mapped) {
            std::memcpy(m_mapped + at, data, bytes);
        } else {
            glBindBuffer(GL_UNIFORM_BUFFER, m_buffer);
            glBufferSubData(GL_UNIFORM_BUFFER, at, bytes, data);
        }
        glBindBufferRange(GL_UNIFORM_BUFFER, binding, m_buffer, at, bytes);
        m_head = at + bytes;
    }

private:
    void NextSegment() {
        m_fences[m_segment] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        m_segment = (m_segment + 1) % SegmentCount;
        if (GLsync& f = m_fences[m_segment]) {
            while (glClientWaitSync(f, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000) == GL_TIMEOUT_EXPIRED) {
            }
            glDeleteSync(f);
            f = nullptr;
        }
        m_head = m_segment * SegmentBytes;
    }

    GLuint m_buffer = 0;
    uint8_t* m_mapped = nullptr;
    uint32_t m_align = 256;
    uint32_t m_segment = 0, m_head = 0;
    GLsync m_fences[SegmentCount] = {};
};

class GlGraphicsDevice final : public GraphicsDevice {
public:
    explicit GlGraphicsDevice(bool offscreen) : m_offscreen(offscreen) {}
    ~GlGraphicsDevice() override { Release(); }

    void Release() override {
        if (!m_context)
            return;
        DestroyTargets(true);
        m_uniforms.Release();
        GLuint buffers[] = {m_batchVertices, m_batchIndices};
        glDeleteBuffers(2, buffers);
        GLuint arrays[] = {m_meshArray, m_batchArray};
        glDeleteVertexArrays(2, arrays);
        GLuint samplers[] = {m_wrapSampler, m_clampSampler};
        glDeleteSamplers(2, samplers);
        if (m_batchProgram)
            glDeleteProgram(m_batchProgram);
        if (m_offscreen)
            DestroyEglContext(m_egl);
        else
            SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_context));
        m_context = nullptr;
    }

    void SetViewports(const Viewport* viewports, int count, int targetHeight) override {
        // GL has one viewport in 3.3 core and a bottom-left origin.
        const Viewport& v = viewports[0];
        const GLint box[4] = {static_cast<GLint>(v.x),
                              static_cast<GLint>(static_cast<float>(targetHeight) - v.y - v.height),
                              static_cast<GLsizei>(v.width), static_cast<GLsizei>(v.height)};
        if (std::equal(box, box + 4, m_viewport))
            return;
        std::copy(box, box + 4, m_viewport);
        glViewport(box[0], box[1], box[2], box[3]);
    }

    void SetBlendState(BlendState state) override {
        if (state == m_blend)
            return;
        m_blend = state;
        if (state == BlendState::Opaque) {
            glDisable(GL_BLEND);
            return;
        }
        glEnable(GL_BLEND);
        glBlendEquation(GL_FUNC_ADD);
        glBlendFuncSeparate(GL_SRC_ALPHA, state == BlendState::Additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                            GL_ZERO);
    }

    void SetRasterState(RasterState state) override {
        // The unit quad winds clockwise in y-up space; a mirrored transform flips it.
        GLenum front = state == RasterState::Mirrored ? GL_CCW : GL_CW;
        if (front != m_frontFace) {
            glFrontFace(front);
            m_frontFace = front;
        }
    }

    void Clear(RenderTarget target, int index, Vec4 colour) override {
        StateOf(target, index).NoteClear(colour);
        // A target still bound for reading is cleared now: a draw may read it
        // without binding it again.
        if (GlTarget* t = Find(target, index))
            if (std::find(std::begin(m_textures), std::end(m_textures), t->texture) != std::end(m_textures))
                Realize(t->state, 0, t);
    }

    bool TargetIsClear(RenderTarget target, int index) const override {
        return const_cast<GlGraphicsDevice*>(this)->StateOf(target, index).HoldsTransparentBlack();
    }

    void SkipPendingClear(RenderTarget target, int index) override {
        TargetState& state = StateOf(target, index);
        if (!state.realized)
            state.NoteDrawn();
    }

    uint32_t TargetTexture(RenderTarget target, int index) const override {
        const GlTarget* t = const_cast<GlGraphicsDevice*>(this)->Find(target, index);
        return t ? t->texture : 0;
    }

    uint32_t CreateTexture(uint32_t w, uint32_t h, TextureFormat format, const void* pixels) override {
        return CreateTextureWithMips(w, h, format, pixels, 1);
    }

    uint32_t CreateTextureWithMips(uint32_t w, uint32_t h, TextureFormat format, const void* chain,
                                   uint32_t levels) override {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        BindForUpload(texture);
        levels = std::max(levels, 1u);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels - 1));
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        FormatOf(format).Upload(w, h, chain, levels);
        BindForUpload(0);
        return texture;
    }

    void UseMipLevels(uint32_t texture, uint32_t levels) override {
        BindForUpload(texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(std::max(levels, 1u) - 1));
        BindForUpload(0);
    }

    void GenerateMips(uint32_t texture) override {
        BindForUpload(texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 1000);
        glGenerateMipmap(GL_TEXTURE_2D);
        BindForUpload(0);
    }

    void DestroyTexture(uint32_t texture) override {
        GLuint t = texture;
        if (!t)
            return;
        for (GLuint& bound : m_textures)
            if (bound == t)
                bound = 0; // GL unbinds a deleted texture everywhere
        glDeleteTextures(1, &t);
    }

    uint32_t CreateBuffer(const void* data, uint32_t bytes, bool indices, bool dynamic) override {
        GLuint buffer = 0;
        glGenBuffers(1, &buffer);
        // Filled through the copy target: binding an index buffer would change the
        // bound vertex array's state.
        glBindBuffer(GL_COPY_WRITE_BUFFER, buffer);
        glBufferData(GL_COPY_WRITE_BUFFER, bytes, data, dynamic || !data ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
        glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
        return buffer;
    }

    void UpdateBuffer(uint32_t buffer, const void* data, uint32_t bytes) override {
        glBindBuffer(GL_COPY_WRITE_BUFFER, buffer);
        GLint size = 0;
        glGetBufferParameteriv(GL_COPY_WRITE_BUFFER, GL_BUFFER_SIZE, &size);
        glBufferData(GL_COPY_WRITE_BUFFER, size, nullptr, GL_DYNAMIC_DRAW); // discard
        glBufferSubData(GL_COPY_WRITE_BUFFER, 0, bytes < static_cast<uint32_t>(size) ? bytes : size, data);
        glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    }

    void DestroyBuffer(uint32_t buffer) override {
        GLuint b = buffer;
        if (b)
            glDeleteBuffers(1, &b);
        m_lastVertexBuffer = ~0u;
    }

    void BindMesh(const Mesh& mesh) override {
        static const GLenum modes[] = {GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_LINES, GL_LINE_STRIP};
        m_mode = modes[static_cast<uint32_t>(mesh.topology) & 3];
        if (mesh.vertexBuffer == m_lastVertexBuffer && mesh.indexBuffer == m_lastIndexBuffer &&
            mesh.stride == m_lastStride)
            return;
        m_lastVertexBuffer = mesh.vertexBuffer;
        m_lastIndexBuffer = mesh.indexBuffer;
        m_lastStride = mesh.stride;
        glBindBuffer(GL_ARRAY_BUFFER, mesh.vertexBuffer);
        GLsizei stride = static_cast<GLsizei>(mesh.stride);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        if (mesh.stride == sizeof(VertexPCT)) {
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12));
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(28));
        } else {
            glDisableVertexAttribArray(1); // reads the constant white
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12));
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indexBuffer);
    }

    uint32_t CreateProgram(const ProgramDesc& desc) override {
        std::string common;
        if (!desc.common.empty() && !ReadShaderText(desc.common, common)) {
            std::printf("shader %s: cannot read the file\n", desc.common.c_str());
            return 0;
        }
        if (!desc.defines.empty())
            common = desc.defines + "\n" + common;
        std::vector<GLuint> shaders;
        const std::pair<const std::string*, GLenum> stages[] = {
            {&desc.vertex, GL_VERTEX_SHADER}, {&desc.geometry, GL_GEOMETRY_SHADER}, {&desc.pixel, GL_FRAGMENT_SHADER}};
        for (auto [file, stage] : stages) {
            if (file->empty())
                continue;
            std::string text;
            GLuint shader = 0;
            if (!ReadShaderText(*file, text))
                std::printf("shader %s: cannot read the file\n", file->c_str());
            else
                shader = Compile(stage, WithCommon(text, common), *file);
            if (!shader) {
                for (GLuint s : shaders)
                    glDeleteShader(s);
                return 0;
            }
            shaders.push_back(shader);
        }
        GLuint program = Link(shaders, desc.vertex);
        m_glProgram = 0; // linking leaves no program in use
        return program;
    }

    void DestroyProgram(uint32_t program) override {
        if (!program)
            return;
        if (m_glProgram == program)
            m_glProgram = 0;
        glDeleteProgram(program);
    }

    void UseProgram(uint32_t program) override {
        m_program = program;
        if (program)
            UseGlProgram(program);
    }

    void SetConstants(const ObjectConstants& object, const UVConstants* uv) override {
        if (m_uniforms.Reserve(sizeof(ObjectConstants) + sizeof(UVConstants), 2))
            m_uvValid = false; // its range lies behind the fence now
        m_uniforms.Push(0, &object, sizeof(ObjectConstants));
        // Most draws read the same rectangles as the draw before.
        if (uv && (!m_uvValid || std::memcmp(uv, &m_uv, sizeof(UVConstants)) != 0)) {
            m_uniforms.Push(1, uv, sizeof(UVConstants));
            m_uv = *uv;
            m_uvValid = true;
        }
    }

    void BindTexture(int slot, uint32_t texture, bool clamp) override {
        const size_t unit = static_cast<size_t>(slot) < UploadUnit ? static_cast<size_t>(slot) : UploadUnit - 1;
        if (m_textures[unit] != texture) {
            if (texture)
                RealizeSampled(texture);
            ActiveUnit(unit);
            glBindTexture(GL_TEXTURE_2D, texture);
            m_textures[unit] = texture;
        }
        const GLuint sampler = clamp ? m_clampSampler : m_wrapSampler;
        if (m_samplers[unit] != sampler) {
            glBindSampler(static_cast<GLuint>(unit), sampler);
            m_samplers[unit] = sampler;
        }
    }

    void Draw(uint32_t indexCount, uint32_t vertexCount) override {
        if (!m_program)
            return; // a program that failed to build draws nothing
        DrawingInto();
        if (indexCount)
            glDrawElements(m_mode, static_cast<GLsizei>(indexCount), GL_UNSIGNED_INT, nullptr);
        else
            glDrawArrays(m_mode, 0, static_cast<GLsizei>(vertexCount));
    }

    void DrawSpriteQuads(uint32_t texture, const SpriteVertex* vertices, uint32_t quadCount) override {
        if (!quadCount || !m_batchProgram)
            return;
        DrawingInto();
        glBindVertexArray(m_batchArray);
        UseGlProgram(m_batchProgram);
        glUniform2f(m_batchSizeAt, static_cast<float>(m_boundWidth), static_cast<float>(m_boundHeight));
        EnsureBatchIndices(quadCount);
        glBindBuffer(GL_ARRAY_BUFFER, m_batchVertices);
        glBufferData(GL_ARRAY_BUFFER, quadCount * 4 * sizeof(SpriteVertex), vertices, GL_STREAM_DRAW);
        BindTexture(0, texture, true);
        SetBlendState(BlendState::Alpha);
        glDisable(GL_CULL_FACE); // pixel space flips y, and so the winding
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quadCount * 6), GL_UNSIGNED_INT, nullptr);
        glEnable(GL_CULL_FACE);
        glBindVertexArray(m_meshArray);
    }

    void Present() override {
        Realize(m_backBuffer, m_backFramebuffer, nullptr);
        if (m_offscreen)
            glFlush();
        else
            SDL_GL_SwapWindow(m_window);
        m_backBuffer = {}; // a swapped back buffer holds anything
    }

    bool ReadBackBuffer(int x, int y, int w, int h, uint8_t* rgba) override {
        Realize(m_backBuffer, m_backFramebuffer, nullptr);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_backFramebuffer);
        glReadBuffer(m_offscreen ? GL_COLOR_ATTACHMENT0 : GL_BACK);
        std::vector<uint8_t> rows(static_cast<size_t>(w) * h * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, height - y - h, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        for (int r = 0; r < h; ++r)
            std::copy_n(rows.data() + static_cast<size_t>(h - 1 - r) * w * 4, w * 4, rgba + static_cast<size_t>(r) * w * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_boundFramebuffer);
        return true;
    }

    int DebugErrorCount() const override { return m_debugErrors; }
    void CountDebugError() { ++m_debugErrors; }

protected:
    bool CreateContext(void* window) {
        if (m_offscreen) {
            std::string error;
            if (!CreateEglContext(m_egl, debugOutput, error)) {
                std::printf("Graphics: %s\n", error.c_str());
                return false;
            }
            m_context = m_egl.context;
            return true;
        }
        m_window = static_cast<SDL_Window*>(window);
        if (!m_window) {
            std::printf("Graphics: no window for the OpenGL device\n");
            return false;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, debugOutput ? SDL_GL_CONTEXT_DEBUG_FLAG : 0);
        m_context = SDL_GL_CreateContext(m_window);
        if (!m_context) {
            std::printf("Graphics: cannot create the OpenGL context: %s\n", SDL_GetError());
            return false;
        }
        SDL_GL_MakeCurrent(m_window, static_cast<SDL_GLContext>(m_context));
        SDL_GL_SetSwapInterval(0);
        return true;
    }

    bool CreateDevice(void* window) override {
        if (!CreateContext(window))
            return false;
        if (debugOutput && (epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_KHR_debug"))) {
            glEnable(GL_DEBUG_OUTPUT);
            glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
            glDebugMessageCallback(OnDebugMessage, this);
        }
        glEnable(GL_FRAMEBUFFER_SRGB); // the back buffer stores sRGB
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CW);
        m_frontFace = GL_CW;
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        m_blend = BlendState::Opaque;
        glGenVertexArrays(1, &m_meshArray);
        glBindVertexArray(m_meshArray);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(2);
        glVertexAttrib4f(1, 1, 1, 1, 1);

        m_uniforms.Create();
        const ObjectConstants object;
        const UVConstants identity;
        SetConstants(object, &identity);

        GLuint samplers[2];
        glGenSamplers(2, samplers);
        m_wrapSampler = samplers[0];
        m_clampSampler = samplers[1];
        for (GLuint s : samplers) {
            glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
            glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            GLint wrap = s == m_clampSampler ? GL_CLAMP_TO_EDGE : GL_REPEAT;
            glSamplerParameteri(s, GL_TEXTURE_WRAP_S, wrap);
            glSamplerParameteri(s, GL_TEXTURE_WRAP_T, wrap);
            glSamplerParameteri(s, GL_TEXTURE_WRAP_R, GL_REPEAT);
        }

        GLuint vs = Compile(GL_VERTEX_SHADER, BatchVertexSource, "sprite batch");
        GLuint ps = Compile(GL_FRAGMENT_SHADER, BatchPixelSource, "sprite batch");
        if (vs && ps)
            m_batchProgram = Link({vs, ps}, "sprite batch");
        m_glProgram = 0;
        if (m_batchProgram)
            m_batchSizeAt = glGetUniformLocation(m_batchProgram, "targetSize");
        glGenVertexArrays(1, &m_batchArray);
        glBindVertexArray(m_batchArray);
        glGenBuffers(1, &m_batchVertices);
        glGenBuffers(1, &m_batchIndices);
        glBindBuffer(GL_ARRAY_BUFFER, m_batchVertices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_batchIndices);
        for (int a = 0; a < 3; ++a)
            glEnableVertexAttribArray(static_cast<GLuint>(a));
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), nullptr);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), reinterpret_cast<void*>(8));
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), reinterpret_cast<void*>(16));
        glBindVertexArray(m_meshArray);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        return true;
    }

    void CreateTargets(bool withAuxiliary) override {
        DestroyTargets(withAuxiliary);
        auto name = [](GlTarget& t, int w, int h) {
            t.width = w;
            t.height = h;
            if (!t.texture)
                glGenTextures(1, &t.texture);
        };
        if (m_offscreen)
            MakeOffscreenBackBuffer();
        name(m_scene, width, height);
        if (withAuxiliary)
            name(m_auxiliary, auxWidth, auxHeight);
        for (GlTarget& t : m_light)
            name(t, clampedWidth, clampedHeight);
        for (GlTarget& t : m_blur)
            name(t, clampedWidth, clampedHeight);
    }

    void BindTarget(RenderTarget target, int index) override {
        GlTarget* t = Find(target, index);
        if (t)
            Allocate(*t);
        m_bound = t;
        m_boundIsBackBuffer = !t;
        m_boundWidth = t ? t->width : width;
        m_boundHeight = t ? t->height : height;
        BindFramebuffer(t ? t->framebuffer : m_backFramebuffer);
    }

private:
    static constexpr size_t MaxUnits = 8;
    static constexpr size_t UploadUnit = MaxUnits - 1;

    // How a texture format is stored and uploaded.
    struct GlFormat {
        GLenum internal, type;
        uint32_t bytesPerPixel;
        void Upload(uint32_t w, uint32_t h, const void* chain, uint32_t levels) const {
            const uint8_t* level = static_cast<const uint8_t*>(chain);
            for (uint32_t i = 0; i < levels; ++i) {
                glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), static_cast<GLint>(internal),
                             static_cast<GLsizei>(w), static_cast<GLsizei>(h), 0, GL_RGBA, type, level);
                if (level)
                    level += static_cast<size_t>(w) * h * bytesPerPixel;
                w = std::max(w / 2, 1u);
                h = std::max(h / 2, 1u);
            }
        }
    };
    static GlFormat FormatOf(TextureFormat format) {
        switch (format) {
        case TextureFormat::RGBA8_sRGB: return {GL_SRGB8_ALPHA8, GL_UNSIGNED_BYTE, 4};
        case TextureFormat::RGBA16F: return {GL_RGBA16F, GL_FLOAT, 16};
        default: return {GL_RGBA8, GL_UNSIGNED_BYTE, 4};
        }
    }

    GlTarget* Find(RenderTarget target, int index) {
        switch (target) {
        case RenderTarget::SceneBuffer: return &m_scene;
        case RenderTarget::Auxiliary: return &m_auxiliary;
        case RenderTarget::Light: return &m_light[index & 3];
        case RenderTarget::Blur: return &m_blur[index & 1];
        default: return nullptr;
        }
    }
    TargetState& StateOf(RenderTarget target, int index) {
        GlTarget* t = Find(target, index);
        return t ? t->state : m_backBuffer;
    }

    void UseGlProgram(GLuint program) {
        if (program != m_glProgram) {
            glUseProgram(program);
            m_glProgram = program;
        }
    }
    void ActiveUnit(size_t unit) {
        if (unit != m_activeUnit) {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
            m_activeUnit = unit;
        }
    }
    // Texture work outside drawing goes through a unit of its own, which no
    // program reads: a target made on first use in the middle of binding a
    // draw's textures leaves those bindings alone.
    void BindForUpload(GLuint texture) {
        ActiveUnit(UploadUnit);
        if (m_textures[UploadUnit] != texture) {
            glBindTexture(GL_TEXTURE_2D, texture);
            m_textures[UploadUnit] = texture;
        }
    }
    void BindFramebuffer(GLuint framebuffer) {
        if (framebuffer != m_boundFramebuffer) {
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            m_boundFramebuffer = framebuffer;
        }
    }

    void MakeOffscreenBackBuffer() {
        m_backTexture = CreateTexture(static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                      TextureFormat::RGBA8_sRGB, nullptr);
        glGenFramebuffers(1, &m_backFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, m_backFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_backTexture, 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            std::printf("Graphics: offscreen back buffer %dx%d is incomplete\n", width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, m_boundFramebuffer);
    }

    // Storage and framebuffer of a target on first use (light and blur targets
    // that nothing draws into never take memory).
    void Allocate(GlTarget& t) {
        if (t.allocated)
            return;
        t.allocated = true;
        BindForUpload(t.texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, t.width, t.height, 0, GL_RGBA, GL_FLOAT, nullptr);
        BindForUpload(0);
        if (!t.framebuffer)
            glGenFramebuffers(1, &t.framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            std::printf("Graphics: render target %dx%d is incomplete\n", t.width, t.height);
        glBindFramebuffer(GL_FRAMEBUFFER, m_boundFramebuffer);
        // New storage holds anything: it is cleared to what the target is known to hold.
        if (!t.state.known)
            t.state.NoteClear({0, 0, 0, 0});
        t.state.realized = false;
    }

    // Carries out a waiting clear. `t` is null for the back buffer.
    void Realize(TargetState& state, GLuint framebuffer, GlTarget* t) {
        if (t)
            Allocate(*t);
        if (state.realized)
            return;
        const GLuint fb = t ? t->framebuffer : framebuffer;
        if (fb != m_boundFramebuffer)
            glBindFramebuffer(GL_FRAMEBUFFER, fb);
        glClearColor(state.colour.x, state.colour.y, state.colour.z, state.colour.w);
        glClear(GL_COLOR_BUFFER_BIT);
        if (fb != m_boundFramebuffer)
            glBindFramebuffer(GL_FRAMEBUFFER, m_boundFramebuffer);
        state.realized = true;
    }
    // The bound target is about to be drawn into.
    void DrawingInto() {
        if (m_bound) {
            Realize(m_bound->state, 0, m_bound);
            m_bound->state.NoteDrawn();
        } else if (m_boundIsBackBuffer) {
            Realize(m_backBuffer, m_backFramebuffer, nullptr);
            m_backBuffer.NoteDrawn();
        }
    }
    // A target's texture is about to be read.
    void RealizeSampled(GLuint texture) {
        for (GlTarget* t : {&m_scene, &m_auxiliary, &m_light[0], &m_light[1], &m_light[2], &m_light[3], &m_blur[0],
                            &m_blur[1]})
            if (t->texture == texture) {
                Realize(t->state, 0, t);
                return;
            }
    }

    void DestroyTargets(bool withAuxiliary) {
        auto drop = [this](GlTarget& t) {
            if (t.framebuffer)
                glDeleteFramebuffers(1, &t.framebuffer);
            if (t.texture)
                DestroyTexture(t.texture);
            if (m_bound == &t)
                m_bound = nullptr;
            t = {};
        };
        if (m_backFramebuffer)
            glDeleteFramebuffers(1, &m_backFramebuffer);
        if (m_backTexture)
            DestroyTexture(m_backTexture);
        m_backFramebuffer = m_backTexture = 0;
        drop(m_scene);
        if (withAuxiliary)
            drop(m_auxiliary);
        for (GlTarget& t : m_light)
            drop(t);
        for (GlTarget& t : m_blur)
            drop(t);
        glBindFramebuffer(GL_FRAMEBUFFER, 0); // where GL falls back when the bound one goes
        m_boundFramebuffer = 0;
    }

    void EnsureBatchIndices(uint32_t quads) {
        if (quads <= m_batchQuadCapacity)
            return;
        m_batchQuadCapacity = quads < 256 ? 256 : quads * 2;
        std::vector<uint32_t> indices(m_batchQuadCapacity * 6);
        for (uint32_t q = 0; q < m_batchQuadCapacity; ++q) {
            const uint32_t pattern[] = {0, 1, 2, 0, 2, 3};
            for (int k = 0; k < 6; ++k)
                indices[q * 6 + k] = q * 4 + pattern[k];
        }
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
    }

    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;
    bool m_offscreen = false;
    EglContext m_egl;
    // Offscreen only: the back buffer's own texture and framebuffer (sRGB, as a
    // window's back buffer stores it). With a window the back buffer is framebuffer 0.
    GLuint m_backTexture = 0, m_backFramebuffer = 0;
    GlTarget m_scene, m_auxiliary, m_light[LightTargetCount], m_blur[BlurTargetCount];
    TargetState m_backBuffer;       // its contents are unknown until cleared
    GlTarget* m_bound = nullptr;    // the target drawn into; null for the back buffer
    bool m_boundIsBackBuffer = false;
    int m_boundWidth = 0, m_boundHeight = 0;
    UniformRing m_uniforms;
    UVConstants m_uv;               // what uniform binding 1 holds when m_uvValid
    bool m_uvValid = false;

    // What GL has bound, so that unchanged state is not set again.
    GLuint m_boundFramebuffer = 0;
    GLint m_viewport[4] = {-1, -1, -1, -1};
    BlendState m_blend = BlendState::Opaque;
    GLenum m_frontFace = GL_CW;
    GLuint m_glProgram = 0;         // in use in GL
    GLuint m_program = 0;           // asked for by the caller; 0 draws nothing
    size_t m_activeUnit = 0;
    GLuint m_textures[MaxUnits] = {};
    GLuint m_samplers[MaxUnits] = {};

    GLuint m_meshArray = 0;
    GLuint m_wrapSampler = 0, m_clampSampler = 0;
    GLenum m_mode = GL_TRIANGLES;
    uint32_t m_lastVertexBuffer = ~0u, m_lastIndexBuffer = ~0u, m_lastStride = 0;
    GLuint m_batchProgram = 0, m_batchArray = 0, m_batchVertices = 0, m_batchIndices = 0;
    GLint m_batchSizeAt = -1;
    uint32_t m_batchQuadCapacity = 0;
    int m_debugErrors = 0;
};

void APIENTRY OnDebugMessage(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei length,
                             const GLchar* message, const void* user) {
    if (type != GL_DEBUG_TYPE_ERROR && severity != GL_DEBUG_SEVERITY_HIGH)
        return;
    auto* device = static_cast<GlGraphicsDevice*>(const_cast<void*>(user));
    device->CountDebugError();
    if (device->DebugErrorCount() <= 10)
        std::printf("GL error: %s\n", message);
}

} // namespace

GraphicsDevice* CreateGlGraphicsDevice() { return new GlGraphicsDevice(false); }
GraphicsDevice* CreateWindowGraphicsDevice() { return CreateGlGraphicsDevice(); }
GraphicsDevice* CreateOffscreenGraphicsDevice() { return CreateOffscreenGlGraphicsDevice(); }
GraphicsDevice* CreateOffscreenGlGraphicsDevice() { return new GlGraphicsDevice(true); }
