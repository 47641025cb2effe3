/*
 * Checks the event types that place or move particles in their own way: beams, retrieval,
 * gauntlet, pedestal, shafts, swings and shots. Each test sets the inputs its type reads, such as
 * the entity's x scale as beam length or the component's link points, then spawns after the reset
 * frame and looks at the particles. Several types give emitter fields a different meaning, so a
 * range that is a velocity for one can be a radius or an angle width for another. Very short
 * second steps let a particle be seen before it has moved noticeably.
 */
#include "ParticleFixture.h"
#include <cmath>
#include <string>

namespace {

using ParticleEventTypes = ParticleFixture;

// Where RecordSound writes. A test points it at a local vector and sets it back to null when done;
// with null, sounds are dropped.
std::vector<std::string>* g_played = nullptr;
void RecordSound(const char* name) {
    if (g_played)
        g_played->push_back(name);
}

// Waves are laid 13 units apart. On a beam of 100 the eighth lands at 104, the first at or past
// the end, and then the beam end emitter is switched on with effect value 1.
TEST_F(ParticleEventTypes, BeamWaveBuildsAlongTheBeamThenHandsOverToTheEnd) {
    EntityTransform().scale.x = 100; // beam length
    EmitterBehaviour wave = FixedEmitter(EventBeamWave, 100, 20);
    EmitterBehaviour end = FixedEmitter(EventBeamEnd, 1, 5);
    end.emitting = false;
    ParticleEmitter& c = Add({wave, end});
    c.firstLink = {0, 0};
    c.beamDirection = {1, 0};
    Step(0.001f);
    std::vector<float> distances;
    // A frame of 0.011 s is just over the 0.01 s interval of rate 100, so recording the newest
    // particle after a frame with births misses none. The frame cap stops the loop if the end
    // never starts.
    for (int frame = 0; frame < 200 && !c.emitters[1].emitting; ++frame) {
        int before = c.emitters[0].liveCount;
        Step(0.011f);
        if (c.emitters[0].liveCount > before)
            distances.push_back(Live(c.emitters[0]).back()->wave[1]);
    }
    std::vector<float> expected;
    for (int d = 13; d <= 104; d += 13)
        expected.push_back(static_cast<float>(d));
    EXPECT_EQ(distances, expected);
    EXPECT_TRUE(c.emitters[1].emitting);
    EXPECT_EQ(c.emitters[1].effectValue, 1);
    // Placed on the beam: x is the distance along it.
    Particle* first = Live(c.emitters[0]).front();
    EXPECT_NEAR(first->transform.position.x, 13, 1e-3);
    EXPECT_EQ(first->transform.depth, 1);
}

// Stopping clears the trail distance, so the next wave is back at 13 and does not carry on from
// where the last one was. Older waves are still alive, so the loop waits for the count to rise
// above its value before the restart.
TEST_F(ParticleEventTypes, StoppingTheBeamStartsTheWaveFromTheBeamStartAgain) {
    EntityTransform().scale.x = 100;
    ParticleEmitter& c = Add({FixedEmitter(EventBeamWave, 100, 20)});
    Step(0.001f);
    Step(0.011f, 10);
    ASSERT_GT(c.emitters[0].distanceTrail, 13);
    ParticleSystem::StopEmitter(c, EventBeamWave);
    ParticleSystem::StartEmitter(c, EventBeamWave);
    int before = c.emitters[0].liveCount;
    for (int i = 0; i < 5 && c.emitters[0].liveCount == before; ++i)
        Step(0.011f);
    EXPECT_EQ(Live(c.emitters[0]).back()->wave[1], 13);
}

// The rate given here, 1, is overwritten in the emitter from the length of the beam. Short beams
// still get 2.
TEST_F(ParticleEventTypes, BeamSparksRateFollowsTheBeamLength) {
    struct Case {
        float length;
        int rate;
    } cases[] = {{30, 2}, {440, 20}, {100, 4}};
    for (const Case& k : cases) {
        EntityTransform().scale.x = k.length;
        ParticleEmitter& c = Add({FixedEmitter(EventBeamSparks, 1, 50)});
        Step(0.01f, 2);
        EXPECT_EQ(c.emitters[0].emitRate, k.rate) << k.length;
        world.Manager<ParticleManager>(0, CParticleEmitter)->Remove(entity);
    }
}

// The ranges are read in the beam's own frame. With the beam pointing up, the y range of 10
// becomes a distance to the left or right, and the y velocity of 5 becomes drift along world x.
TEST_F(ParticleEventTypes, BeamSparksSpawnBesideTheBeamAndDriftSideways) {
    EntityTransform().scale.x = 300;
    EmitterBehaviour e = FixedEmitter(EventBeamSparks, 1, 50);
    e.yRangeLow = e.yRangeHigh = 10;
    e.velocityYLow = e.velocityYHigh = 5;
    ParticleEmitter& c = Add({e});
    c.firstLink = {100, 100};
    c.beamDirection = {0, 1}; // straight up
    Step(0.001f);
    Step(0.0001f);
    ASSERT_GT(c.emitters[0].liveCount, 0);
    for (Particle* p : Live(c.emitters[0])) {
        float along = p->transform.position.y - 100;
        float lateral = p->transform.position.x - 100;
        // Nothing spawns on the first 50 units of the beam or beyond its length of 300.
        EXPECT_GE(along, 50 - 0.01);
        EXPECT_LE(along, 300 + 0.01);
        EXPECT_NEAR(std::fabs(lateral), 10, 0.01);
        // Drifts away from the beam on its own side.
        EXPECT_NEAR(p->velocity.x, lateral > 0 ? 5 : -5, 1e-3);
    }
}

// For this type distanceTrail acts as a hold: 0.5 s at rate 10 would be worth five particles, yet
// none appear until it is cleared. They then start at the second link, not at the entity.
TEST_F(ParticleEventTypes, BeamEndWaitsWhileTheTrailFlagIsSet) {
    EmitterBehaviour e = FixedEmitter(EventBeamEnd, 10, 10);
    e.distanceTrail = 1;
    ParticleEmitter& c = Add({e});
    c.secondLink = {500, 600};
    Step(0.01f);
    Step(0.5f);
    EXPECT_EQ(c.emitters[0].liveCount, 0);
    c.emitters[0].distanceTrail = 0;
    Step(0.1f);
    ASSERT_GT(c.emitters[0].liveCount, 0);
    EXPECT_NEAR(Live(c.emitters[0])[0]->transform.position.x, 500, 2);
}

// The particle starts at the second link and has to reach the first by the end of its life. The
// sound may come once for the whole flight, and effectValue goes in as 1 and must come out as 0.
TEST_F(ParticleEventTypes, RetrievalFliesBackToTheHandAndPlaysItsSoundOnce) {
    std::vector<std::string> played;
    g_played = &played;
    system->behaviour.playSound = RecordSound;
    EmitterBehaviour e = FixedEmitter(EventRetrieve, 1, 1);
    e.durationLow = e.durationHigh = 2;
    e.speedLow = e.speedHigh = 0;
    ParticleEmitter& c = Add({e});
    c.secondLink = {400, 0}; // the clone
    c.firstLink = {0, 0};    // the hand
    c.emitters[0].effectValue = 1;
    Step(0.01f);
    Step(0.01f);
    ASSERT_EQ(c.emitters[0].liveCount, 1);
    Particle& p = *Live(c.emitters[0])[0];
    // Generic (still, no speed) until 1.45 s of life remain.
    Step(0.01f, 53);
    EXPECT_NEAR(p.transform.position.x, 400, 1e-3);
    // 200 frames cover 2 s, more than the life that is left.
    for (int i = 0; i < 200 && c.emitters[0].liveCount; ++i)
        Step(0.01f);
    EXPECT_EQ(c.emitters[0].liveCount, 0);
    EXPECT_EQ(played, std::vector<std::string>{"RetrieveClone"});
    EXPECT_EQ(c.emitters[0].effectValue, 0);
    g_played = nullptr;
}

// The first link replaces the entity's position as the starting point, while the depth still comes
// from the entity. Angle 90 and speed 20 give a velocity of (0, 20).
TEST_F(ParticleEventTypes, GauntletSparksStartAtTheHand) {
    EmitterBehaviour e = FixedEmitter(EventGauntlet, 1, 2);
    e.angleLow = e.angleHigh = 90;
    e.speedLow = e.speedHigh = 20;
    e.sideValue = 1; // ignored by the gauntlet
    ParticleEmitter& c = Add({e});
    c.firstLink = {-40, 70};
    Step(0.01f);
    Step(0.0001f);
    Particle& p = *Live(c.emitters[0])[0];
    EXPECT_NEAR(p.transform.position.x, -40, 1e-3);
    EXPECT_NEAR(p.transform.position.y, 70, 0.01);
    EXPECT_NEAR(p.velocity.x, 0, 1e-3);
    EXPECT_NEAR(p.velocity.y, 20, 1e-3);
    EXPECT_EQ(p.transform.depth, 2);
}

// The centre is read from the entity on every update, not stored at birth. With radius 30 and
// phase 0 the particle sits 30 to the right, so moving the entity to 200 takes it to 230.
TEST_F(ParticleEventTypes, PedestalParticlesCircleTheEntityAsItMoves) {
    EmitterBehaviour e = FixedEmitter(EventPedestal, 1, 2);
    e.xRangeLow = e.xRangeHigh = 30;       // radius on cos
    e.angleLow = e.angleHigh = 0;          // radius on sin
    e.velocityXLow = e.velocityXHigh = 0;  // phase
    e.velocityYLow = e.velocityYHigh = 10; // rises
    ParticleEmitter& c = Add({e});
    Step(0.01f);
    Step(0.01f);
    EntityTransform().position.x = 200;
    Step(0.1f);
    Particle& p = *Live(c.emitters[0])[0];
    EXPECT_NEAR(p.transform.position.x, 230, 1e-3);
    // The rise covers 0.11 s: the 0.01 s frame of its birth counts as well as the 0.1 s after it.
    EXPECT_NEAR(p.transform.position.y, 20 + 0.11f * 10, 1e-3);
}

// Size sets the width alone, and the height is fixed at 1080. Alpha 60 over 2 s is a base pace of
// 30 a second, and the rise runs at three times that, so 0.5 s gives 45.
TEST_F(ParticleEventTypes, ShaftsAreTallTiltedAndFadeInThenOut) {
    EmitterBehaviour e = FixedEmitter(EventShaft, 1, 2);
    e.sizeLow = e.sizeHigh = 40;
    e.alphaLow = e.alphaHigh = 60;
    e.durationLow = e.durationHigh = 2;
    e.velocityXLow = e.velocityXHigh = 7;
    ParticleEmitter& c = Add({e});
    Step(0.01f);
    Step(0.0001f);
    Particle& p = *Live(c.emitters[0])[0];
    EXPECT_EQ(p.transform.scale, (Vec3{40, 1080, 0}));
    EXPECT_FLOAT_EQ(p.transform.rotation, -0.3f);
    float y = p.transform.position.y;
    Step(0.5f);
    EXPECT_NEAR(p.alpha, 3 * 30 * 0.5f, 0.5); // rising three times as fast
    float peak = p.alpha;
    Step(0.6f);
    Step(0.2f);
    // Had the rise gone on for just the 0.6 s step, alpha would be 45 + 54 = 99. Being below that
    // after a further 0.2 s shows that it has turned.
    EXPECT_LT(p.alpha, peak + 3 * 30 * 0.6f);
    EXPECT_EQ(p.transform.position.y, y);
    EXPECT_GT(p.transform.position.x, 10);
}

// Size 12 halves the alpha of 50 to a start value of 25. Here frequency is the speed at which the
// sideways swing turns round.
TEST_F(ParticleEventTypes, SwingParticlesStartDarkWithAlphaScaledBySize) {
    EmitterBehaviour e = FixedEmitter(EventSwing, 1, 2);
    e.sizeLow = e.sizeHigh = 12;
    e.alphaLow = e.alphaHigh = 50;
    e.frequency = -30; // lower bound of velocity x
    e.xAccelLow = e.xAccelHigh = -100;
    e.speedLow = e.speedHigh = 0;
    ParticleEmitter& c = Add({e});
    Step(0.01f);
    Step(0.0001f);
    Particle& p = *Live(c.emitters[0])[0];
    EXPECT_FLOAT_EQ(p.startAlpha, 25);
    float lowest = 0;
    // An acceleration of 100 changes the velocity by 1 per 0.01 s frame, so it may pass a turning
    // point by one step: slightly beyond -30 at one end, up to 1 at the other. One second is
    // enough to reach -30, which takes about 0.3 s.
    for (int i = 0; i < 100; ++i) {
        Step(0.01f);
        lowest = std::min(lowest, p.velocity.x);
        EXPECT_LE(p.velocity.x, 1.01f);
    }
    EXPECT_LT(lowest, -25);
    EXPECT_GT(lowest, -32);
}

// angleLow is the middle and angleHigh the full width, so 90 and 40 give 70 to 110 degrees.
TEST_F(ParticleEventTypes, ShotAngleIsCentredOnAngleLow) {
    EmitterBehaviour e = FixedEmitter(EventShot, 1000, 200);
    e.angleLow = 90;
    e.angleHigh = 40;
    ParticleEmitter& c = Add({e});
    Step(0.01f);
    Step(0.1f);
    ASSERT_GT(c.emitters[0].liveCount, 50);
    float lo = 360, hi = 0;
    for (Particle* p : Live(c.emitters[0])) {
        float d = std::atan2(p->velocity.y, p->velocity.x) * 180.0f / 3.14159265f;
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
    EXPECT_GE(lo, 70 - 0.01);
    EXPECT_LE(hi, 110 + 0.01);
    // About a hundred shots are in the air, enough for some to fall within 5 degrees of either
    // edge. This catches a spread that is too narrow, which the two limits above would let
    // through.
    EXPECT_LT(lo, 75);
    EXPECT_GT(hi, 105);
}

} // namespace
