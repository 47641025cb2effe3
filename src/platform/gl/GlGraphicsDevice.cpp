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
#include "platform/gl/EglContext.h"
#include <SDL.h>
#include <epoxy/gl.h>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

struct GlTarget {
    GLuint texture = 0;
    GLuint framebuffer = 0;
    int width = 0, height = 0;
};

bool ReadText(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::stringstream text;
    text << in.rdbuf();
    out = text.str();
    return true;
}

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

std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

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
        std::printf("shader %s: %s\n", file.c_str(), OneLine(log).c_str());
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
        std::printf("shader %s: %s\n", name.c_str(), OneLine(log).c_str());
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

class GlGraphicsDevice final : public GraphicsDevice {
public:
    explicit GlGraphicsDevice(bool offscreen) : m_offscreen(offscreen) {}
    ~GlGraphicsDevice() override { Release(); }

    void Release() override {
        if (!m_context)
            return;
        DestroyTargets(true);
        GLuint buffers[] = {m_objectBuffer, m_uvBuffer, m_batchVertices, m_batchIndices};
        glDeleteBuffers(4, buffers);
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
        glViewport(static_cast<GLint>(v.x), static_cast<GLint>(static_cast<float>(targetHeight) - v.y - v.height),
                   static_cast<GLsizei>(v.width), static_cast<GLsizei>(v.height));
    }

    void SetBlendState(BlendState state) override {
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
        const GlTarget* t = Find(target, index);
        glBindFramebuffer(GL_FRAMEBUFFER, t ? t->framebuffer : 0);
        glClearColor(colour.x, colour.y, colour.z, colour.w);
        glClear(GL_COLOR_BUFFER_BIT);
        glBindFramebuffer(GL_FRAMEBUFFER, m_boundFramebuffer);
    }

    uint32_t TargetTexture(RenderTarget target, int index) const override {
        const GlTarget* t = const_cast<GlGraphicsDevice*>(this)->Find(target, index);
        return t ? t->texture : 0;
    }

    uint32_t CreateTexture(uint32_t w, uint32_t h, TextureFormat format, const void* pixels) override {
        GLenum internal = format == TextureFormat::RGBA8_sRGB ? GL_SRGB8_ALPHA8
                          : format == TextureFormat::RGBA16F  ? GL_RGBA16F
                                                              : GL_RGBA8;
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), static_cast<GLsizei>(w),
                     static_cast<GLsizei>(h), 0, GL_RGBA, format == TextureFormat::RGBA16F ? GL_FLOAT : GL_UNSIGNED_BYTE,
                     pixels);
        glBindTexture(GL_TEXTURE_2D, 0);
        return texture;
    }

    void GenerateMips(uint32_t texture) override {
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 1000);
        glGenerateMipmap(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    void DestroyTexture(uint32_t texture) override {
        GLuint t = texture;
        if (t)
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
        if (!desc.common.empty() && !ReadText(desc.common, common)) {
            std::printf("shader %s: cannot read the file\n", desc.common.c_str());
            return 0;
        }
        std::vector<GLuint> shaders;
        const std::pair<const std::string*, GLenum> stages[] = {
            {&desc.vertex, GL_VERTEX_SHADER}, {&desc.geometry, GL_GEOMETRY_SHADER}, {&desc.pixel, GL_FRAGMENT_SHADER}};
        for (auto [file, stage] : stages) {
            if (file->empty())
                continue;
            std::string text;
            GLuint shader = 0;
            if (!ReadText(*file, text))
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
        return Link(shaders, desc.vertex);
    }

    void DestroyProgram(uint32_t program) override {
        if (program)
            glDeleteProgram(program);
    }

    void UseProgram(uint32_t program) override {
        m_program = program;
        if (program)
            glUseProgram(program);
    }

    void SetConstants(const ObjectConstants& object, const UVConstants* uv) override {
        glBindBuffer(GL_UNIFORM_BUFFER, m_objectBuffer);
        glBufferData(GL_UNIFORM_BUFFER, sizeof(ObjectConstants), &object, GL_STREAM_DRAW);
        if (uv) {
            glBindBuffer(GL_UNIFORM_BUFFER, m_uvBuffer);
            glBufferData(GL_UNIFORM_BUFFER, sizeof(UVConstants), uv, GL_STREAM_DRAW);
        }
    }

    void BindTexture(int slot, uint32_t texture, bool clamp) override {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(slot));
        glBindTexture(GL_TEXTURE_2D, texture);
        glBindSampler(static_cast<GLuint>(slot), clamp ? m_clampSampler : m_wrapSampler);
    }

    void Draw(uint32_t indexCount, uint32_t vertexCount) override {
        if (!m_program)
            return; // a program that failed to build draws nothing
        if (indexCount)
            glDrawElements(m_mode, static_cast<GLsizei>(indexCount), GL_UNSIGNED_INT, nullptr);
        else
            glDrawArrays(m_mode, 0, static_cast<GLsizei>(vertexCount));
    }

    void DrawSpriteQuads(uint32_t texture, const SpriteVertex* vertices, uint32_t quadCount) override {
        if (!quadCount || !m_batchProgram)
            return;
        glBindVertexArray(m_batchArray);
        glUseProgram(m_batchProgram);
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
        if (m_program)
            glUseProgram(m_program);
    }

    void Present() override {
        if (m_offscreen)
            glFlush();
        else
            SDL_GL_SwapWindow(m_window);
    }

    bool ReadBackBuffer(int x, int y, int w, int h, uint8_t* rgba) override {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_back.framebuffer);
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
        glGenVertexArrays(1, &m_meshArray);
        glBindVertexArray(m_meshArray);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(2);
        glVertexAttrib4f(1, 1, 1, 1, 1);

        glGenBuffers(1, &m_objectBuffer);
        glBindBuffer(GL_UNIFORM_BUFFER, m_objectBuffer);
        glBufferData(GL_UNIFORM_BUFFER, sizeof(ObjectConstants), nullptr, GL_STREAM_DRAW);
        glGenBuffers(1, &m_uvBuffer);
        glBindBuffer(GL_UNIFORM_BUFFER, m_uvBuffer);
        UVConstants identity;
        glBufferData(GL_UNIFORM_BUFFER, sizeof(UVConstants), &identity, GL_STREAM_DRAW);
        glBindBufferBase(GL_UNIFORM_BUFFER, 0, m_objectBuffer);
        glBindBufferBase(GL_UNIFORM_BUFFER, 1, m_uvBuffer);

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
        return true;
    }

    void CreateTargets(bool withAuxiliary) override {
        DestroyTargets(withAuxiliary);
        if (m_offscreen) // the window's back buffer stores sRGB; so does this one
            MakeTarget(m_back, width, height, TextureFormat::RGBA8_sRGB);
        MakeTarget(m_scene, width, height);
        if (withAuxiliary)
            MakeTarget(m_auxiliary, auxWidth, auxHeight);
        for (GlTarget& t : m_light)
            MakeTarget(t, clampedWidth, clampedHeight);
        for (GlTarget& t : m_blur)
            MakeTarget(t, clampedWidth, clampedHeight);
        glBindFramebuffer(GL_FRAMEBUFFER, m_boundFramebuffer);
    }

    void BindTarget(RenderTarget target, int index) override {
        const GlTarget* t = Find(target, index);
        m_boundFramebuffer = t ? t->framebuffer : 0;
        m_boundWidth = t ? t->width : width;
        m_boundHeight = t ? t->height : height;
        glBindFramebuffer(GL_FRAMEBUFFER, m_boundFramebuffer);
    }

private:
    GlTarget* Find(RenderTarget target, int index) {
        switch (target) {
        case RenderTarget::BackBuffer: return m_offscreen ? &m_back : nullptr;
        case RenderTarget::SceneBuffer: return &m_scene;
        case RenderTarget::Auxiliary: return &m_auxiliary;
        case RenderTarget::Light: return &m_light[index & 3];
        case RenderTarget::Blur: return &m_blur[index & 1];
        default: return nullptr;
        }
    }

    void MakeTarget(GlTarget& t, int w, int h, TextureFormat format = TextureFormat::RGBA16F) {
        t.width = w;
        t.height = h;
        t.texture = CreateTexture(static_cast<uint32_t>(w), static_cast<uint32_t>(h), format, nullptr);
        glGenFramebuffers(1, &t.framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            std::printf("Graphics: render target %dx%d is incomplete\n", w, h);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    void DestroyTargets(bool withAuxiliary) {
        auto drop = [](GlTarget& t) {
            if (t.framebuffer)
                glDeleteFramebuffers(1, &t.framebuffer);
            if (t.texture)
                glDeleteTextures(1, &t.texture);
            t = {};
        };
        drop(m_back);
        drop(m_scene);
        if (withAuxiliary)
            drop(m_auxiliary);
        for (GlTarget& t : m_light)
            drop(t);
        for (GlTarget& t : m_blur)
            drop(t);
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
    GlTarget m_back; // offscreen only; the window's own back buffer is framebuffer 0
    GlTarget m_scene, m_auxiliary, m_light[LightTargetCount], m_blur[BlurTargetCount];
    GLuint m_boundFramebuffer = 0;
    int m_boundWidth = 0, m_boundHeight = 0;
    GLuint m_meshArray = 0, m_objectBuffer = 0, m_uvBuffer = 0;
    GLuint m_wrapSampler = 0, m_clampSampler = 0;
    GLuint m_program = 0;
    GLenum m_mode = GL_TRIANGLES;
    GLenum m_frontFace = GL_CW;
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
GraphicsDevice* CreateOffscreenGlGraphicsDevice() { return new GlGraphicsDevice(true); }
