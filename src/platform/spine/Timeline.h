#pragma once
// Keyed values over time and how they meet the pose.
//
// Every timeline is one table-driven record: key times, `channels` values per
// key and a curve per key. 3.8's normalised curves are converted to 4.x's
// absolute Bézier form on reading, so one evaluator serves both generations.

#include <cstdint>
#include <string>
#include <vector>

namespace skel {

class Skeleton;
struct EventData;

// How a timeline value meets the current pose (see AnimationState).
enum class MixBlend : unsigned char { Setup, First, Replace, Add };
enum class MixDirection : unsigned char { In, Out };

enum class TimelineKind : unsigned char {
    Rotate, Translate, TranslateX, TranslateY, Scale, ScaleX, ScaleY, Shear, ShearX, ShearY,
    Rgba, Rgb, Alpha, Rgba2, Rgb2, // slot colours; the 2 forms carry a dark colour
    Attachment, DrawOrder, Event
};

// What a timeline keys, for mixing decisions: (property << 24) | bone or slot index.
enum class Property : uint32_t { Rotate, X, Y, ScaleX, ScaleY, ShearX, ShearY, Rgb, Alpha, Dark, Attachment, DrawOrder, Event };

enum class CurveType : unsigned char { Linear, Stepped, Bezier };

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
    int target = 0;   // bone or slot index (unused for draw order and events)
    int channels = 0; // values per key
    std::vector<float> times;
    std::vector<float> values;        // channels per key
    std::vector<CurveType> curves;    // per key: interpolation to the next key
    std::vector<float> bezier;        // per key and channel: kBezierSamples (time, value) pairs
    std::vector<std::string> attachmentNames;        // per key, empty = none
    std::vector<std::vector<int>> drawOrders;        // per key, empty = setup order
    std::vector<Event> events;                       // per key

    int keyCount() const { return int(times.size()); }
    // Index of the last key at or before time (time >= times[0]).
    int keyAt(float time) const;
    // Value of one channel at time, interpolated by the key's curve.
    float valueAt(int channel, float time) const;
    // Fills the Bézier samples of key k, channel ch from absolute control points.
    void setBezier(int key, int channel, float cx1, float cy1, float cx2, float cy2);

    void propertyIds(std::vector<uint32_t>& out) const;
    void apply(Skeleton& skeleton, float lastTime, float time, std::vector<const Event*>* fired, float alpha,
               MixBlend blend, MixDirection direction) const;
};

inline uint32_t PropertyId(Property p, int target) { return (uint32_t(p) << 24) | uint32_t(target & 0xFFFFFF); }

} // namespace skel
