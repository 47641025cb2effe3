#include "platform/spine/Timeline.h"

#include <algorithm>
#include <cmath>

#include "platform/spine/Skeleton.h"
#include "platform/spine/SkeletonData.h"

namespace skel {

namespace {

constexpr int kSampleFloats = Timeline::kBezierSamples * 2;

// Bone fields keyed by each bone timeline kind, and whether they multiply.
struct BoneLayout {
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
    int fields[7];
    int count;
};

ColorLayout colorLayout(TimelineKind k) {
    switch (k) {
    case TimelineKind::Rgba: return {{0, 1, 2, 3}, 4};
    case TimelineKind::Rgb: return {{0, 1, 2}, 3};
    case TimelineKind::Alpha: return {{3}, 1};
    case TimelineKind::Rgba2: return {{0, 1, 2, 3, 4, 5, 6}, 7};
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

float wrapDegrees(float r) { return r - std::ceil(r / 360 - 0.5f) * 360; }

void setupOrder(Skeleton& s) {
    for (size_t i = 0; i < s.slots.size(); ++i) s.drawOrder[i] = s.slots[i].get();
}

void setAttachmentByKey(Skeleton& s, Slot& slot, const std::string& key) {
    slot.setAttachment(key.empty() ? nullptr : s.getAttachment(slot.data.index, key));
}

} // namespace

int Timeline::keyAt(float time) const {
    auto it = std::upper_bound(times.begin(), times.end(), time);
    return std::max(0, int(it - times.begin()) - 1);
}

void Timeline::setBezier(int key, int channel, float cx1, float cy1, float cx2, float cy2) {
    if (key + 1 >= keyCount()) return;
    if (bezier.empty()) bezier.assign(times.size() * size_t(channels) * kSampleFloats, 0.0f);
    curves[size_t(key)] = CurveType::Bezier;
    const float x0 = times[size_t(key)], x1 = times[size_t(key) + 1];
    const float y0 = values[size_t(key * channels + channel)], y1 = values[size_t((key + 1) * channels + channel)];
    float* out = &bezier[(size_t(key) * size_t(channels) + size_t(channel)) * kSampleFloats];
    for (int i = 1; i <= kBezierSamples; ++i) {
        const float t = float(i) / (kBezierSamples + 1), u = 1 - t;
        const float w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
        *out++ = w0 * x0 + w1 * cx1 + w2 * cx2 + w3 * x1;
        *out++ = w0 * y0 + w1 * cy1 + w2 * cy2 + w3 * y1;
    }
}

float Timeline::valueAt(int channel, float time) const {
    const int k = keyAt(time);
    const float v0 = values[size_t(k * channels + channel)];
    if (k + 1 >= keyCount() || curves[size_t(k)] == CurveType::Stepped) return v0;
    const float t0 = times[size_t(k)], t1 = times[size_t(k) + 1];
    const float v1 = values[size_t((k + 1) * channels + channel)];
    auto lerp = [](float xa, float ya, float xb, float yb, float x) {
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
    return lerp(px, py, t1, v1, time);
}

void Timeline::propertyIds(std::vector<uint32_t>& out) const {
    switch (kind) {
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
    if (times.empty()) return;
    switch (kind) {
    case TimelineKind::Event: {
        if (!fired) return;
        if (lastTime > time) { // looped: fire what is left of the previous pass first
            apply(skeleton, lastTime, 3.4e38f, fired, alpha, blend, direction);
            lastTime = -1;
        } else if (lastTime >= times.back()) {
            return;
        }
        if (time < times[0]) return;
        int i = 0;
        if (lastTime >= times[0]) {
            i = keyAt(lastTime) + 1;
            // Keys sharing one time all fire together.
            while (i > 0 && i < keyCount() && times[size_t(i) - 1] == times[size_t(i)]) --i;
        }
        for (; i < keyCount() && time >= times[size_t(i)]; ++i) fired->push_back(&events[size_t(i)]);
        return;
    }
    case TimelineKind::DrawOrder: {
        if (direction == MixDirection::Out || time < times[0]) {
            if (blend == MixBlend::Setup || (direction == MixDirection::In && blend == MixBlend::First)) setupOrder(skeleton);
            return;
        }
        const std::vector<int>& order = drawOrders[size_t(keyAt(time))];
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
        for (int i = 0; i < l.count; ++i) {
            float& cur = colorField(slot, l.fields[i]);
            const float setup = colorSetup(slot.data, l.fields[i]);
            if (time < times[0]) {
                if (blend == MixBlend::Setup) cur = setup;
                else if (blend == MixBlend::First) cur += (setup - cur) * alpha;
                continue;
            }
            const float v = valueAt(i, time);
            if (alpha == 1) {
                cur = v;
                continue;
            }
            if (blend == MixBlend::Setup) cur = setup;
            cur += (v - cur) * alpha;
        }
        return;
    }
    default: {
        Bone& bone = *skeleton.bones[size_t(target)];
        if (!bone.active) return;
        const BoneLayout l = boneLayout(kind);
        for (int i = 0; i < l.count; ++i) {
            float& cur = boneField(bone, l.props[i]);
            const float setup = setupField(bone.data, l.props[i]);
            if (time < times[0]) {
                if (blend == MixBlend::Setup) cur = setup;
                else if (blend == MixBlend::First) cur += (setup - cur) * alpha;
                continue;
            }
            const float k = valueAt(i, time);
            if (l.scale) {
                const float target = k * setup;
                switch (blend) {
                case MixBlend::Setup: cur = setup + (target - setup) * alpha; break;
                case MixBlend::First:
                case MixBlend::Replace: cur += (target - cur) * alpha; break;
                case MixBlend::Add: cur += (target - setup) * alpha; break;
                }
            } else {
                switch (blend) {
                case MixBlend::Setup: cur = setup + k * alpha; break;
                case MixBlend::First:
                case MixBlend::Replace: {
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
