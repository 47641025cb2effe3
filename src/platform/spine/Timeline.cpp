/*
 * Poses a skeleton from keyed values at a given time. apply picks a routine by kind, which finds
 * the current key with keyAt, interpolates with valueAt where the value is continuous, and blends
 * the result into the fields of bones, slots or constraints. Setup blends start from the setup
 * pose, while most others start from whatever the field holds, so the order in which timelines are
 * applied matters. Times must be ascending because keyAt searches them by halves. setBezier
 * samples curves ahead of time, after the keys are filled in, so that valueAt only has to walk
 * stored points.
 */
#include "platform/spine/Timeline.h"

#include <algorithm>
#include <cmath>

#include "platform/spine/MeshAttachment.h"
#include "platform/spine/RegionAttachment.h"
#include "platform/spine/Skeleton.h"
#include "platform/spine/SkeletonData.h"

namespace skel {

namespace {

// Each curve stores x,y pairs for its inner points only; the two ends are the keys themselves.
constexpr int kSampleFloats = Timeline::kBezierSamples * 2;

// Bone fields keyed by each bone timeline kind, and whether they multiply.
struct BoneLayout {
    // Listed in channel order: channel i of the timeline drives props[i].
    Property props[2];
    int count;
    bool scale;
};

BoneLayout boneLayout(TimelineKind k) {
    switch (k) {
    case TimelineKind::Rotate: return {{Property::Rotate}, 1, false};
    case TimelineKind::Translate: return {{Property::X, Property::Y}, 2, false};
    case TimelineKind::TranslateX: return {{Property::X}, 1, false};
    case TimelineKind::TranslateY: return {{Property::Y}, 1, false};
    case TimelineKind::Scale: return {{Property::ScaleX, Property::ScaleY}, 2, true};
    case TimelineKind::ScaleX: return {{Property::ScaleX}, 1, true};
    case TimelineKind::ScaleY: return {{Property::ScaleY}, 1, true};
    case TimelineKind::Shear: return {{Property::ShearX, Property::ShearY}, 2, false};
    case TimelineKind::ShearX: return {{Property::ShearX}, 1, false};
    case TimelineKind::ShearY: return {{Property::ShearY}, 1, false};
    // A count of 0 makes the loops over the layout do nothing for a kind that is not a bone one.
    default: return {{}, 0, false};
    }
}

float& boneField(Bone& b, Property p) {
    switch (p) {
    case Property::Rotate: return b.rotation;
    case Property::X: return b.x;
    case Property::Y: return b.y;
    case Property::ScaleX: return b.scaleX;
    case Property::ScaleY: return b.scaleY;
    case Property::ShearX: return b.shearX;
    default: return b.shearY;
    }
}

float setupField(const BoneData& d, Property p) {
    switch (p) {
    case Property::Rotate: return d.rotation;
    case Property::X: return d.x;
    case Property::Y: return d.y;
    case Property::ScaleX: return d.scaleX;
    case Property::ScaleY: return d.scaleY;
    case Property::ShearX: return d.shearX;
    default: return d.shearY;
    }
}

// Slot colour channels keyed by each colour kind: 0-3 light rgba, 4-6 dark rgb.
struct ColorLayout {
    // Also in channel order, so a channel number is not a field number once alpha is skipped.
    int fields[7];
    int count;
};

ColorLayout colorLayout(TimelineKind k) {
    switch (k) {
    case TimelineKind::Rgba: return {{0, 1, 2, 3}, 4};
    case TimelineKind::Rgb: return {{0, 1, 2}, 3};
    case TimelineKind::Alpha: return {{3}, 1};
    case TimelineKind::Rgba2: return {{0, 1, 2, 3, 4, 5, 6}, 7};
    // Rgb2 lands here. It has no alpha, so its channel 3 drives field 4, the dark red.
    default: return {{0, 1, 2, 4, 5, 6}, 6};
    }
}

float& colorField(Slot& s, int f) {
    switch (f) {
    case 0: return s.color.r;
    case 1: return s.color.g;
    case 2: return s.color.b;
    case 3: return s.color.a;
    case 4: return s.darkColor.r;
    case 5: return s.darkColor.g;
    default: return s.darkColor.b;
    }
}

float colorSetup(const SlotData& d, int f) {
    const float v[7] = {d.color.r, d.color.g, d.color.b, d.color.a, d.darkColor.r, d.darkColor.g, d.darkColor.b};
    return v[f];
}

// Brings an angle into (-180, 180]. For 270, ceil(0.75 - 0.5) is 1, one turn comes off and -90 is
// left; an exact half turn comes out as +180.
float wrapDegrees(float r) { return r - std::ceil(r / 360 - 0.5f) * 360; }

void setupOrder(Skeleton& s) {
    // Writes in place, so drawOrder must already have an entry for each slot.
    for (size_t i = 0; i < s.slots.size(); ++i) s.drawOrder[i] = s.slots[i].get();
}

void setAttachmentByKey(Skeleton& s, Slot& slot, const std::string& key) {
    // An empty key is a key that hides the slot, not a missing name.
    slot.setAttachment(key.empty() ? nullptr : s.getAttachment(slot.data.index, key));
}

// Calls fire(k) for every key with lastTime < time of k <= time; a loop that
// wrapped (lastTime > time) first finishes the previous pass.
template <class Fire>
void forPassedKeys(const Timeline& t, float lastTime, float time, Fire fire) {
    const auto& times = t.times;
    // The old pass runs to an end time beyond any key, then -1 lets a key at 0 fire in the new
    // pass. With keys at 0, 0.5 and 0.9, going from 0.8 to 0.1 fires 0.9 and then 0.
    if (lastTime > time) {
        forPassedKeys(t, lastTime, 3.4e38f, fire);
        lastTime = -1;
    } else if (lastTime >= times.back()) {
        return;
    }
    if (time < times[0]) return;
    int i = 0;
    if (lastTime >= times[0]) {
        // keyAt gives the last key at or before lastTime, which has already fired, so the search
        // resumes one past it.
        i = t.keyAt(lastTime) + 1;
        // Keys sharing one time all fire together.
        while (i > 0 && i < t.keyCount() && times[size_t(i) - 1] == times[size_t(i)]) --i;
    }
    // The end is inclusive: a key exactly at time fires now, and is skipped on the next call
    // because lastTime then equals it.
    for (; i < t.keyCount() && time >= times[size_t(i)]; ++i) fire(i);
}

// A constraint value keyed absolutely: before the first key `setup` restores
// it and `first` fades toward it; after, `setup` mixes from the setup value
// and every other blend from the current one.
void mixValue(const Timeline& t, int channel, float time, float alpha, MixBlend blend, float& cur, float setup) {
    if (time < t.times[0]) {
        if (blend == MixBlend::Setup) cur = setup;
        else if (blend == MixBlend::First) cur += (setup - cur) * alpha;
        return;
    }
    const float v = t.valueAt(channel, time);
    // With setup 0.5, current 0, key value 1 and alpha 0.5, a setup blend gives 0.75 and the
    // others give 0.5. Add is no exception here: it mixes toward the key and does not pile up.
    if (blend == MixBlend::Setup) cur = setup + (v - setup) * alpha;
    else cur += (v - cur) * alpha;
}

void applyIk(const Timeline& t, Skeleton& s, float time, float alpha, MixBlend blend, MixDirection direction) {
    IkConstraint& c = *s.ikConstraints[size_t(t.target)];
    if (!c.active) return;
    const IkConstraintData& d = c.data;
    mixValue(t, 0, time, alpha, blend, c.mix, d.mix);
    mixValue(t, 1, time, alpha, blend, c.softness, d.softness);
    // The switches are stepped: the key's while mixing in, the setup ones when a setup blend mixes out.
    bool fromKey;
    if (time < t.times[0]) {
        // Before the first key, Replace and Add leave the switches as they are, just as mixValue
        // leaves mix and softness.
        if (blend != MixBlend::Setup && blend != MixBlend::First) return;
        fromKey = false;
    } else if (blend == MixBlend::Setup) {
        fromKey = direction == MixDirection::In;
    } else {
        // Other blends that mix out keep the current switches, since a switch cannot fade along
        // with the values.
        if (direction != MixDirection::In) return;
        fromKey = true;
    }
    if (fromKey) {
        const uint8_t f = t.flags[size_t(t.keyAt(time))];
        c.bendDirection = (f & kIkBendPositive) ? 1 : -1;
        c.compress = (f & kIkCompress) != 0;
        c.stretch = (f & kIkStretch) != 0;
    } else {
        c.bendDirection = d.bendDirection;
        c.compress = d.compress;
        c.stretch = d.stretch;
    }
}

void applyTransform(const Timeline& t, Skeleton& s, float time, float alpha, MixBlend blend) {
    TransformConstraint& c = *s.transformConstraints[size_t(t.target)];
    if (!c.active) return;
    const TransformConstraintData& d = c.data;
    // Channel i of the timeline drives cur[i] and falls back to setup[i], so both lists must stay
    // in the same order as the keyed channels.
    float* cur[6] = {&c.mixRotate, &c.mixX, &c.mixY, &c.mixScaleX, &c.mixScaleY, &c.mixShearY};
    const float setup[6] = {d.mixRotate, d.mixX, d.mixY, d.mixScaleX, d.mixScaleY, d.mixShearY};
    for (int i = 0; i < 6; ++i) mixValue(t, i, time, alpha, blend, *cur[i], setup[i]);
}

void applyPath(const Timeline& t, Skeleton& s, float time, float alpha, MixBlend blend) {
    PathConstraint& c = *s.pathConstraints[size_t(t.target)];
    if (!c.active) return;
    const PathConstraintData& d = c.data;
    if (t.kind == TimelineKind::PathPosition) {
        mixValue(t, 0, time, alpha, blend, c.position, d.position);
    } else if (t.kind == TimelineKind::PathSpacing) {
        mixValue(t, 0, time, alpha, blend, c.spacing, d.spacing);
    } else {
        // PathMix has three channels, in the order rotate, x, y; the two kinds above have one
        // each.
        mixValue(t, 0, time, alpha, blend, c.mixRotate, d.mixRotate);
        mixValue(t, 1, time, alpha, blend, c.mixX, d.mixX);
        mixValue(t, 2, time, alpha, blend, c.mixY, d.mixY);
    }
}

// A range test, so the physics kinds must stay together in the enum with inertia first and reset
// last.
bool isPhysics(TimelineKind k) { return k >= TimelineKind::PhysicsInertia && k <= TimelineKind::PhysicsReset; }

// One physics parameter: its field, setup value and whether it follows keys on every constraint.
struct PhysicsParameter {
    // Pointers to members let one routine serve all the parameters; the kind only chooses which
    // fields it touches.
    float PhysicsConstraint::*field;
    float PhysicsConstraintData::*setup;
    bool PhysicsConstraintData::*global;
};

PhysicsParameter physicsParameter(TimelineKind k) {
    using C = PhysicsConstraint;
    using D = PhysicsConstraintData;
    switch (k) {
    case TimelineKind::PhysicsInertia: return {&C::inertia, &D::inertia, &D::inertiaGlobal};
    case TimelineKind::PhysicsStrength: return {&C::strength, &D::strength, &D::strengthGlobal};
    case TimelineKind::PhysicsDamping: return {&C::damping, &D::damping, &D::dampingGlobal};
    case TimelineKind::PhysicsMass: return {&C::massInverse, &D::massInverse, &D::massGlobal};
    case TimelineKind::PhysicsWind: return {&C::wind, &D::wind, &D::windGlobal};
    case TimelineKind::PhysicsGravity: return {&C::gravity, &D::gravity, &D::gravityGlobal};
    default: return {&C::mix, &D::mix, &D::mixGlobal};
    }
}

void applyPhysics(const Timeline& t, Skeleton& s, float lastTime, float time, float alpha, MixBlend blend) {
    // A reset has no value to mix, so alpha and blend play no part. It happens when a key lies
    // between lastTime and time.
    if (t.kind == TimelineKind::PhysicsReset) {
        PhysicsConstraint* one = t.target >= 0 ? s.physicsConstraints[size_t(t.target)].get() : nullptr;
        if (one && !one->active) return;
        bool passed = false;
        // Only whether a key was passed counts: several keys in one step still reset once.
        forPassedKeys(t, lastTime, time, [&](int) { passed = true; });
        if (!passed) return;
        if (one) one->reset();
        else
            for (auto& c : s.physicsConstraints)
                if (c->active) c->reset();
        return;
    }
    const PhysicsParameter p = physicsParameter(t.kind);
    const auto apply = [&](PhysicsConstraint& c) {
        float& field = c.*p.field;
        const float setup = c.data.*p.setup;
        if (t.kind != TimelineKind::PhysicsMass) {
            mixValue(t, 0, time, alpha, blend, field, setup);
            return;
        }
        // Mass is keyed as mass but kept as its inverse.
        float mass = field != 0 ? 1 / field : 0;
        // Mixing is done on the mass itself: from an inverse of 0.5 (mass 2) halfway to a key of 4
        // gives mass 3, stored as 1/3, where mixing the inverses would give about 2.67. Zero stays
        // zero in both directions, which avoids dividing by it.
        mixValue(t, 0, time, alpha, blend, mass, setup != 0 ? 1 / setup : 0);
        field = mass != 0 ? 1 / mass : 0;
    };
    if (t.target >= 0) {
        PhysicsConstraint& c = *s.physicsConstraints[size_t(t.target)];
        if (c.active) apply(c);
        return;
    }
    // A negative target means the key is shared: it reaches just the active constraints whose
    // global flag for this parameter is set.
    for (auto& c : s.physicsConstraints)
        if (c->active && c->data.*p.global) apply(*c);
}

// Whether a slot shows the attachment a deform or sequence timeline keys.
bool showsKeyed(const Slot& slot, const Attachment* keyed) {
    const Attachment* a = slot.attachment();
    if (!a) return false;
    if (a == keyed) return true;
    // A vertex attachment may be driven by another one's keys, so the keyed attachment need not be
    // the one on show.
    return a->isVertex() && static_cast<const VertexAttachment*>(a)->timelineAttachment == keyed;
}

void applyDeform(const Timeline& t, Skeleton& s, float time, float alpha, MixBlend blend) {
    Slot& slot = *s.slots[size_t(t.target)];
    if (!slot.bone.active || !showsKeyed(slot, t.attachment)) return;
    const auto& va = static_cast<const VertexAttachment&>(*slot.attachment());
    const size_t n = size_t(static_cast<const VertexAttachment&>(*t.attachment).deformLength());
    std::vector<float>& deform = slot.deform;
    // An empty array holds no current values to blend from, and resize would fill it with zeros,
    // which are not the setup positions of an unweighted mesh. A setup blend never reads the old
    // contents.
    if (deform.empty()) blend = MixBlend::Setup;
    // "No offset": the setup positions unweighted, zeros weighted.
    const float* setup = va.isWeighted() ? nullptr : va.vertices.data();
    const auto S = [setup](size_t i) { return setup ? setup[i] : 0.0f; };
    if (time < t.times[0]) {
        // A full return to setup is stored as an empty array, which means no deform.
        if (blend == MixBlend::Setup || (blend == MixBlend::First && alpha == 1)) {
            deform.clear();
        } else if (blend == MixBlend::First) {
            deform.resize(n);
            for (size_t i = 0; i < n; ++i) deform[i] += (S(i) - deform[i]) * alpha;
        }
        return;
    }
    deform.resize(n);
    const int k = t.keyAt(time);
    // The keys lie end to end with n floats each: with n = 8, key 2 starts at float 16. n comes
    // from the keyed attachment, whose layout the keys follow.
    const float* a = &t.deformVertices[size_t(k) * n];
    const float* b = k + 1 < t.keyCount() ? &t.deformVertices[size_t(k + 1) * n] : a;
    // Channel 0 is a progress curve that counts in keys, so the value less k is the fraction of
    // the way to the next one: 3.25 at key 3 gives 0.25. On the last key b equals a and the shape
    // holds.
    const float p = b == a ? 0 : t.valueAt(0, time) - float(k);
    for (size_t i = 0; i < n; ++i) {
        const float x = a[i] + (b[i] - a[i]) * p;
        float& d = deform[i];
        if (alpha == 1) {
            // Keys hold whole values, not offsets, so Add takes the setup off first; otherwise the
            // base shape would be counted twice.
            d = blend == MixBlend::Add ? d + x - S(i) : x;
            continue;
        }
        switch (blend) {
        case MixBlend::Setup: d = S(i) + (x - S(i)) * alpha; break;
        case MixBlend::First:
        case MixBlend::Replace: d += (x - d) * alpha; break;
        // With setup 10, key 14 and alpha 0.5 this adds 2 to whatever is there.
        case MixBlend::Add: d += (x - S(i)) * alpha; break;
        }
    }
}

const Sequence* sequenceOf(const Attachment* a) {
    if (!a) return nullptr;
    if (a->type == AttachmentType::Region) return static_cast<const RegionAttachment*>(a)->sequence.get();
    if (a->type == AttachmentType::Mesh) return static_cast<const MeshAttachment*>(a)->sequence.get();
    return nullptr;
}

void applySequence(const Timeline& t, Skeleton& s, float time, MixBlend blend, MixDirection direction) {
    Slot& slot = *s.slots[size_t(t.target)];
    if (!slot.bone.active || !showsKeyed(slot, t.attachment)) return;
    const Sequence* sequence = sequenceOf(slot.attachment()); // the shown attachment's frames
    if (!sequence) return;
    // A frame number cannot be part mixed, so mixing out either returns to the setup frame or
    // leaves the current one.
    if (direction == MixDirection::Out) {
        if (blend == MixBlend::Setup) slot.sequenceIndex = -1;
        return;
    }
    if (time < t.times[0]) {
        if (blend == MixBlend::Setup || blend == MixBlend::First) slot.sequenceIndex = -1;
        return;
    }
    const int k = t.keyAt(time);
    // Each key holds a start frame and a delay per frame. They are read straight from values
    // because neither is interpolated between keys.
    int index = int(t.values[size_t(k) * 2]);
    const float delay = t.values[size_t(k) * 2 + 1];
    const auto mode = SequenceMode(t.flags[size_t(k)]);
    const int count = sequence->count;
    if (mode != SequenceMode::Hold && delay > 0) {
        // Adds the whole frames elapsed since the key: 0.35 seconds at a delay of 0.1 is 3 frames.
        // The epsilon is added before the floor so a quotient just short of a whole number can
        // still count as reaching it.
        index += int(std::floor((time - t.times[size_t(k)]) / delay + t.sequenceEpsilon));
        const int n = count * 2 - 2; // one pingpong pass
        switch (mode) {
        case SequenceMode::Once: index = std::min(count - 1, index); break;
        case SequenceMode::Loop: index %= count; break;
        case SequenceMode::Pingpong:
            // With 4 frames n is 6 and the order is 0 1 2 3 2 1: index 4 folds back to 6 - 4 = 2.
            // A single frame makes n zero, which must not reach the modulo.
            index = n == 0 ? 0 : index % n;
            if (index >= count) index = n - index;
            break;
        case SequenceMode::OnceReverse: index = std::max(count - 1 - index, 0); break;
        case SequenceMode::LoopReverse: index = count - 1 - (index % count); break;
        case SequenceMode::PingpongReverse:
            // The same fold, started at the last frame: 4 frames run 3 2 1 0 1 2.
            index = n == 0 ? 0 : (index + count - 1) % n;
            if (index >= count) index = n - index;
            break;
        default: break;
        }
    }
    slot.sequenceIndex = index;
}

} // namespace

// Gives the last key at or before time, and the later one where keys share a time: times 0, 1, 1,
// 2 at time 1 give key 2. A time before the first key also gives 0, so callers compare with
// times[0] themselves.
int Timeline::keyAt(float time) const {
    auto it = std::upper_bound(times.begin(), times.end(), time);
    return std::max(0, int(it - times.begin()) - 1);
}

void Timeline::setBezier(int key, int channel, float cx1, float cy1, float cx2, float cy2) {
    // The last key has no next key to curve toward. Times and values of this key and the next must
    // already be set, since they are the curve's ends.
    if (key + 1 >= keyCount()) return;
    if (bezier.empty()) bezier.assign(times.size() * size_t(channels) * kSampleFloats, 0.0f);
    // The curve type belongs to the key, not the channel, so once one channel is a curve the
    // others need their samples set too.
    curves[size_t(key)] = CurveType::Bezier;
    const float x0 = times[size_t(key)], x1 = times[size_t(key) + 1];
    const float y0 = values[size_t(key * channels + channel)], y1 = values[size_t((key + 1) * channels + channel)];
    float* out = &bezier[(size_t(key) * size_t(channels) + size_t(channel)) * kSampleFloats];
    for (int i = 1; i <= kBezierSamples; ++i) {
        // t stays strictly between 0 and 1, so no sample repeats a key. Control points are in the
        // same time and value units as the keys.
        const float t = float(i) / (kBezierSamples + 1), u = 1 - t;
        const float w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
        *out++ = w0 * x0 + w1 * cx1 + w2 * cx2 + w3 * x1;
        *out++ = w0 * y0 + w1 * cy1 + w2 * cy2 + w3 * y1;
    }
}

// k must be keyAt(time); taking it as a parameter lets a timeline with several channels search
// once. The last key and stepped keys hold their value.
float Timeline::valueAt(int channel, float time, int k) const {
    const float v0 = values[size_t(k * channels + channel)];
    if (k + 1 >= keyCount() || curves[size_t(k)] == CurveType::Stepped) return v0;
    const float t0 = times[size_t(k)], t1 = times[size_t(k) + 1];
    const float v1 = values[size_t((k + 1) * channels + channel)];
    auto lerp = [](float xa, float ya, float xb, float yb, float x) {
        // A segment with no width gives its end value instead of dividing by zero.
        return xb > xa ? ya + (x - xa) / (xb - xa) * (yb - ya) : yb;
    };
    if (curves[size_t(k)] == CurveType::Linear) return lerp(t0, v0, t1, v1, time);
    // Walk the samples to the segment that holds time and interpolate within it.
    const float* s = &bezier[(size_t(k) * size_t(channels) + size_t(channel)) * kSampleFloats];
    float px = t0, py = v0;
    for (int i = 0; i < kBezierSamples; ++i, s += 2) {
        if (s[0] >= time) return lerp(px, py, s[0], s[1], time);
        px = s[0];
        py = s[1];
    }
    // Past the last stored sample, the final stretch runs to the next key itself.
    return lerp(px, py, t1, v1, time);
}

// Lists what this timeline writes, split as finely as other kinds can write it. An Rgba and an
// Alpha timeline on one slot thus share the alpha id, and Translate shares one with TranslateX.
void Timeline::propertyIds(std::vector<uint64_t>& out) const {
    if (isPhysics(kind)) {
        // The physics kinds and properties run in the same order.
        const uint32_t offset = uint32_t(kind) - uint32_t(TimelineKind::PhysicsInertia);
        out.push_back(PropertyId(Property(uint32_t(Property::PhysicsInertia) + offset), target));
        return;
    }
    switch (kind) {
    case TimelineKind::IkConstraint: out.push_back(PropertyId(Property::IkConstraint, target)); return;
    case TimelineKind::TransformConstraint: out.push_back(PropertyId(Property::TransformConstraint, target)); return;
    case TimelineKind::PathPosition: out.push_back(PropertyId(Property::PathPosition, target)); return;
    case TimelineKind::PathSpacing: out.push_back(PropertyId(Property::PathSpacing, target)); return;
    case TimelineKind::PathMix: out.push_back(PropertyId(Property::PathMix, target)); return;
    // The attachment id is part of the key, so deforms of two attachments on one slot count as
    // different properties.
    case TimelineKind::Deform: out.push_back(PropertyId(Property::Deform, target, attachment ? attachment->id : 0)); return;
    case TimelineKind::Sequence: out.push_back(PropertyId(Property::Sequence, target, attachment ? attachment->id : 0)); return;
    case TimelineKind::Rgba: out.push_back(PropertyId(Property::Rgb, target)); out.push_back(PropertyId(Property::Alpha, target)); return;
    case TimelineKind::Rgb: out.push_back(PropertyId(Property::Rgb, target)); return;
    case TimelineKind::Alpha: out.push_back(PropertyId(Property::Alpha, target)); return;
    case TimelineKind::Rgba2:
        out.push_back(PropertyId(Property::Rgb, target));
        out.push_back(PropertyId(Property::Alpha, target));
        out.push_back(PropertyId(Property::Dark, target));
        return;
    case TimelineKind::Rgb2: out.push_back(PropertyId(Property::Rgb, target)); out.push_back(PropertyId(Property::Dark, target)); return;
    case TimelineKind::Attachment: out.push_back(PropertyId(Property::Attachment, target)); return;
    // Draw order and events concern the whole skeleton, so the target is fixed at 0.
    case TimelineKind::DrawOrder: out.push_back(PropertyId(Property::DrawOrder, 0)); return;
    case TimelineKind::Event: out.push_back(PropertyId(Property::Event, 0)); return;
    default: {
        const BoneLayout l = boneLayout(kind);
        for (int i = 0; i < l.count; ++i) out.push_back(PropertyId(l.props[i], target));
    }
    }
}

void Timeline::apply(Skeleton& skeleton, float lastTime, float time, std::vector<const Event*>* fired, float alpha,
                     MixBlend blend, MixDirection direction) const {
    // The routines below read times[0] or times.back() unchecked and rely on this test.
    if (times.empty()) return;
    if (isPhysics(kind)) {
        applyPhysics(*this, skeleton, lastTime, time, alpha, blend);
        return;
    }
    switch (kind) {
    case TimelineKind::Event:
        // The pointers refer into this timeline's own events, so they are good only while those
        // stay in place.
        if (fired) forPassedKeys(*this, lastTime, time, [&](int i) { fired->push_back(&events[size_t(i)]); });
        return;
    case TimelineKind::IkConstraint: applyIk(*this, skeleton, time, alpha, blend, direction); return;
    case TimelineKind::TransformConstraint: applyTransform(*this, skeleton, time, alpha, blend); return;
    case TimelineKind::PathPosition:
    case TimelineKind::PathSpacing:
    case TimelineKind::PathMix: applyPath(*this, skeleton, time, alpha, blend); return;

    case TimelineKind::Deform: applyDeform(*this, skeleton, time, alpha, blend); return;
    case TimelineKind::Sequence: applySequence(*this, skeleton, time, blend, direction); return;
    case TimelineKind::DrawOrder: {
        // An order cannot be part mixed, so alpha is not used. Mixing out restores the setup order
        // for a setup blend only; before the first key, First restores it too when mixing in.
        if (direction == MixDirection::Out || time < times[0]) {
            if (blend == MixBlend::Setup || (direction == MixDirection::In && blend == MixBlend::First)) setupOrder(skeleton);
            return;
        }
        const std::vector<int>& order = drawOrders[size_t(keyAt(time))];
        // An empty list stands for the setup order; otherwise entry i is the index of the slot
        // drawn at place i.
        if (order.empty()) {
            setupOrder(skeleton);
            return;
        }
        for (size_t i = 0; i < order.size(); ++i) skeleton.drawOrder[i] = skeleton.slots[size_t(order[i])].get();
        return;
    }
    case TimelineKind::Attachment: {
        Slot& slot = *skeleton.slots[size_t(target)];
        if (!slot.bone.active) return;
        if (direction == MixDirection::Out || time < times[0]) {
            // Same rule as for the draw order, with the slot's setup attachment as the fallback.
            if (blend == MixBlend::Setup || (direction == MixDirection::In && blend == MixBlend::First))
                setAttachmentByKey(skeleton, slot, slot.data.attachmentName);
            return;
        }
        setAttachmentByKey(skeleton, slot, attachmentNames[size_t(keyAt(time))]);
        return;
    }
    case TimelineKind::Rgba:
    case TimelineKind::Rgb:
    case TimelineKind::Alpha:
    case TimelineKind::Rgba2:
    case TimelineKind::Rgb2: {
        Slot& slot = *skeleton.slots[size_t(target)];
        if (!slot.bone.active) return;
        const ColorLayout l = colorLayout(kind);
        // Found once for all channels. The 0 before the first key is never used, because that
        // branch continues before reading a value.
        const int key = time < times[0] ? 0 : keyAt(time);
        for (int i = 0; i < l.count; ++i) {
            float& cur = colorField(slot, l.fields[i]);
            const float setup = colorSetup(slot.data, l.fields[i]);
            if (time < times[0]) {
                if (blend == MixBlend::Setup) cur = setup;
                else if (blend == MixBlend::First) cur += (setup - cur) * alpha;
                continue;
            }
            const float v = valueAt(i, time, key);
            if (alpha == 1) {
                cur = v;
                continue;
            }
            // A setup blend starts over from the setup colour. First, Replace and Add all mix from
            // the current one, so Add does not sum colours.
            if (blend == MixBlend::Setup) cur = setup;
            cur += (v - cur) * alpha;
        }
        return;
    }
    default: {
        Bone& bone = *skeleton.bones[size_t(target)];
        if (!bone.active) return;
        const BoneLayout l = boneLayout(kind);
        const int key = time < times[0] ? 0 : keyAt(time);
        for (int i = 0; i < l.count; ++i) {
            float& cur = boneField(bone, l.props[i]);
            const float setup = setupField(bone.data, l.props[i]);
            if (time < times[0]) {
                if (blend == MixBlend::Setup) cur = setup;
                else if (blend == MixBlend::First) cur += (setup - cur) * alpha;
                continue;
            }
            const float k = valueAt(i, time, key);
            if (l.scale) {
                // Scale keys multiply the setup scale: setup 2 with key 1.5 aims at 3. Add at
                // alpha 0.5 then contributes (3 - 2) * 0.5 = 0.5.
                const float target = k * setup;
                switch (blend) {
                case MixBlend::Setup: cur = setup + (target - setup) * alpha; break;
                case MixBlend::First:
                case MixBlend::Replace: cur += (target - cur) * alpha; break;
                case MixBlend::Add: cur += (target - setup) * alpha; break;
                }
            } else {
                switch (blend) {
                // The other keys are offsets from setup: setup 30 with key 20 at alpha 0.5 gives
                // 40. The offset is not wrapped, so a key of more than one turn keeps its turns.
                case MixBlend::Setup: cur = setup + k * alpha; break;
                case MixBlend::First:
                case MixBlend::Replace: {
                    // From a current 350 toward 10 the raw difference is -340, which wraps to 20,
                    // so alpha 0.5 gives 360 and not 180.
                    float delta = setup + k - cur;
                    if (l.props[i] == Property::Rotate) delta = wrapDegrees(delta); // mix the short way round
                    cur += delta * alpha;
                    break;
                }
                case MixBlend::Add: cur += k * alpha; break;
                }
            }
        }
        return;
    }
    }
}

} // namespace skel
