// The draw path at 1920 x 1080: a frame of 0, 200 and 2000 sprites through the
// engine (BeginFrame, the render system over the layered stores, the light
// merge, Present, then glFinish so the rasteriser's work is counted) beside a
// bare OpenGL 3.3 loop in a window of its own that issues the same draws: one
// uniform update and one draw per sprite into an RGBA16F 1920 x 1080 target,
// then one composite into the window. Time is wall-clock: Mesa's software
// rasteriser works on threads of its own.
//
//   bench_render_frame --bare-only   runs the bare loop alone (its peak memory)
#include "Figures.h"
#include "scenes/WorldManagers.h"
#include "core/CameraList.h"
#include "core/Engine.h"
#include "ecs/TransformManager.h"
#include "ecs/World.h"
#include "platform/sdl/SdlWindow.h"
#include "render/Graphics.h"
#include "render/RenderSystem.h"
#include "render/Sprite.h"
#include <SDL.h>
#include <epoxy/gl.h>
#include <cstring>
#include <map>
#include <memory>

namespace {
// The size in pixels of both windows and of the bare loop's target. Place works in view units with
// its own 1920 and 1080, so a change here alters the pixel load and leaves the grid as it is.
constexpr int Width = 1920, Height = 1080;

// Sprite i of n: a grid over the reference view, layers cycling 0..9.
struct Placement {
    // x and y are the centre of the sprite, measured from the middle of the view, and w and h are
    // its full size.
    float x, y, w, h, depth;
};
// For n = 2000 there are 50 columns and 40 rows, so a cell is 38.4 x 27 and a sprite, at 0.8 of
// that, 30.72 x 21.6. Sprite 0 is centred at (-940.8, -526.5). With 200 sprites there are 4 rows
// and the sprites are 216 high, so both counts cover 64% of the view and differ in the number of
// draws.
Placement Place(int i, int n) {
    // Below 50 sprites there is a single row of n columns. The fallbacks to 1, here and for the
    // rows, keep n = 0 from dividing by zero.
    const int columns = n >= 50 ? 50 : n > 0 ? n : 1;
    const int rows = (n + columns - 1) / columns;
    const float cw = 1920.0f / static_cast<float>(columns), ch = 1080.0f / static_cast<float>(rows > 0 ? rows : 1);
    return {static_cast<float>(i % columns) * cw - 960 + cw / 2, static_cast<float>(i / columns) * ch - 540 + ch / 2,
            cw * 0.8f, ch * 0.8f, static_cast<float>(i % 10)};
}
const float SpriteColour[4] = {0.5f, 0.7f, 1.0f, 1.0f};

// The engine with a world of n sprites, in the engine's own window and context.
struct EngineScene {
    // Members are destroyed in reverse order, so the window declared first outlives the graphics
    // and the world that are set up after it.
    SdlWindow window;
    Graphics graphics;
    GameWorld world;
    CameraList cameras;
    RenderSystem render;
    SDL_GLContext context = nullptr;
    bool ok = false;

    explicit EngineScene(int n) {
        // The graphics are initialised only once the window exists, as they need its native
        // handle. On failure ok stays false, and Frames skips the benchmark.
        if (!window.Create(Width, Height, "engine", "", true) ||
            !graphics.InitWith(Width, Height, window.NativeHandle(), false))
            return;
        // The context is picked up after InitWith has run and must be stored before Use, which
        // makes it current again by this handle.
        context = SDL_GL_GetCurrentContext();
        Use();
        cameras.AddCamera({0, 0, 0}, 1, 0);
        const uint8_t white[4] = {255, 255, 255, 255};
        Texture* texture = graphics.CreateSolidTexture("white", white);
        for (int i = 0; i < n; ++i) {
            const Placement p = Place(i, n);
            Entity e = world.CreateEntity("S", 0);
            Transform t;
            t.position = {p.x, p.y};
            t.depth = p.depth;
            t.scale = {p.w, p.h, 1};
            world.AddComponent(e, t);
            Sprite s;
            s.texture = texture;
            s.colour = {SpriteColour[0], SpriteColour[1], SpriteColour[2], SpriteColour[3]};
            world.AddComponent(e, s);
        }
        ok = true;
    }
    // Scenes for several sprite counts stay alive together, each with a context of its own, while
    // the engine's pointers are global. Call this before Frame whenever another scene may have
    // run, or the frame would draw with that scene's world and context.
    void Use() {
        SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window.NativeHandle()), context);
        Engine& e = GetEngine();
        e.graphics = &graphics;
        e.world = &world;
        e.cameras = &cameras;
    }
    // Ends with Present and then glFinish, in the same order as the swap and finish of the bare
    // loop, so that both sides stop the clock at the same point.
    void Frame() {
        graphics.BeginFrame();
        render.Draw();
        graphics.PostProcess(PostLightMerge);
        graphics.Present();
        glFinish();
    }
};

// The depth written is the constant 0.5, so a sprite's layer plays no part in the bare loop.
const char* BareVertex = R"(#version 330 core
layout(location = 0) in vec3 inPosition;
layout(location = 2) in vec2 inTexCoord;
uniform vec4 object[6]; // colour, then the transform column after column
out vec2 vUV;
void main() {
    mat4 transform = mat4(object[1], object[2], object[3], object[4]);
    vec4 p = vec4(inPosition, 1.0) * transform;
    gl_Position = vec4(p.xy, 0.5, p.w);
    vUV = inTexCoord;
}
)";
// tex0 is not assigned anywhere, so it keeps the default 0. That is the texture unit glBindTexture
// fills here, as the bare loop never selects another.
const char* BarePixel = R"(#version 330 core
uniform sampler2D tex0;
uniform vec4 object[6];
in vec2 vUV;
out vec4 outColour;
void main() { outColour = texture(tex0, vUV) * object[0]; }
)";
// Reuses the sprite quad to fill the window: corners at -0.5 and 0.5 are doubled to -1 and 1, and
// adding 0.5 gives texture coordinates from 0 to 1. The mesh's own coordinates are not used
// because their V runs the other way, with 1 at the bottom edge.
const char* CompositeVertex = R"(#version 330 core
layout(location = 0) in vec3 inPosition;
out vec2 vUV;
void main() {
    gl_Position = vec4(inPosition.xy * 2.0, 0.5, 1.0);
    vUV = inPosition.xy + 0.5;
}
)";
const char* CompositePixel = R"(#version 330 core
uniform sampler2D tex0;
in vec2 vUV;
out vec4 outColour;
void main() { outColour = vec4(texture(tex0, vUV).rgb, 1.0); }
)";

// Needs a current context. Deleting a shader right after attaching it only marks it; GL keeps it
// for as long as it is attached to the program.
GLuint Program(const char* vs, const char* ps) {
    GLuint program = glCreateProgram();
    for (auto [stage, source] : {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, ps}}) {
        GLuint shader = glCreateShader(stage);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    return program;
}

// The bare loop: nothing but GL, in a window and context of its own.
struct BareScene {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    GLuint sprites = 0, composite = 0, target = 0, framebuffer = 0, texture = 0, vao = 0;
    GLint objectAt = -1;
    std::vector<float> constants; // 24 floats a sprite
    bool ok = false;

    explicit BareScene(int n) {
        SDL_Init(SDL_INIT_VIDEO);
        // SDL reads these attributes when it creates the window and the context, so they must be
        // set before both.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        window = SDL_CreateWindow("bare", 0, 0, Width, Height, SDL_WINDOW_OPENGL);
        if (!window || !(context = SDL_GL_CreateContext(window)))
            return;
        // With a swap interval of 0 the swap does not wait for the display's refresh, which would
        // otherwise be counted as frame time. It acts on the current context, so it has to follow
        // the context's creation.
        SDL_GL_SetSwapInterval(0);
        sprites = Program(BareVertex, BarePixel);
        composite = Program(CompositeVertex, CompositePixel);
        objectAt = glGetUniformLocation(sprites, "object");
        // The conversion applies only to sRGB-encoded buffers, so the half-float target keeps
        // linear values.
        glEnable(GL_FRAMEBUFFER_SRGB);
        glGenTextures(1, &target);
        glBindTexture(GL_TEXTURE_2D, target);
        // The default minifying filter expects mipmaps. With only level 0 uploaded, the texture
        // would be incomplete and would not sample properly; the sprite texture below needs the
        // same setting.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, Width, Height, 0, GL_RGBA, GL_FLOAT, nullptr);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
        const uint8_t white[4] = {255, 255, 255, 255};
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        const float quad[4][5] = {{-0.5f, -0.5f, 0.1f, 0, 1}, {-0.5f, 0.5f, 0.1f, 0, 0}, {0.5f, 0.5f, 0.1f, 1, 0},
                                  {0.5f, -0.5f, 0.1f, 1, 1}};
        const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
        GLuint buffers[2];
        // A core profile cannot draw without a vertex array. This one records the attributes and
        // the index buffer and stays bound, which is why Frame never binds a mesh.
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(2, buffers);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(indices), indices, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(2);
        // A vertex is five floats, 20 bytes: three for the position, then two for the texture
        // coordinates from byte 12. Locations 0 and 2 are those named in the shaders.
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 20, nullptr);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<void*>(12));
        // Set once, since Frame only switches blending on and off. Colour is mixed by source
        // alpha, while the alpha channel is simply replaced.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ZERO);
        // The camera of the reference view: 1920 x 1080 units onto the target.
        for (int i = 0; i < n; ++i) {
            const Placement p = Place(i, n);
            const float sx = p.w / 960.0f, sy = p.h / 540.0f, tx = p.x / 960.0f, ty = p.y / 540.0f;
            // Only 20 values are listed. The last four become zero and fill object[5], which
            // neither shader reads but which keeps each sprite at the 24 floats Frame steps by.
            const float object[24] = {SpriteColour[0], SpriteColour[1], SpriteColour[2], SpriteColour[3],
                                      sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, 1, 0, tx, ty, 0, 1};
            constants.insert(constants.end(), object, object + 24);
        }
        ok = true;
    }
    // The vertex array binding, blend function and swap interval from the constructor belong to
    // this context, so making it current is enough to bring them back.
    void Use() { SDL_GL_MakeCurrent(window, context); }
    void Frame() {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, Width, Height);
        glClearColor(0.1f, 0.2f, 0.3f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(sprites);
        glBindTexture(GL_TEXTURE_2D, texture);
        glEnable(GL_BLEND);
        // Sprites are drawn in index order with no sorting. Program and texture are bound once
        // ahead of the loop, leaving one upload of six vec4s and one draw per sprite.
        for (size_t i = 0; i < constants.size(); i += 24) {
            glUniform4fv(objectAt, 6, &constants[i]);
            glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
        }
        // The composite must overwrite the window, not mix with its old content.
        glDisable(GL_BLEND);
        // The target has to be detached from drawing before the composite samples it, since
        // reading a texture while rendering into it is undefined.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glUseProgram(composite);
        glBindTexture(GL_TEXTURE_2D, target);
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
        SDL_GL_SwapWindow(window);
        glFinish();
    }
};

// Each scene type has its own map, and a scene is built once per sprite count, then reused by
// every later round. One that failed to open is kept as well, so later rounds find ok false and do
// not try again.
template <typename Scene>
Scene& SceneOf(int n) {
    static std::map<int, std::unique_ptr<Scene>> scenes;
    auto& scene = scenes[n];
    if (!scene) {
        scene = std::make_unique<Scene>(n);
        scene->Use();
        for (int i = 0; i < 10 && scene->ok; ++i) // the rasteriser compiles its shaders on first use
            scene->Frame();
    }
    return *scene;
}

template <typename Scene>
void Frames(benchmark::State& state, int n) {
    Scene& scene = SceneOf<Scene>(n);
    if (!scene.ok) {
        state.SkipWithError("no OpenGL 3.3 window (is DISPLAY set?)");
        return;
    }
    // Engine and bare rounds alternate, so the other side's context is usually current at this
    // point.
    scene.Use();
    scene.Frame(); // the first frame after a switch of context is not the loop's
    for (auto _ : state)
        scene.Frame();
}

} // namespace

int main(int argc, char** argv) {
    // Returns before any figure is registered, so no engine scene is ever created and the
    // process's peak memory is that of the bare loop. The exit status is 1 if the window could not
    // be opened.
    if (argc > 1 && std::strcmp(argv[1], "--bare-only") == 0) {
        BareScene& bare = SceneOf<BareScene>(2000);
        for (int i = 0; i < 60 && bare.ok; ++i)
            bare.Frame();
        return bare.ok ? 0 : 1;
    }
    struct Case {
        const char* name;
        int sprites;
        double goal;
    };
    // The goal is the highest allowed ratio of engine time to bare time: 1.1 lets the engine take
    // 10% longer. The empty frame draws no sprites, so its ratio compares only the clear,
    // composite and present work.
    for (Case c : {Case{"2000 sprites at 1080p, frame including finish", 2000, 1.1},
                   Case{"200 sprites at 1080p", 200, 1.1}, Case{"an empty frame (fixed cost)", 0, 1.2}}) {
        // The lambdas run later, inside figures::Run, when c is gone, so they capture a copy of
        // the count.
        const int n = c.sprites;
        // The engine's loop goes first and the anchor second, as the ratio is the first divided by
        // the second. The last argument raises the minimum time of a run from the default 0.2
        // seconds to 0.5.
        figures::Add(c.name, "bare GL 3.3 loop", c.goal, [n](benchmark::State& s) { Frames<EngineScene>(s, n); },
                     [n](benchmark::State& s) { Frames<BareScene>(s, n); }, figures::Wall, 0.5);
    }
    return figures::Run(argc, argv);
}
