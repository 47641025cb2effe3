/*
 * Checks the pool of particles that all emitters share: its size, how it grows, how particles are
 * given out and returned, and what is shown for drawing. On an update, emitters without particles
 * ask the pool for as many as their maximum. If it runs short, the pool grows and the assignment
 * starts over on a later frame. The sizing tests use the real engine or a bare pool, the others
 * the fixture's system.
 */
#include "ParticleFixture.h"
#include "core/Engine.h"
#include "settings/SettingsLoader.h"
#include "support/EngineDriver.h"

namespace {

using ParticlePoolTest = ParticleFixture;

// The driver brings up the engine, and the particle system is then fetched by its bit. Frame
// systems come back as a base type, so the cast also proves that the right one sits there.
TEST(ParticlePoolSizing, TheEngineSizesThePoolFromTheSettings) {
    EngineDriver driver;
    Engine& engine = GetEngine();
    auto* particles = dynamic_cast<ParticleSystem*>(engine.GetFrameSystem(BitParticleSystem));
    ASSERT_NE(particles, nullptr);
    ASSERT_GT(engine.settings->particlePoolSize, 0u);
    EXPECT_EQ(particles->pool.Size(), engine.settings->particlePoolSize);
    EXPECT_EQ(particles->GetName(), "Particle System");
    EXPECT_EQ(engine.GetFrameSystem(BitAnimationSystem)->GetName(), "Animation System");
    EXPECT_TRUE(driver.Step(3));
}

// Zero would leave nothing to hand out and the largest number would ask for billions, so both are
// replaced, while a small size such as 7 is kept as asked.
TEST(ParticlePoolSizing, ZeroOrAbsurdSizesAreReplaced) {
    struct Case {
        uint32_t asked;
        size_t got;
    } cases[] = {{0, ParticlePool::FallbackSize}, {7, 7}, {0xFFFFFFFFu, ParticlePool::MaxSize}};
    for (const Case& k : cases) {
        ParticlePool pool;
        pool.Fill(k.asked);
        EXPECT_EQ(pool.Size(), k.got) << k.asked;
    }
}

TEST_F(ParticlePoolTest, AnExhaustedPoolDoublesAndEveryEmitterIsAssignedAgain) {
    // SetUp has already filled the pool with 256, far too many to run out.
    system->pool.particles.clear();
    system->pool.Fill(4);
    ParticleEmitter& c = Add({FixedEmitter(EventGeneric, 10, 3), FixedEmitter(EventGeneric, 10, 6)});
    // After the first emitter took three, one is left for a request of six. The pool doubles once
    // in a frame and takes back what was assigned, so the first emitter is empty again.
    Step(0.01f); // first gets 3; second runs out: 4 -> 8
    EXPECT_EQ(system->pool.Size(), 8u);
    EXPECT_TRUE(c.emitters[0].particles.empty());
    Step(0.01f); // 3 + 6 > 8: 8 -> 16
    EXPECT_EQ(system->pool.Size(), 16u);
    Step(0.01f); // both fit now
    Step(0.01f);
    EXPECT_EQ(c.emitters[0].particles.size(), 3u);
    EXPECT_EQ(c.emitters[1].particles.size(), 6u);
    EXPECT_EQ(system->pool.assignedCount, 9u);
    EXPECT_EQ(system->pool.Size(), 16u);
}

// The particles come back inside DestroyEntity, with no update in between. Both the counter and
// the flag on the particles are checked, since they have to agree.
TEST_F(ParticlePoolTest, RemovingAComponentGivesItsParticlesBack) {
    Add({FixedEmitter(EventGeneric, 10, 30)});
    Step(0.01f);
    EXPECT_EQ(system->pool.assignedCount, 30u);
    world.DestroyEntity(entity);
    EXPECT_EQ(system->pool.assignedCount, 0u);
    for (const Particle& p : system->pool.particles)
        EXPECT_FALSE(p.assigned);
}

// Assigning again sets a new total and does not add to the old one: 8 then 5 returns three.
TEST_F(ParticlePoolTest, AssigningFewerReleasesTheTail) {
    EmitterBehaviour e = FixedEmitter(EventGeneric, 10, 8);
    ASSERT_TRUE(system->pool.Assign(e, 8));
    ASSERT_TRUE(system->pool.Assign(e, 5));
    EXPECT_EQ(e.particles.size(), 5u);
    EXPECT_EQ(system->pool.assignedCount, 5u);
    size_t assigned = 0;
    for (const Particle& p : system->pool.particles)
        assigned += p.assigned;
    EXPECT_EQ(assigned, 5u);
}

TEST_F(ParticlePoolTest, ShowMaskPicksSpritesLightsOrBoth) {
    std::vector<EmitterBehaviour> emitters;
    for (int mask : {0, 1, 2, 3}) {
        EmitterBehaviour e = FixedEmitter(EventGeneric, 1, 1);
        e.showMask = mask;
        e.alphaLow = e.alphaHigh = 50;
        // The range can be read back from the light matrix, so 11 stands for mask 1, 12 for mask 2
        // and 13 for both bits. Mask 0 must turn up in neither list.
        e.lightRange = static_cast<float>(10 + mask); // tells the emitters apart
        emitters.push_back(e);
    }
    Add(emitters);
    Step(0.01f, 2);
    auto collect = [&](int32_t show) {
        std::vector<float> ranges;
        system->ForEachShown(show, [&](const Sprite& sprite, const Mat4& world, const Mat4& light, Texture*) {
            // Alpha is a percentage in the emitter and a fraction in the sprite's colour, so 50
            // becomes 0.5.
            EXPECT_FLOAT_EQ(sprite.colour.w, 0.5f);
            EXPECT_NEAR(world.m[3][0], 10, 0.5); // at the entity
            ranges.push_back(light.m[0][0]);
        });
        return ranges;
    };
    EXPECT_EQ(collect(ShowAsSprite), (std::vector<float>{11, 13}));
    EXPECT_EQ(collect(ShowAsLight), (std::vector<float>{12, 13}));
}

// At rate 10 the 0.5 s step would be worth five births, so an unchanged count shows that the
// emitter stood still.
TEST_F(ParticlePoolTest, DisabledComponentsNeitherRunNorShow) {
    ParticleEmitter& c = Add({FixedEmitter(EventGeneric, 10, 5)});
    Step(0.01f, 2);
    c.active = false;
    int live = c.emitters[0].liveCount;
    Step(0.5f);
    EXPECT_EQ(c.emitters[0].liveCount, live);
    int drawn = 0;
    system->ForEachShown(ShowAsSprite, [&](const Sprite&, const Mat4&, const Mat4&, Texture*) { ++drawn; });
    EXPECT_EQ(drawn, 0);
}

} // namespace
