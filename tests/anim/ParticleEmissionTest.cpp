/*
 * Checks when particles are born, move, fade and die, and how emitters are switched on and off. A
 * timed test adds emitters to the fixture's entity and steps once: that frame takes particles from
 * the pool and spawns nothing, so measured time starts with the second step. Births then follow
 * the emitter's timer, which gains frame time and pays out by rate. The switching tests call the
 * start and stop functions or send messages, and read the emitter's state without stepping.
 */
#include "ParticleFixture.h"
#include <cmath>

namespace {

using ParticleEmission = ParticleFixture;

// Rate 10 means one birth per 0.1 s, so 0.35 s pays for three and leaves 0.05 s on the timer.
// Dropping that remainder would make the real rate depend on the frame length.
TEST_F(ParticleEmission, FirstFrameAfterResetSpawnsByRateAndKeepsTheRemainder) {
    ParticleEmitter& c = Add({FixedEmitter(EventGeneric, 10, 20)});
    Step(0.016f); // the reset frame: particles assigned, nothing spawned
    EXPECT_EQ(c.emitters[0].particles.size(), 20u);
    EXPECT_EQ(c.emitters[0].liveCount, 0);
    Step(0.35f);
    EXPECT_EQ(c.emitters[0].liveCount, 3);
    EXPECT_NEAR(c.emitters[0].timer, 0.05f, 1e-5);
}

// The delay is held as a negative timer. The reset frame does not count towards it, so fifteen
// frames of 0.1 s bring -1.5 up to zero. At rate 1 the particle appears on that very frame, not a
// full second later.
TEST_F(ParticleEmission, DelayedEmitterSpawnsWhenTheTimerCrossesZero) {
    EmitterBehaviour e = FixedEmitter(EventGeneric, 1, 5);
    e.emitDelay = 1.5f;
    ParticleEmitter& c = Add({e});
    Step(0.1f);
    int frame = 0;
    // The cap of 100 frames ends the loop if nothing ever spawns, and the frame count then fails
    // the test.
    while (c.emitters[0].liveCount == 0 && frame < 100) {
        Step(0.1f);
        ++frame;
    }
    EXPECT_EQ(frame, 15); // 1.5 s after the reset
    EXPECT_EQ(c.emitters[0].liveCount, 1);
}

// At rate 100 the 0.1 s step is worth ten births, but there are five slots and the particles live
// 10 s. The time that cannot be spent is cut down to one interval, 0.01 s, so a full emitter does
// not save up a burst for later.
TEST_F(ParticleEmission, FullEmitterSpawnsNothingAndHoldsOneInterval) {
    ParticleEmitter& c = Add({FixedEmitter(EventGeneric, 100, 5)});
    Step(0.01f);
    Step(0.1f);
    ASSERT_EQ(c.emitters[0].liveCount, 5);
    Step(0.05f);
    EXPECT_EQ(c.emitters[0].liveCount, 5);
    EXPECT_FLOAT_EQ(c.emitters[0].timer, 0.01f);
}

// Emission lasts 2 s from the reset: after nineteen steps of 0.1 s it is still on, and the
// twentieth ends it. Particles live 3 s, so none can have expired by the last check. The count
// must hold while the newest one keeps moving.
TEST_F(ParticleEmission, NonLoopingEmitterStopsButItsParticlesLiveOn) {
    EmitterBehaviour e = FixedEmitter(EventGeneric, 2, 10);
    e.looping = false;
    e.emitDuration = 2;
    e.durationLow = e.durationHigh = 3;
    ParticleEmitter& c = Add({e});
    Step(0.1f);
    Step(0.1f, 19);
    EXPECT_TRUE(c.emitters[0].emitting);
    Step(0.1f);
    EXPECT_FALSE(c.emitters[0].emitting);
    int live = c.emitters[0].liveCount;
    EXPECT_GT(live, 0);
    Vec2 before = Live(c.emitters[0]).back()->transform.position;
    Step(0.1f);
    EXPECT_EQ(c.emitters[0].liveCount, live);
    EXPECT_NE(Live(c.emitters[0]).back()->transform.position, before);
}

// With a life of 0.25 s and three slots, 3 s of emission has to pass the same particles through
// several lives. The list of indices stays split into dead then live, with liveCount marking the
// border, and the fixture's Live() relies on that order.
TEST_F(ParticleEmission, DeadParticlesMoveToTheFrontAndAreReused) {
    EmitterBehaviour e = FixedEmitter(EventGeneric, 10, 3);
    e.durationLow = e.durationHigh = 0.25f;
    ParticleEmitter& c = Add({e});
    Step(0.1f);
    Step(0.1f, 30);
    EmitterBehaviour& em = c.emitters[0];
    EXPECT_LE(em.liveCount, 3);
    // Dead first, live last.
    int i = 0, dead = static_cast<int>(em.particles.size()) - em.liveCount;
    // With three particles and two alive, dead is 1: index 0 must be dead, 1 and 2 alive.
    for (uint32_t index : em.particles)
        EXPECT_EQ(system->pool[index].alive, i++ >= dead);
}

// Side 1 mirrors left to right (180 - 30 = 150), side 2 top to bottom (-30, which is 330), and
// side 3 does both (210).
TEST_F(ParticleEmission, SideValueMirrorsTheAngle) {
    struct Case {
        int side;
        float expected;
    } cases[] = {{0, 30}, {1, 150}, {2, 330}, {3, 210}};
    for (const Case& k : cases) {
        EmitterBehaviour e = FixedEmitter(EventGeneric, 1, 2);
        e.angleLow = e.angleHigh = 30;
        e.sideValue = k.side;
        ParticleEmitter& c = Add({e});
        Step(0.01f);
        Step(0.01f);
        ASSERT_EQ(c.emitters[0].liveCount, 1);
        Vec2 v = Live(c.emitters[0])[0]->velocity;
        // atan2 answers between -180 and 180, so negative angles are raised by 360 to match the
        // table.
        float degrees = std::atan2(v.y, v.x) * 180.0f / 3.14159265f;
        if (degrees < 0)
            degrees += 360;
        EXPECT_NEAR(degrees, k.expected, 0.01) << "side " << k.side;
        // The next case adds its own component to the same entity, so this one has to go first.
        // The reference c must not be used after this.
        world.Manager<ParticleManager>(0, CParticleEmitter)->Remove(entity);
    }
}

// The fixture's entity stands at (10, 20) with depth 2, so offsets 5 and -3 put the particle at
// (15, 17). The light range ends up as the scale in the light matrix.
TEST_F(ParticleEmission, GenericSpawnUsesOffsetsAndTheEntityDepth) {
    EmitterBehaviour e = FixedEmitter(EventGeneric, 1, 2);
    e.xOffset = 5;
    e.yOffset = -3;
    e.sizeLow = e.sizeHigh = 8;
    e.alphaLow = e.alphaHigh = 40;
    e.lightRange = 4;
    ParticleEmitter& c = Add({e});
    Step(0.01f, 2);
    Particle& p = *Live(c.emitters[0])[0];
    EXPECT_NEAR(p.transform.position.x, 15, 0.2);
    EXPECT_NEAR(p.transform.position.y, 17, 1e-3);
    EXPECT_EQ(p.transform.depth, 2);
    EXPECT_EQ(p.transform.scale, (Vec3{8, 8, 0}));
    EXPECT_EQ(p.alpha, 40);
    EXPECT_EQ(p.lightMatrix.m[0][0], 4);
}

// Alpha 80 spread over a 2 s life falls by 40 a second, so one second leaves about 40.
TEST_F(ParticleEmission, FadingParticlesLoseTheirAlphaOverTheirLife) {
    EmitterBehaviour e = FixedEmitter(EventGeneric, 1, 2);
    e.fades = true;
    e.durationLow = e.durationHigh = 2;
    e.alphaLow = e.alphaHigh = 80;
    ParticleEmitter& c = Add({e});
    Step(0.01f, 2);
    Step(0.5f, 2);
    EXPECT_NEAR(Live(c.emitters[0])[0]->alpha, 40, 0.5);
}

// Alpha is held to 0..100, and an event type out of range falls back to 0.
TEST_F(ParticleEmission, ReadingClampsAlphaAndEventType) {
    EmitterBehaviour e;
    e.alphaLow = -20;
    e.alphaHigh = 150;
    e.eventType = 25;
    e.FinishReading();
    EXPECT_EQ(e.alphaLow, 0);
    EXPECT_EQ(e.alphaHigh, 100);
    EXPECT_EQ(e.eventType, 0);
    EXPECT_TRUE(e.emitting);
    EXPECT_EQ(e.sprite.shader, ShaderTexture);
    // Types 4, 8 and 14 come out of reading switched off and wait to be started. That is why
    // FixedEmitter sets emitting after FinishReading, not before.
    for (int type : {0, 17, 18, 19, 4, 8, 14}) {
        EmitterBehaviour k;
        k.eventType = type;
        k.FinishReading();
        EXPECT_EQ(k.emitting, type == 0 || type >= 17) << type;
    }
}

// Two emitters share the type, and the second must stay untouched. Starting keeps the timer that
// was there, while stopping clears timer, trail distance and effect value, so the first two are
// given non-zero values beforehand.
TEST_F(ParticleEmission, StartAndStopSwitchTheFirstEmitterOfTheType) {
    EmitterBehaviour wave = FixedEmitter(EventBeamWave, 10, 10);
    wave.emitting = false;
    ParticleEmitter& c = Add({FixedEmitter(EventGeneric, 1, 1), wave, wave});
    c.emitters[1].distanceTrail = 52;
    c.emitters[1].timer = 0.3f;
    ParticleSystem::StartEmitter(c, EventBeamWave);
    EXPECT_TRUE(c.emitters[1].emitting);
    EXPECT_EQ(c.emitters[1].effectValue, 1);
    EXPECT_EQ(c.emitters[1].timer, 0.3f);
    EXPECT_FALSE(c.emitters[2].emitting);
    ParticleSystem::StopEmitter(c, EventBeamWave);
    EXPECT_FALSE(c.emitters[1].emitting);
    EXPECT_EQ(c.emitters[1].distanceTrail, 0);
    EXPECT_EQ(c.emitters[1].timer, 0);
    EXPECT_EQ(c.emitters[1].effectValue, 0);
}

// The message carries the event type in its value and the on or off state in pad0. Emitters of
// another type keep their state.
TEST_F(ParticleEmission, ParticleEventMessageSwitchesEmitting) {
    ParticleEmitter& c = Add({FixedEmitter(EventGeneric, 1, 1), FixedEmitter(EventGauntlet, 1, 1)});
    c.emitters[1].emitting = false;
    Message m(MsgParticleEvent, entity);
    m.value.i = EventGauntlet;
    m.pad0 = 1;
    system->Receive(m);
    EXPECT_TRUE(c.emitters[1].emitting);
    m.pad0 = 0;
    system->Receive(m);
    EXPECT_FALSE(c.emitters[1].emitting);
    EXPECT_TRUE(c.emitters[0].emitting);
}

// Ten frames after the reset make 1 s, well past the 0.5 s delay, so there are live particles to
// kill. The message acts at once, without a step, and puts the timer back to minus the delay.
TEST_F(ParticleEmission, LevelStartKillsParticlesAndRestartsTheDelay) {
    EmitterBehaviour e = FixedEmitter(EventGeneric, 10, 10);
    e.emitDelay = 0.5f;
    ParticleEmitter& c = Add({e});
    Step(0.1f);
    Step(0.1f, 10);
    ASSERT_GT(c.emitters[0].liveCount, 0);
    system->Receive(Message(MsgLevelLoaded));
    EXPECT_EQ(c.emitters[0].liveCount, 0);
    EXPECT_EQ(c.emitters[0].timer, -0.5f);
    EXPECT_EQ(c.emitters[0].particles.size(), 10u); // particles stay assigned
    for (uint32_t i : c.emitters[0].particles)
        EXPECT_FALSE(system->pool[i].alive);
}

} // namespace
