// The Direct3D 11 device under Wine's: every HLSL program compiles with its
// shader compiler, the end-of-frame composition lands in the back buffer, and
// a program that does not compile is said in one line and draws nothing while
// the others go on.
#ifdef _WIN32
#include "platform/GraphicsDevice.h"
#include "platform/UserFolder.h"
#include "render/Graphics.h"
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>

namespace {
// The tests drive an off-screen device, through Graphics or directly, and judge it by two outputs:
// the pixel at the centre of the back buffer and the text printed while programs are created. That
// text is captured from stdout and its lines are counted by prefix, a failed program showing as a
// line that starts with "shader ". The last test writes small shader sources into a temporary
// folder, then draws with the failed program and with the good one into the same target without
// clearing in between, so the order of the two draws matters.
int CountLines(const std::string& text, const std::string& start) {
    int n = 0;
    std::istringstream lines(text);
    std::string line;
    // With position 0, rfind can match only at the start of the line, so a line that has the text
    // further in adds nothing.
    while (std::getline(lines, line))
        n += line.rfind(start, 0) == 0;
    return n;
}

// The temporary stream closes at the end of the statement, so the whole file is on disk before a
// compiler opens it.
void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The back buffer's pixel at the centre.
void Centre(GraphicsDevice& d, uint8_t rgba[4]) {
    ASSERT_TRUE(d.ReadBackBuffer(d.width / 2, d.height / 2, 1, 1, rgba));
}

TEST(D3D11DeviceTest, EveryProgramCompilesAndTheCompositionFillsTheBackBuffer) {
    Graphics graphics;
    testing::internal::CaptureStdout();
    bool made = graphics.InitWithDevice(CreateOffscreenGraphicsDevice(), 160, 90, nullptr);
    // Text still in the C library's buffer has to reach the captured stream before the capture
    // ends.
    std::fflush(stdout);
    std::string said = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(made) << said;
    EXPECT_EQ(CountLines(said, "shader "), 0) << said;
    for (size_t i = 0; i < graphics.programs.size(); ++i)
        EXPECT_NE(graphics.programs[i]->program, 0u) << "program " << i;
    ASSERT_TRUE(graphics.unlitMerge);
    EXPECT_NE(graphics.unlitMerge->program, 0u);

    // The scene cleared to the clear colour, lit by white: the merge shows it
    // as it is, sRGB-encoded in the back buffer.
    graphics.BeginFrame();
    graphics.PostProcess(PostLightMerge);
    uint8_t rgba[4];
    Centre(*graphics.Device(), rgba);
    // The sRGB curve gives 1.055 * 0.1^(1/2.4) - 0.055 = 0.349, times 255 is 89. Stored without
    // the encoding it would be about 26, far outside the tolerance of 3.
    EXPECT_NEAR(rgba[0], 89, 3); // 0.1 linear
    EXPECT_NEAR(rgba[1], 124, 3); // 0.2
    EXPECT_NEAR(rgba[2], 149, 3); // 0.3
    EXPECT_EQ(rgba[3], 255);
}

TEST(D3D11DeviceTest, TheBackBufferReadsBackOpaqueAsTheWindowShowsIt) {
    std::unique_ptr<GraphicsDevice> d(CreateOffscreenGraphicsDevice());
    ASSERT_TRUE(d->Create(64, 64, nullptr));
    d->SetRenderTarget(RenderTarget::BackBuffer);
    // Alpha is cleared to 0 on purpose, so the 255 expected below cannot come from the clear
    // itself.
    d->Clear(RenderTarget::BackBuffer, 0, {1, 0, 0, 0});
    uint8_t rgba[4];
    Centre(*d, rgba);
    EXPECT_EQ(rgba[0], 255);
    EXPECT_EQ(rgba[3], 255) << "a screenshot of the room came out transparent";
}

TEST(D3D11DeviceTest, AProgramThatDoesNotCompileIsOneLineAndTheOthersDraw) {
    const std::string folder = MakeTempFolder("d3d11");
    // The small programs below define neither TRANSFORM_VERTEX_MAIN nor VertexOut; this shared
    // source has to supply them.
    Write(folder + "Common.hlsl", Read("Shaders/Common.hlsl"));
    Write(folder + "FlatVS.hlsl", "TRANSFORM_VERTEX_MAIN\n");
    Write(folder + "FlatPS.hlsl", "float4 main(VertexOut i) : SV_Target { return colour; }\n");
    Write(folder + "BrokenPS.hlsl", "float4 main(VertexOut i) : SV_Target { return colour +; }\n");

    std::unique_ptr<GraphicsDevice> d(CreateOffscreenGraphicsDevice());
    ASSERT_TRUE(d->Create(64, 64, nullptr));
    // Asked for by their GLSL names, as the game asks.
    ProgramDesc flat{folder + "FlatVS.glsl", "", folder + "FlatPS.glsl", folder + "Common.glsl", ""};
    // Both programs share the vertex shader, so the single line expected below belongs to the
    // broken pixel shader.
    ProgramDesc broken{folder + "FlatVS.glsl", "", folder + "BrokenPS.glsl", folder + "Common.glsl", ""};
    testing::internal::CaptureStdout();
    uint32_t good = d->CreateProgram(flat);
    uint32_t bad = d->CreateProgram(broken);
    std::fflush(stdout);
    std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(good, 0u);
    EXPECT_EQ(bad, 0u);
    EXPECT_EQ(CountLines(said, "shader "), 1) << said;
    EXPECT_NE(said.find("BrokenPS.hlsl"), std::string::npos) << said;

    const VertexPT quad[4] = {{{-0.5f, -0.5f, 0.1f}, {0, 1}}, {{-0.5f, 0.5f, 0.1f}, {0, 0}},
                              {{0.5f, 0.5f, 0.1f}, {1, 0}}, {{0.5f, -0.5f, 0.1f}, {1, 1}}};
    // The triangles share the diagonal from corner 0 to corner 2, which runs through the centre
    // where the pixel is read.
    const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
    Mesh mesh;
    mesh.vertexBuffer = d->CreateBuffer(quad, sizeof(quad), false, false);
    mesh.indexBuffer = d->CreateBuffer(indices, sizeof(indices), true, false);
    mesh.vertexCount = 4;
    mesh.indexCount = 6;
    ObjectConstants constants;
    constants.colour = {0, 1, 0, 1};
    // Elements 0 and 5 scale x and y, so a corner at 0.5 lands on 1, the edge of clip space.
    constants.transform[0] = constants.transform[5] = 2; // the unit quad over the whole target
    const UVConstants uv;

    d->SetRenderTarget(RenderTarget::BackBuffer);
    d->Clear(RenderTarget::BackBuffer, 0, {1, 0, 0, 1});
    d->BindMesh(mesh);
    d->SetConstants(constants, &uv);
    // This is program 0, the failed one; the red of the clear must survive the draw.
    d->UseProgram(bad);
    d->Draw(6, 4);
    uint8_t rgba[4];
    Centre(*d, rgba);
    EXPECT_EQ(rgba[0], 255) << "the broken program drew";
    EXPECT_EQ(rgba[1], 0);

    d->UseProgram(good);
    d->Draw(6, 4);
    Centre(*d, rgba);
    EXPECT_EQ(rgba[0], 0);
    EXPECT_EQ(rgba[1], 255) << "the good program did not draw after the broken one";
}
} // namespace
#endif
