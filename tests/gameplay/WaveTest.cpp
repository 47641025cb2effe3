// Water surfaces in a room of the real game (null graphics, 60 Hz).
#include "audio/AudioSystem.h"
#include "content/ComponentBuilders.h"
#include "content/ContentServices.h"
#include "core/Engine.h"
#include "ecs/Message.h"
#include "ecs/TransformManager.h"
#include "ecs/World.h"
#include "gameplay/Wave.h"
#include "gameplay/WaveSystem.h"
#include "render/Mesh.h"
#include "render/Sprite.h"
#include "support/GameRoom.h"
#include <gtest/gtest.h>
#include <cmath>
#include <rapidjson/document.h>

namespace {

// Drives a pool of water through its wave system and checks the node heights and velocities, the
// mesh built from them and the region the system believes the player is in. Enter plays the level
// and finds the pool, so it comes first in each test. Some tests let the physics bring the player
// into the water, while the splash test sets the system's player by hand and calls Splash
// directly, which lets it read the kicks before a step spreads them. The last test builds wave
// components from JSON and adds a second surface to the running world.
constexpr float Stand = -352 + 64;

// A pool 480 wide (81 nodes) standing on the floor at x = 0.
constexpr char Pool[] = R"({"Wave": {"Position": [0, -288, 6]}})";

Wave& WaveOf(Entity e) { return *static_cast<Wave*>(GetEngine().world->FindComponent(e, CWave)); }
WaveSystem& Waves() { return *static_cast<WaveSystem*>(GetEngine().GetFrameSystem(BitWaveSystem)); }

// Puts back the default node state, so that kicks from one splash are not counted in the next.
void Calm(Wave& w) {
    for (WaveNode& n : w.nodes)
        n = WaveNode{};
}

class WaveTest : public ::testing::Test {
protected:
    void Enter() {
        room.AddLevel("Pool", Pool);
        ASSERT_TRUE(room.Play("Pool"));
        pool = room.Find("Wave");
        ASSERT_NE(pool, NoEntity);
    }
    GameRoom room;
    Entity pool = NoEntity;
};

TEST_F(WaveTest, AStillSurfaceStaysAtRestAndItsMeshIsTheSurface) {
    Enter();
    Wave& w = WaveOf(pool);
    // Two seconds at 60 Hz. The heights are then compared exactly, so even a slight drift in a
    // still surface fails.
    room.driver.Step(120);
    ASSERT_EQ(w.nodes.size(), 81u);
    for (size_t j = 0; j < w.nodes.size(); ++j) {
        EXPECT_EQ(w.nodes[j].height, 1.0f) << j;
        // Each node owns two vertices in a row and the odd one carries its height: node 40 is read
        // from vertex 81. Hence 81 nodes make 162 vertices.
        EXPECT_EQ(w.vertices[2 * j + 1].position[1], 1.0f) << j;
    }
    ASSERT_TRUE(w.mesh);
    EXPECT_EQ(w.mesh->vertexCount, 162u);
    EXPECT_EQ(w.mesh->topology, Topology::TriangleStrip);
    auto* sprite = static_cast<Sprite*>(GetEngine().world->FindComponent(pool, CSprite));
    EXPECT_EQ(sprite->mesh, w.mesh) << "the water's sprite draws the surface";
}

// Splashes land under the player; kicks weaken by 0.1 a node outwards, and nodes past
// either end are left out.
TEST_F(WaveTest, SplashesKickTheNodesUnderThePlayer) {
    Enter();
    Entity player = room.AddCharacter("Player", {-800, Stand});
    Waves().player = player; // as the region messages set it
    Wave& w = WaveOf(pool);
    // The 81 nodes stand 6 units apart from x = -240 to 240, and the centre is the node at or left
    // of the splash. x = 239 gives 479 / 6 = 79.8, so node 79; x = 250 is first moved to 220,
    // which gives 460 / 6 = 76.7, so node 76.
    const struct {
        float x;
        float velocity;
        int radius;
        int centre;
        std::vector<float> around; // centre, then 1, 2, ... nodes out on both sides
    } cases[] = {
        {0, -0.8f, 1, 40, {-0.8f, -0.7f}},              // entering, pool centre
        {0, 0.8f, 1, 40, {0.8f, 0.7f}},                 // leaving
        {0, 0.3f, 3, 40, {0.3f, 0.2f, 0.1f, 0.0f}},     // wading
        {250, -0.8f, 1, 76, {-0.8f, -0.7f}},            // past the right end: pulled back in by 30
        {239, 0.3f, 3, 79, {0.3f, 0.2f, 0.1f, 0.0f}},   // by the end: what lies past it is skipped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        Calm(w);
        room.Teleport(player, {c.x, Stand});
        Waves().Splash(pool, c.velocity, c.radius);
        for (int k = 0; k < static_cast<int>(c.around.size()); ++k)
            for (int node : {c.centre - k, c.centre + k})
                if (node < static_cast<int>(w.nodes.size())) {
                    // Only the right end needs the bound: the lowest node asked for is 40 - 3 =
                    // 37. With centre 79 and k = 2 the right-hand node would be 81, one past the
                    // last, and is passed over.
                    EXPECT_NEAR(w.nodes[node].velocity, c.around[k], 1e-5f) << node;
                }
        int kicked = 0;
        for (const WaveNode& n : w.nodes)
            kicked += n.velocity != 0;
        // An upper bound rather than an exact count, since the pool's end cuts some nodes off and
        // the kick at distance 3 fades to about zero: 0.3 - 3 * 0.1.
        EXPECT_LE(kicked, 2 * c.radius + 1);
        EXPECT_FLOAT_EQ(Waves().lastSplashX, c.x);
    }
    auto& playing = GetEngine().audio->playing["WaterSplash"];
    // The sound belongs to the pool, not to the player who caused it.
    EXPECT_TRUE(std::any_of(playing.begin(), playing.end(), [&](const auto& i) { return i.owner == pool; }));
}

TEST_F(WaveTest, ABodyFallingInSplashesAndWadingSplashesEveryFortyUnits) {
    Enter();
    Wave& w = WaveOf(pool);
    // Starts well above the floor at -288, so the player falls into the pool and the region is
    // entered through the physics.
    Entity player = room.AddCharacter("Player", {-100, 0});
    room.StepUntil(60, [&] { return Waves().region == pool; });
    ASSERT_EQ(Waves().region, pool) << "falling in enters the water";
    // Starts from the rest height, so a surface that only rose would leave it at 1 and fail the
    // check.
    float dip = 1;
    for (const WaveNode& n : w.nodes)
        dip = std::min(dip, n.height);
    EXPECT_LT(dip, 1.0f) << "the surface is pushed down";

    // Half a second for the fall to end, so that the splash position read next is a settled
    // starting point.
    room.driver.Step(30);
    float last = Waves().lastSplashX;
    room.Teleport(player, {last + 41, Stand});
    room.driver.Step();
    EXPECT_FLOAT_EQ(Waves().lastSplashX, last + 41) << "a wading step splashes";
    // The distance counts from the last splash, not from the last frame: 61 - 41 = 20, short of
    // the 40 needed. Both positions are still inside the pool.
    room.Teleport(player, {last + 61, Stand});
    room.driver.Step();
    EXPECT_FLOAT_EQ(Waves().lastSplashX, last + 41) << "20 more units are not enough";

    room.Teleport(player, {-700, Stand});
    room.driver.Step(2);
    EXPECT_EQ(Waves().region, NoEntity) << "walking out leaves the water";
}

TEST_F(WaveTest, BadNodeCountsAreReportedAndBigSurfacesGetMeshesBigEnough) {
    Enter();
    ContentServices services = EngineContentServices();
    // One count too small and one too large; both are reported and replaced by 101 nodes.
    for (const char* json : {R"({"NodeCount": 1})", R"({"NodeCount": 100000})"}) {
        SCOPED_TRACE(json);
        rapidjson::Document d;
        d.Parse(json);
        JsonFieldReader reader(d, "objectList.json", "prefab \"Pond\" Wave");
        // The report goes to standard output while the component is built, so the capture has to
        // enclose that call.
        testing::internal::CaptureStdout();
        auto built = BuildComponent(PartWave, reader, services);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("NodeCount"), std::string::npos) << out;
        EXPECT_EQ(static_cast<Wave&>(*built).nodes.size(), 101u);
    }

    // 2000 nodes are fine, but 4000 vertices overflow a default dynamic mesh.
    rapidjson::Document d;
    d.Parse(R"({"NodeCount": 2000})");
    JsonFieldReader reader(d, "objectList.json", "prefab \"Lake\" Wave");
    auto built = BuildComponent(PartWave, reader, services);
    World& world = *GetEngine().world;
    Entity lake = world.CreateEntity("Wave", 0);
    Transform t;
    t.position = {0, 300};
    t.scale = {900, 50, 1};
    world.AddComponent(lake, t);
    world.AddComponent(lake, *built);
    // The lake joins after the level was loaded, so the system is told again by hand; the step
    // that follows comes before the mesh is examined.
    Waves().Receive(Message(MsgLevelLoaded));
    room.driver.Step();
    Wave& w = WaveOf(lake);
    ASSERT_TRUE(w.mesh);
    // Two vertices for each of the 2000 nodes. The capacity may be larger, but the vertex count
    // must match exactly.
    EXPECT_GE(w.mesh->capacity, 4000u);
    EXPECT_EQ(w.mesh->vertexCount, 4000u);
    EXPECT_NE(w.mesh, WaveOf(pool).mesh) << "every surface has its own heights";
}

} // namespace
