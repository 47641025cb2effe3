/*
 * Gives particles their starting state and moves them, with rules picked by the emitter's event
 * type. Spawn draws the life, size and alpha common to all types, then one spawn rule fills in the
 * rest; Move later picks the motion for the same type. The velocity, acceleration and wave fields
 * change meaning between types, so a type's spawn and move rules must be changed together. Some
 * rules also write to the emitter, which its particles share. Move shortens the remaining life
 * only for beam waves and retrieved particles; for other types it just reads it.
 */
#include "render/ParticleBehaviour.h"
#include "core/Noise2D.h"
#include "render/EmitterBehaviour.h"
#include "render/Particle.h"
#include "render/ParticleEmitter.h"
#include "platform/StableMath.h"
#include <algorithm>
#include <cmath>

namespace {
constexpr float Pi = 3.14159265358979f;
constexpr float DegToRad = Pi / 180.0f;
constexpr float BeamStep = 13.0f; // distance between beam wave particles

// The remainder keeps the sign of its input, so -30 stays -30 and needs the extra turn to become
// 330.
float Wrap360(float degrees) {
    degrees = std::fmod(degrees, 360.0f);
    return degrees < 0 ? degrees + 360.0f : degrees;
}

float LengthSquared(Vec2 v) { return v.x * v.x + v.y * v.y; }
} // namespace

Vec2 ParticleBehaviour::Origin(EmitterContext& c) {
    // The retrieval and beam-end effects start at the clone.
    if (c.emitter.eventType == EventRetrieve || c.emitter.eventType == EventBeamEnd)
        return c.component.secondLink;
    return c.entityPosition;
}

void ParticleBehaviour::Spawn(EmitterContext& c, Particle& p) {
    EmitterBehaviour& e = c.emitter;
    p.lifeTotal = p.lifeRemaining = m_random.Range(e.durationLow, e.durationHigh);
    float size = m_random.Range(e.sizeLow, e.sizeHigh);
    // Set before the switch because the shaft rule reads this width and replaces the height.
    p.transform.scale = {size, size, 0};
    p.startAlpha = p.alpha = m_random.Range(e.alphaLow, e.alphaHigh);
    // A larger swing particle is fainter: size 12 halves the starting alpha. The visible alpha
    // begins at 0 because FadeInThenOut raises it, and size 0 avoids the division.
    if (e.eventType == EventSwing) {
        p.startAlpha *= size != 0 ? 6.0f / size : 0.0f;
        p.alpha = 0;
    }
    switch (e.eventType) {
    case EventBeamWave: SpawnBeamWave(c, p); break;
    case EventBeamSparks: SpawnBeamSparks(c, p); break;
    case EventGauntlet: SpawnGauntlet(c, p); break;
    case EventPedestal: SpawnPedestal(c, p); break;
    case EventShaft: SpawnShaft(c, p); break;
    default: SpawnGeneric(c, p); break;
    }
    p.transform.dirty = true;
}

void ParticleBehaviour::SpawnGeneric(EmitterContext& c, Particle& p) {
    EmitterBehaviour& e = c.emitter;
    p.lightMatrix = Mat4::Scale(e.lightRange, e.lightRange, e.lightRange);
    // For a shot, angleLow is the centre and angleHigh the full spread: 90 and 20 give 80 to 100
    // degrees. For other types the two are the ends of the range.
    float angle = e.eventType == EventShot ? e.angleLow + m_random.Range(-e.angleHigh / 2, e.angleHigh / 2)
                                           : e.angleLow + m_random.Range(0, e.angleHigh - e.angleLow);
    // Case 1 flips the x direction, case 2 the y direction and case 3 both: 30 degrees becomes
    // 150, 330 or 210.
    switch (e.sideValue) {
    case 1: angle = 180.0f - angle; break;
    case 2: angle = 360.0f - angle; break;
    case 3: angle += 180.0f; break;
    default: break;
    }
    angle = Wrap360(angle) * DegToRad;
    float speed = m_random.Range(e.speedLow, e.speedHigh);
    p.velocity = Vec2{stable::Cos(angle), stable::Sin(angle)} * speed;
    // This part of the acceleration acts along the launch angle and is added to the separate x and
    // y parts.
    float a = m_random.Range(e.dirAccelLow, e.dirAccelHigh);
    p.acceleration = {m_random.Range(e.xAccelLow, e.xAccelHigh) + a * stable::Cos(angle),
                      m_random.Range(e.yAccelLow, e.yAccelHigh) + a * stable::Sin(angle)};
    Vec2 origin = Origin(c);
    p.transform.position = {origin.x + e.xOffset + m_random.Range(e.xRangeLow, e.xRangeHigh),
                            origin.y + e.yOffset + m_random.Range(e.yRangeLow, e.yRangeHigh)};
    p.transform.depth = c.entityDepth;
}

// Decides whether the wave may grow by one particle and, if so, advances the counter, so call it
// once per particle. With a beam of 100 and a counter of 91 it admits one and moves to 104; the
// next call refuses and starts the beam-end emitter.
bool ParticleBehaviour::BeamWaveAdmits(EmitterContext& c) {
    EmitterBehaviour& e = c.emitter;
    float counter = static_cast<float>(e.distanceTrail);
    if (c.beamLength < counter) {
        // The wave has reached the clone: the beam's end takes over.
        if (EmitterBehaviour* end = c.component.Find(EventBeamEnd)) {
            end->emitting = true;
            end->effectValue = 1;
        }
        // One step overshoots a steady beam by at most 13, so a gap above 14 means the beam has
        // shortened, and the counter is drawn back to its end.
        if (c.beamLength < counter - 14.0f)
            e.distanceTrail = static_cast<int32_t>(c.beamLength);
        return false;
    }
    e.distanceTrail += static_cast<int32_t>(BeamStep);
    // A changed length sets the blend factor that MoveBeamWave uses to 1, which puts particles
    // fully on the new curve.
    if (c.beamLength != e.beamLength)
        e.effectValue = 1;
    e.beamLength = c.beamLength;
    return true;
}

void ParticleBehaviour::SpawnBeamWave(EmitterContext& c, Particle& p) {
    EmitterBehaviour& e = c.emitter;
    float r = m_random.Range(e.xRangeLow, e.xRangeHigh);
    p.lightMatrix = Mat4::Scale(r, r, r);
    p.acceleration.y = m_random.Range(e.yRangeLow, e.yRangeHigh); // wave offset
    float counter = static_cast<float>(e.distanceTrail);
    p.wave[1] = counter;
    // The starting phase follows from the distance along the beam through the noise function, not
    // from a random draw.
    p.wave[0] = 2.0f * Noise2D(counter / 20.0f, 0.8f, 16.0f);
    p.transform.depth = 0; // not placed yet: the first move puts it on the wave
}

void ParticleBehaviour::SpawnBeamSparks(EmitterContext& c, Particle& p) {
    EmitterBehaviour& e = c.emitter;
    // One sign serves both the sideways offset and the velocity, so with positive ranges a spark
    // flies away from the beam on its own side.
    float side = (m_random.Next() & 1) ? 1.0f : -1.0f;
    Vec2 dir = c.component.beamDirection;
    Vec2 normal{-dir.y, dir.x};
    float along = m_random.Range(50.0f, c.beamLength);
    float lateral = m_random.Range(e.yRangeLow, e.yRangeHigh) * side;
    p.transform.position = c.component.firstLink + dir * along + normal * lateral;
    p.transform.depth = c.entityDepth;
    float r = m_random.Range(e.xRangeLow, e.xRangeHigh);
    p.lightMatrix = Mat4::Scale(r, r, r);
    p.velocity = normal * (m_random.Range(e.velocityYLow, e.velocityYHigh) * side);
    float k = m_random.Range(e.yAccelLow, e.yAccelHigh);
    // A constant brake fixed at spawn: with k = 2 the spark comes to rest after 0.5 s, whatever
    // its speed.
    p.acceleration = p.velocity * -k;
}

// The gauntlet, pedestal and shaft rules do not give every field; what they leave
// out is reset rather than kept from the particle's previous life.
void ParticleBehaviour::SpawnGauntlet(EmitterContext& c, Particle& p) {
    EmitterBehaviour& e = c.emitter;
    p.lightMatrix = Mat4::Scale(e.lightRange, e.lightRange, e.lightRange);
    p.transform.position = c.component.firstLink;
    p.transform.depth = c.entityDepth;
    float angle = m_random.Range(e.angleLow, e.angleHigh) * DegToRad;
    p.velocity = Vec2{stable::Cos(angle), stable::Sin(angle)} * m_random.Range(e.speedLow, e.speedHigh);
    p.acceleration = {};
}

// Here velocity.x is an angle in radians and acceleration.x its rate of change; only velocity.y is
// a speed. The wave fields hold the two sideways radii, and x is just the entity's until the first
// move computes it.
void ParticleBehaviour::SpawnPedestal(EmitterContext& c, Particle& p) {
    EmitterBehaviour& e = c.emitter;
    p.lightMatrix = Mat4::Scale(e.lightRange, e.lightRange, e.lightRange);
    p.wave[1] = m_random.Range(e.xRangeLow, e.xRangeHigh);
    p.wave[0] = m_random.Range(e.angleLow, e.angleHigh);
    p.velocity = {m_random.Range(e.velocityXLow, e.velocityXHigh), m_random.Range(e.velocityYLow, e.velocityYHigh)};
    p.acceleration = {m_random.Range(e.xAccelLow, e.xAccelHigh), 0};
    p.transform.position = {c.entityPosition.x, c.entityPosition.y + m_random.Range(e.yRangeLow, e.yRangeHigh)};
    p.transform.depth = c.entityDepth;
}

void ParticleBehaviour::SpawnShaft(EmitterContext& c, Particle& p) {
    EmitterBehaviour& e = c.emitter;
    p.lightMatrix = Mat4::Scale(e.lightRange, e.lightRange, e.lightRange);
    p.velocity = {m_random.Range(e.velocityXLow, e.velocityXHigh), 0};
    p.acceleration = {m_random.Range(e.xAccelLow, e.xAccelHigh), 0};
    // The peak stays in startAlpha while the visible alpha starts at 0 for FadeInThenOut to raise.
    p.alpha = 0;
    p.transform.scale = {p.transform.scale.x, 1080, 0};
    p.transform.rotation = -0.3f;
    p.transform.position = {c.entityPosition.x + e.xOffset + m_random.Range(e.xRangeLow, e.xRangeHigh),
                            c.entityPosition.y + e.yOffset + m_random.Range(e.yRangeLow, e.yRangeHigh)};
    p.transform.depth = c.entityDepth;
}

// The position moves with the old velocity before the acceleration changes it; swapping the two
// lines would alter every path.
void ParticleBehaviour::MoveGeneric(Particle& p, float dt) {
    p.transform.position = p.transform.position + p.velocity * dt;
    p.velocity = p.velocity + p.acceleration * dt;
}

// Alone, this climbs to 1.5 times startAlpha at half life and ends at startAlpha. With the
// emitter's fade also on, Move takes off another startAlpha over the life, so the alpha peaks at
// startAlpha half way and returns to 0.
void ParticleBehaviour::FadeInThenOut(Particle& p, float dt) {
    float rate = p.lifeTotal > 0 ? p.startAlpha / p.lifeTotal : 0;
    if (p.lifeTotal > 0 && p.lifeRemaining / p.lifeTotal > 0.5f)
        p.alpha += 3.0f * rate * dt;
    else
        p.alpha -= rate * dt;
}

void ParticleBehaviour::Move(EmitterContext& c, Particle& p, float dt) {
    EmitterBehaviour& e = c.emitter;
    switch (e.eventType) {
    case EventBeamWave:
        MoveBeamWave(c, p, dt);
        break;
    case EventRetrieve:
        // A retrieved particle drifts freely until less than 1.45 s of life remains, then homes in
        // on the first link.
        if (p.lifeRemaining < 1.45f)
            MoveRetrieve(c, p, dt);
        else
            MoveGeneric(p, dt);
        break;
    case EventPedestal: {
        float phase = p.velocity.x;
        // x is computed afresh from the angle around the entity, so the particle follows an entity
        // that moves sideways, while y only accumulates.
        p.transform.position.x = c.entityPosition.x + stable::Cos(phase) * p.wave[1] + stable::Sin(phase) * p.wave[0];
        p.transform.position.y += dt * p.velocity.y;
        p.velocity = p.velocity + p.acceleration * dt;
        break;
    }
    case EventShaft:
        FadeInThenOut(p, dt);
        p.transform.position.x += dt * p.velocity.x;
        p.velocity = p.velocity + p.acceleration * dt;
        break;
    case EventSwing:
        // For this type, frequency and amplitude hold the lower velocity bounds of x and y.
        FadeInThenOut(p, dt);
        // The velocities swing between the (negative) bounds and 0.
        if (p.velocity.x <= e.frequency || p.velocity.x > 0)
            p.acceleration.x = -p.acceleration.x;
        if (p.velocity.y <= e.amplitude || p.velocity.y > 0)
            p.acceleration.y = -p.acceleration.y;
        MoveGeneric(p, dt);
        break;
    default:
        MoveGeneric(p, dt);
        break;
    }
    // Takes off startAlpha evenly over the whole life, on top of any alpha change made by the rule
    // above.
    if (e.fades && p.lifeTotal > 0)
        p.alpha -= (p.startAlpha / p.lifeTotal) * dt;
    p.transform.dirty = true;
}

void ParticleBehaviour::MoveBeamWave(EmitterContext& c, Particle& p, float dt) {
    EmitterBehaviour& e = c.emitter;
    // The frequency counts half waves along the beam: a length of 600 and a frequency of 3 give a
    // wavelength of 400, or one and a half waves.
    e.wavelength = e.frequency != 0 ? 2.0f * c.beamLength / e.frequency : 0.0f;
    float& phase = p.wave[0];
    float distance = p.wave[1];
    phase += 2.0f * dt;
    // The phase runs from -2.45 to 2.45 at 2 per second, then jumps back, so one cycle takes about
    // 2.45 s.
    if (phase >= 2.45f)
        phase = -phase;
    float wave = e.wavelength != 0 ? stable::Sin(2.0f * Pi * distance / e.wavelength) : 0.0f;
    // The phase terms form x - x^3/6, the start of the sine series. It is almost 0 at both ends,
    // since 2.45 squared is about 6, so the jump back does not show.
    float offset = (wave * e.amplitude + p.acceleration.y) * (1.0f - phase * phase / 6.0f) * phase;
    Vec2 dir = c.component.beamDirection;
    Vec2 start = c.component.firstLink;
    // Goes the distance along the beam and the offset along its normal, which needs a beam
    // direction of unit length.
    Vec2 target{dir.x * distance - dir.y * offset + start.x, dir.y * distance + dir.x * offset + start.y};
    // Depth serves as the placed flag. A placed particle covers the effectValue share of the way
    // to its target, so 0.25 moves it a quarter; a new one goes straight there.
    if (p.transform.depth != 0 && e.effectValue > 0)
        p.transform.position = p.transform.position + (target - p.transform.position) * e.effectValue;
    else
        p.transform.position = target;
    p.transform.depth = 1;
    // Life runs down only once the emitter stops or the beam no longer reaches the particle. One
    // step is allowed because BeamWaveAdmits moves the counter up to that far past the end.
    if (!e.emitting || distance - BeamStep > c.beamLength) {
        if (p.lifeTotal > 0)
            p.alpha -= (p.startAlpha / p.lifeTotal) * dt;
        p.lifeRemaining -= dt;
    }
}

void ParticleBehaviour::MoveRetrieve(EmitterContext& c, Particle& p, float dt) {
    EmitterBehaviour& e = c.emitter;
    Vec2 d = c.component.firstLink - p.transform.position;
    float d2 = LengthSquared(d);
    // The distance is squared, so arrival means within about 24.5 units. The first arrival plays
    // the sound and clears effectValue, which keeps later ones silent until it is set again.
    if (d2 < 600.0f) {
        if (e.effectValue != 0) {
            if (playSound)
                playSound("RetrieveClone");
            e.effectValue = 0;
        }
        p.lifeRemaining = 0;
    }
    float length = std::sqrt(d2);
    Vec2 u = length > 0 ? d * (1.0f / length) : Vec2{};
    // The pull grows with the squared distance up to about 173 units: at 100 units k is a third
    // and the pull 720. Subtracting the velocity damps the motion.
    float k = std::min(d2 / 30000.0f, 1.0f);
    p.acceleration = u * (k * 2160.0f) - p.velocity;
    // Within 100 units, or in the last 0.4 s, the velocity is aimed straight at the link, so the
    // particle does not circle it.
    if (d2 < 10000.0f || p.lifeRemaining < 0.4f)
        p.velocity = u * 1200.0f;
    p.transform.scale = p.transform.scale - Vec3{3, 3, 3} * dt;
    MoveGeneric(p, dt);
}
