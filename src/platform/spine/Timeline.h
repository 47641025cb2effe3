#pragma once
// Keyed values over time and how they meet the pose.
//
// Every timeline is one table-driven record: key times, `channels` values per
// key and a curve per key. 3.8's normalised curves are converted to 4.x's
// absolute Bézier form on reading, so one evaluator serves both generations.
// Deform keys keep whole vertex arrays; their single channel is the key index,
// so the curve value between keys k and k+1 is k plus the blend between them.

#include <cstdint>
#include <string>
#include <vector>

namespace skel {

class Attachment;
class Skeleton;
struct EventData;

// How a timeline value meets the current pose (see AnimationState).
enum class MixBlend : unsigned char { Setup, First, Replace, Add };
enum class MixDirection : unsigned char { In, Out };

enum class TimelineKind : unsigned char {
    Rotate, Translate, TranslateX, TranslateY, Scale, ScaleX, ScaleY, Shear, ShearX, ShearY,
    Rgba, Rgb, Alpha, Rgba2, Rgb2, // slot colours; the 2 forms carry a dark colour
    Attachment, DrawOrder, Event,
    IkConstraint,        // mix, softness; bend, compress and stretch as key flags
    TransformConstraint, // mixRotate, mixX, mixY, mixScaleX, mixScaleY, mixShearY
    PathPosition, PathSpacing,
    PathMix,             // mixRotate, mixX, mixY
    PhysicsInertia, PhysicsStrength, PhysicsDamping, PhysicsMass, PhysicsWind, PhysicsGravity, PhysicsMix,
    PhysicsReset,        // keys only: the simulation restarts when one is passed
    Deform,              // vertex arrays per key for one attachment of one slot
    Sequence             // frame index and delay per key, the mode as key flag
};

// What a timeline keys, for mixing decisions (see PropertyId).
enum class Property : uint32_t {
    Rotate, X, Y, ScaleX, ScaleY, ShearX, ShearY, Rgb, Alpha, Dark, Attachment, DrawOrder, Event,
    IkConstraint, TransformConstraint, PathPosition, PathSpacing, PathMix,
    PhysicsInertia, PhysicsStrength, PhysicsDamping, PhysicsMass, PhysicsWind, PhysicsGravity, PhysicsMix,
    PhysicsReset, Deform, Sequence
};

enum class CurveType : unsigned char { Linear, Stepped, Bezier };

// IK key flags.
constexpr uint8_t kIkBendPositive = 1, kIkCompress = 2, kIkStretch = 4;

enum class SequenceMode : uint8_t { Hold, Once, Loop, Pingpong, OnceReverse, LoopReverse, PingpongReverse };

struct Event {
    const EventData* data = nullptr;
    float time = 0;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
    float volume = 1, balance = 0;
};

struct Timeline {
    static constexpr int kBezierSamples = 9; // interior points per curve, as the editor's runtimes

    TimelineKind kind = TimelineKind::Rotate;
    // Bone, slot or constraint index; -1 for physics keys on every constraint
    // (unused for draw order and events).
    int target = 0;
    int channels = 0; // values per key
    std::vector<float> times;
    std::vector<float> values;        // channels per key
    std::vector<CurveType> curves;    // per key: interpolation to the next key
    std::vector<float> bezier;        // per key and channel: kBezierSamples (time, value) pairs
    std::vector<std::string> attachmentNames;        // per key, empty = none
    std::vector<std::vector<int>> drawOrders;        // per key, empty = setup order
    std::vector<Event> events;                       // per key
    std::vector<uint8_t> flags;                      // per key: IK flags, sequence mode
    std::vector<float> deformVertices;               // per key a whole deform array
    const Attachment* attachment = nullptr;          // deform and sequence: the keyed attachment
    float sequenceEpsilon = 0.0001f;                 // keeps exact frame boundaries on their frame

    int keyCount() const { return int(times.size()); }
    // Index of the last key at or before time (time >= times[0]).
    int keyAt(float time) const;
    // Value of one channel at time, interpolated by the key's curve.
    float valueAt(int channel, float time) const { return valueAt(channel, time, keyAt(time)); }
    // The same with the key at or before time already found.
    float valueAt(int channel, float time, int key) const;
    // Fills the Bézier samples of key k, channel ch from absolute control points.
    void setBezier(int key, int channel, float cx1, float cy1, float cx2, float cy2);

    void propertyIds(std::vector<uint64_t>& out) const;
    void apply(Skeleton& skeleton, float lastTime, float time, std::vector<const Event*>* fired, float alpha,
               MixBlend blend, MixDirection direction) const;
};

// (property << 56) | (attachment id << 24) | bone, slot or constraint index.
inline uint64_t PropertyId(Property p, int target, uint32_t attachment = 0) {
    return (uint64_t(p) << 56) | (uint64_t(attachment & 0xFFFFFFFFu) << 24) | uint64_t(uint32_t(target) & 0xFFFFFFu);
}

} // namespace skel
