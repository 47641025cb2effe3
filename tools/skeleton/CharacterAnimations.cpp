#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>
#include <map>

#include "Character.h"

// Index:
//   Builder ............. keys for one animation: poses, cycles, slot keys
//   stances ............. the pose values shared by idle, land and friends
//   locomotion .......... run, run backwards, push, pull
//   air ................. jump (with anticipation), fall, land (squash)
//   moments ............. peril, plant eat/spit, respawn, clone death
//
// Rotations are offsets from the setup pose, in degrees: + swings a thigh or
// an arm forward, - bends a knee back, - leans the torso forward, + lifts the
// head, - trails the cape behind.

namespace skeleton {

namespace {

const char* B(const char* shortName) {
    static std::map<std::string, std::string> names;
    auto [it, added] = names.try_emplace(shortName, std::string("character_") + shortName);
    return it->second.c_str();
}

// A periodic table of (phase, value) sampled smoothly (Catmull-Rom).
using Cycle = std::vector<std::pair<float, float>>;

float sampleCycle(const Cycle& c, float phase) {
    phase -= std::floor(phase);
    const int n = int(c.size());
    // Point k of the endless repetition of the table.
    auto pt = [&](int k) {
        const int w = ((k % n) + n) % n;
        return std::pair<float, float>{c[size_t(w)].first + std::floor(float(k) / float(n)), c[size_t(w)].second};
    };
    int k = -1; // phase before the first entry: the segment that wraps round
    for (int i = 0; i < n; ++i)
        if (c[size_t(i)].first <= phase) k = i;
    const auto p0 = pt(k - 1), p1 = pt(k), p2 = pt(k + 1), p3 = pt(k + 2);
    const float span = p2.first - p1.first;
    const float t = span > 0 ? (phase - p1.first) / span : 0;
    const float m1 = (p2.second - p0.second) / (p2.first - p0.first) * span;
    const float m2 = (p3.second - p1.second) / (p3.first - p1.first) * span;
    const float t2 = t * t, t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * p1.second + (t3 - 2 * t2 + t) * m1 + (-2 * t3 + 3 * t2) * p2.second + (t3 - t2) * m2;
}

class Builder {
public:
    Builder(std::string name, const Variant& v, const Rig& rig) : m_v(v), m_rig(rig) { m_a.name = v.prefix + name; }

    // Pose-to-pose keys: (time, value) for rotate, (time, x, y) for translate/scale.
    Builder& rotate(const char* bone, std::vector<Key> keys) { return track(bone, "rotate", std::move(keys)); }
    Builder& move(const char* bone, std::vector<Key> keys) { return track(bone, "translate", std::move(keys)); }
    Builder& scale(const char* bone, std::vector<Key> keys) { return track(bone, "scale", std::move(keys)); }
    Builder& hold(const char* bone, float angle) { return rotate(bone, {{0, angle, 0}}); }

    // A looping motion: 16 linear keys per cycle from a smooth periodic table.
    // type is "rotate", or "translate" for an up-and-down motion.
    Builder& cycle(const char* bone, const char* type, float duration, const Cycle& table, float phaseOffset = 0,
                   float amplitude = 1, float bias = 0, bool backwards = false) {
        std::vector<Key> keys;
        constexpr int kSamples = 16;
        for (int i = 0; i <= kSamples; ++i) {
            const float p = float(i) / kSamples;
            const float phase = backwards ? 1 - p + phaseOffset : p + phaseOffset;
            const float v = bias + amplitude * sampleCycle(table, phase);
            const bool rotate = std::string(type) == "rotate";
            keys.push_back({p * duration, rotate ? v : 0.0f, v, Ease::Linear});
        }
        return track(bone, type, std::move(keys));
    }

    Builder& attachment(const std::string& slot, std::vector<AttachmentKey> keys) {
        slotTrack(slot).attachments = std::move(keys);
        return *this;
    }
    // Fades every slot: alpha per key (0..1) times the variant's own tint.
    Builder& fadeAll(std::vector<std::pair<float, float>> alphas, Ease ease = Ease::Smooth) {
        for (const Part& p : m_rig.parts) {
            if (!m_v.hasGauntlet && p.slot.rfind("gauntlet", 0) == 0) continue;
            std::vector<ColorKey> keys;
            for (auto [t, a] : alphas) keys.push_back({t, tint(a), ease});
            slotTrack(p.slot).colors = keys;
        }
        return *this;
    }
    Builder& pulse(const std::string& slot, float duration, float low, float high) {
        slotTrack(slot).colors = {{0, tint(low)}, {duration / 2, tint(high)}, {duration, tint(low)}};
        return *this;
    }
    Builder& footsteps(float duration, bool backwards = false) {
        m_a.events.push_back({0, m_v.footstep, backwards ? "right" : "left"});
        m_a.events.push_back({duration / 2, m_v.footstep, backwards ? "left" : "right"});
        return *this;
    }
    // Shows or hides the gauntlet for the whole animation.
    Builder& gauntlet(bool shown) {
        if (!m_v.hasGauntlet) return *this;
        attachment("gauntlet", {{0, shown ? "gauntlet" : ""}});
        attachment("gauntlet_glow", {{0, shown ? "gauntlet_glow" : ""}});
        return *this;
    }

    // Mix keys of the legs' IK and the flat feet.
    Builder& plantMix(std::vector<Key> keys) {
        for (const IkDef& ik : m_rig.iks) m_a.ik.push_back({ik.name, keys});
        for (const RotationCopyDef& c : m_rig.rotationCopies) m_a.rotationCopies.push_back({c.name, keys});
        return *this;
    }

    AnimationDef done() { return std::move(m_a); }

private:
    Builder& track(const char* bone, const char* type, std::vector<Key> keys) {
        for (BoneTrack& t : m_a.bones)
            if (t.bone == bone && t.type == type) {
                t.keys = std::move(keys);
                return *this;
            }
        m_a.bones.push_back({bone, type, std::move(keys)});
        return *this;
    }
    SlotTrack& slotTrack(const std::string& slot) {
        for (SlotTrack& t : m_a.slots)
            if (t.slot == slot) return t;
        m_a.slots.push_back({slot, {}, {}});
        return m_a.slots.back();
    }
    std::string tint(float alpha) const {
        const unsigned base = unsigned(std::stoul(m_v.slotColor.substr(6, 2), nullptr, 16));
        char buf[3];
        std::snprintf(buf, sizeof buf, "%02x", unsigned(std::lround(std::clamp(alpha, 0.0f, 1.0f) * base)));
        return m_v.slotColor.substr(0, 6) + buf;
    }

    const Variant& m_v;
    const Rig& m_rig;
    AnimationDef m_a;
};

// ---- stances ------------------------------------------------------------------

// A whole-body pose; the defaults are the relaxed standing pose, so a stance
// names only what it changes (designated initializers, in this order).
struct Stance {
    float hipY = 0, torso = 1, neck = 0, head = 0;
    float lShoulder = 4, lElbow = 10, lHand = 0, rShoulder = -3, rElbow = 12, rHand = 0;
    float lThigh = 6, lShin = -6, lFoot = 0, rThigh = -4, rShin = -3, rFoot = 2;
    float capeTop = -2, capeMid = -1, capeEnd = 0;
    float hoodTip = 0; // + drags the point of the hood back and down
};

constexpr Stance kStand{};

// Writes a whole stance as keys at time t (appending to any keys already there).
void stanceAt(std::map<std::string, std::vector<Key>>& keys, float t, const Stance& s, Ease e = Ease::Smooth) {
    const std::pair<const char*, float> rot[] = {
        {B("torso"), s.torso},           {B("Neck"), s.neck},
        {B("head"), s.head},             {B("left_shoulder"), s.lShoulder},
        {B("left_lower_arm"), s.lElbow}, {B("left_hand"), s.lHand},
        {B("right_shoulder"), s.rShoulder}, {B("right_lower_arm"), s.rElbow},
        {B("right_hand"), s.rHand},      {B("left_thigh"), s.lThigh},
        {B("left_shin"), s.lShin},       {B("left_foot"), s.lFoot},
        {B("right_thigh"), s.rThigh},    {B("right_shin"), s.rShin},
        {B("right_foot"), s.rFoot},      {B("cape_top"), s.capeTop},
        {B("cape_mid"), s.capeMid},      {B("cape_end"), s.capeEnd},
        {B("hood_tip"), s.hoodTip},
    };
    for (auto [bone, v] : rot) keys[bone].push_back({t, v, 0, e});
    keys["#hip"].push_back({t, 0, s.hipY, e});
}

void flush(Builder& b, std::map<std::string, std::vector<Key>>& keys) {
    for (auto& [bone, k] : keys) {
        if (bone == "#hip") b.move(B("hip"), k);
        else b.rotate(bone.c_str(), k);
    }
    keys.clear();
}

// Where a stance puts each ankle (hip, thigh and shin turned by it), x only:
// planted feet stand on the ground whatever the stance's hip height, pulled in
// where the ground is out of the leg's easy reach.
std::pair<float, float> anklesOf(const Rig& rig, const Stance& s) {
    float x[2];
    const float thighs[2] = {s.lThigh, s.rThigh}, shins[2] = {s.lShin, s.rShin};
    const std::vector<BonePose> pose = rig.pose();
    for (int i = 0; i < 2; ++i) {
        const std::string side = i == 0 ? "character_left_" : "character_right_";
        const int thighIndex = rig.boneIndex(side + "thigh");
        const BoneDef& thigh = rig.bones[size_t(thighIndex)];
        const BoneDef& shin = rig.bones[size_t(rig.boneIndex(side + "shin"))];
        const BoneDef& foot = rig.bones[size_t(rig.boneIndex(side + "foot"))];
        const float t = (thigh.rotation + thighs[i]) * 3.14159265f / 180, k = t + shins[i] * 3.14159265f / 180;
        x[i] = thigh.x + shin.x * std::cos(t) + foot.x * std::cos(k);
        const float drop = pose[size_t(thighIndex)].y + s.hipY - pose[size_t(rig.boneIndex(side + "foot"))].y;
        const float reach = 0.95f * (thigh.length + shin.length), room = std::sqrt(std::max(reach * reach - drop * drop, 0.0f));
        x[i] = thigh.x + std::clamp(x[i] - thigh.x, -room, room);
    }
    return {x[0], x[1]};
}

// Feet planted where the stance stands: IK and flat feet mixed in by `mixes`,
// the targets on the ground under the stance's ankles.
void plant(Builder& b, const Rig& rig, const Stance& s, std::vector<Key> mixes) {
    const auto [left, right] = anklesOf(rig, s);
    const auto setupX = [&](const char* target) { return rig.bones[size_t(rig.boneIndex(target))].x; };
    b.move(B("left_foot_target"), {{0, left - setupX(B("left_foot_target")), 0}});
    b.move(B("right_foot_target"), {{0, right - setupX(B("right_foot_target")), 0}});
    b.plantMix(std::move(mixes));
}

// A stance sequence: each (time, stance, ease) becomes keys on every bone.
void poses(Builder& b, std::vector<std::tuple<float, Stance, Ease>> seq) {
    std::map<std::string, std::vector<Key>> keys;
    for (auto& [t, s, e] : seq) stanceAt(keys, t, s, e);
    flush(b, keys);
}

// Idle-like loops: breathing on the torso and hip, a blink, a swaying cape.
void breathe(Builder& b, float duration, const Stance& s, float depth = 1) {
    b.move(B("hip"), {{0, 0, s.hipY}, {duration / 2, 0, s.hipY - 1.2f * depth}, {duration, 0, s.hipY}});
    b.rotate(B("torso"), {{0, s.torso}, {duration / 2, s.torso - 1.5f * depth}, {duration, s.torso}});
    b.scale(B("torso"), {{0, 1, 1}, {duration / 2, 1 + 0.025f * depth, 1}, {duration, 1, 1}});
    b.rotate(B("head"), {{0, s.head}, {duration * 0.35f, s.head + 2.5f}, {duration * 0.7f, s.head - 1}, {duration, s.head}});
    b.rotate(B("left_shoulder"), {{0, s.lShoulder}, {duration / 2, s.lShoulder + 3 * depth}, {duration, s.lShoulder}});
    b.rotate(B("right_shoulder"), {{0, s.rShoulder}, {duration / 2, s.rShoulder + 3 * depth}, {duration, s.rShoulder}});
    b.rotate(B("cape_top"), {{0, s.capeTop}, {duration / 2, s.capeTop - 3}, {duration, s.capeTop}});
    b.rotate(B("cape_mid"), {{0, s.capeMid + 1}, {duration * 0.6f, s.capeMid - 3}, {duration, s.capeMid + 1}});
    b.rotate(B("hood_tip"), {{0, s.hoodTip}, {duration * 0.6f, s.hoodTip + 3}, {duration, s.hoodTip}});
    const float blink = duration * 0.78f;
    for (const char* eye : {B("left_eye"), B("right_eye")})
        b.scale(eye, {{0, 1, 1}, {blink, 1, 1}, {blink + 0.05f, 1, 0.1f}, {blink + 0.12f, 1, 1}});
}

// ---- locomotion ---------------------------------------------------------------

// One leg over a stride, phase 0 = this foot striking the ground in front.
const Cycle kThigh = {{0, 32}, {0.15f, 18}, {0.3f, -6}, {0.45f, -28}, {0.55f, -30}, {0.7f, 4}, {0.85f, 42}};
const Cycle kShin = {{0, -8}, {0.12f, -28}, {0.3f, -18}, {0.45f, -25}, {0.6f, -88}, {0.75f, -105}, {0.9f, -42}};
const Cycle kFoot = {{0, 12}, {0.12f, 0}, {0.3f, -4}, {0.48f, -35}, {0.62f, -20}, {0.8f, 4}};
const Cycle kArm = {{0, -38}, {0.25f, 0}, {0.5f, 40}, {0.75f, 2}};
const Cycle kElbow = {{0, 48}, {0.25f, 70}, {0.5f, 95}, {0.75f, 68}};
const Cycle kBob = {{0, -2}, {0.1f, -5.5f}, {0.25f, 2.5f}, {0.35f, 2}, {0.5f, -2}, {0.6f, -5.5f}, {0.75f, 2.5f}, {0.85f, 2}};
const Cycle kLean = {{0, 0}, {0.1f, -2}, {0.3f, 1}, {0.5f, 0}, {0.6f, -2}, {0.8f, 1}};
const Cycle kFlutter = {{0, 0}, {0.25f, -7}, {0.5f, 0}, {0.75f, -7}};
const Cycle kHeadBob = {{0, 0}, {0.15f, -2}, {0.35f, 1.5f}, {0.5f, 0}, {0.65f, -2}, {0.85f, 1.5f}};

struct Stride {
    float duration;
    float legs = 1, arms = 1;      // amplitudes
    float lean = -14, bob = 1;     // torso lean, hip bob amplitude
    float hipDrop = 0;             // hip lowered for heavy work
    float knee = 0;                // extra knee bend
    bool backwards = false;
    float capeTrail = -28;
};

void stride(Builder& b, const Stride& s) {
    const float d = s.duration;
    b.cycle(B("left_thigh"), "rotate", d, kThigh, 0, s.legs, 4 * (1 - s.legs), s.backwards);
    b.cycle(B("right_thigh"), "rotate", d, kThigh, 0.5f, s.legs, 4 * (1 - s.legs), s.backwards);
    b.cycle(B("left_shin"), "rotate", d, kShin, 0, s.legs, s.knee, s.backwards);
    b.cycle(B("right_shin"), "rotate", d, kShin, 0.5f, s.legs, s.knee, s.backwards);
    b.cycle(B("left_foot"), "rotate", d, kFoot, 0, s.legs, 0, s.backwards);
    b.cycle(B("right_foot"), "rotate", d, kFoot, 0.5f, s.legs, 0, s.backwards);
    b.cycle(B("hip"), "translate", d, kBob, 0, s.bob, s.hipDrop, s.backwards);
    b.cycle(B("torso"), "rotate", d, kLean, 0, 1, s.lean, s.backwards);
    b.cycle(B("head"), "rotate", d, kHeadBob, 0.05f, 1, -s.lean * 0.4f, s.backwards);
    b.hold(B("Neck"), -s.lean * 0.3f);
    b.cycle(B("left_shoulder"), "rotate", d, kArm, 0, s.arms, 0, s.backwards);
    b.cycle(B("right_shoulder"), "rotate", d, kArm, 0.5f, s.arms, 0, s.backwards);
    b.cycle(B("left_lower_arm"), "rotate", d, kElbow, 0, s.arms, 0, s.backwards);
    b.cycle(B("right_lower_arm"), "rotate", d, kElbow, 0.5f, s.arms, 0, s.backwards);
    b.cycle(B("cape_top"), "rotate", d, kFlutter, 0, 1, s.capeTrail, s.backwards);
    b.cycle(B("cape_mid"), "rotate", d, kFlutter, 0.12f, 1.3f, s.capeTrail * 0.6f, s.backwards);
    b.cycle(B("cape_end"), "rotate", d, kFlutter, 0.25f, 1.6f, s.capeTrail * 0.4f, s.backwards);
    // The point of the hood bounces a beat after the body.
    b.cycle(B("hood_tip"), "rotate", d, kFlutter, 0.15f, 1.4f, -s.capeTrail * 0.5f, s.backwards);
}

AnimationDef run(const Variant& v, const Rig& rig, bool gloved) {
    Builder b(gloved ? "Run_Gloved" : "Run", v, rig);
    const float d = 0.7f;
    stride(b, {d});
    if (gloved) { // the gauntlet is heavy: its arm swings less and stays bent
        b.cycle(B("left_shoulder"), "rotate", d, kArm, 0, 0.55f, 6);
        b.cycle(B("left_lower_arm"), "rotate", d, kElbow, 0, 0.5f, 40);
    }
    return b.gauntlet(gloved).footsteps(d).done();
}

AnimationDef runBackwards(const Variant& v, const Rig& rig) {
    Builder b("Run_Backwards_Gloved", v, rig);
    const float d = 0.8f;
    Stride s{d};
    s.backwards = true;
    s.lean = 6;
    s.legs = 0.8f;
    s.capeTrail = 8; // the cape blows forward when backing away
    stride(b, s);
    // The gauntlet arm stays up, aimed forward; gameplay turns it toward the cursor.
    b.cycle(B("left_shoulder"), "rotate", d, kHeadBob, 0, 1.5f, 88);
    b.hold(B("left_lower_arm"), 4);
    b.hold(B("left_hand"), 0);
    return b.gauntlet(true).pulse("gauntlet_glow", d, 0.8f, 1).footsteps(d, true).done();
}

AnimationDef pushPull(const Variant& v, const Rig& rig, bool push, bool gloved) {
    Builder b(std::string(push ? "Push" : "Pull") + (gloved ? "_Gloved" : ""), v, rig);
    const float d = 1.0f;
    Stride s{d};
    s.legs = 0.55f;
    s.arms = 0;
    s.lean = push ? -30 : 12;
    s.bob = 0.5f;
    s.hipDrop = -6;
    s.knee = -12;
    s.backwards = !push;
    s.capeTrail = push ? -12 : 6;
    stride(b, s);
    // Both hands on the box, working in time with the steps.
    const Cycle effort = {{0, 0}, {0.25f, 1}, {0.5f, 0}, {0.75f, 1}};
    const float reach = push ? 82 : 72, bend = push ? 10 : 30;
    b.cycle(B("left_shoulder"), "rotate", d, effort, 0, push ? 4 : -6, reach);
    b.cycle(B("right_shoulder"), "rotate", d, effort, 0, push ? 4 : -6, reach - 6);
    b.cycle(B("left_lower_arm"), "rotate", d, effort, 0, push ? -6 : 14, bend);
    b.cycle(B("right_lower_arm"), "rotate", d, effort, 0, push ? -6 : 14, bend + 4);
    b.hold(B("head"), push ? 16 : -4);
    return b.gauntlet(gloved).done();
}

// ---- air ----------------------------------------------------------------------

constexpr Stance kCrouch{.hipY = -10, .torso = -18, .head = 10, .lShoulder = -45, .lElbow = 25, .rShoulder = -50,
                         .rElbow = 25, .lThigh = 38, .lShin = -66, .lFoot = 24, .rThigh = 30, .rShin = -58, .rFoot = 24,
                         .capeTop = -8, .hoodTip = -10};

AnimationDef jump(const Variant& v, const Rig& rig, bool gloved) {
    Builder b(gloved ? "Jump_Gloved" : "Jump", v, rig);
    const float arm = gloved ? 0.8f : 1.0f; // the gauntlet arm swings up less
    const Stance launch{.hipY = 5, .torso = -3, .head = 6, .lShoulder = 150 * arm, .lElbow = 10, .rShoulder = 128,
                        .rElbow = 10, .lThigh = -10, .lShin = -4, .lFoot = -42, .rThigh = -22, .rShin = -10, .rFoot = -42,
                        .capeTop = 6, .capeMid = 8, .hoodTip = 24};
    const Stance tuck{.hipY = 2, .torso = -8, .head = 6, .lShoulder = 122 * arm, .lElbow = 35, .rShoulder = 96, .rElbow = 35,
                      .lThigh = 58, .lShin = -88, .lFoot = -12, .rThigh = 12, .rShin = -62, .rFoot = -18, .capeTop = -10,
                      .capeMid = -6, .hoodTip = 6};
    const Stance top{.hipY = 2, .torso = -8, .head = 6, .lShoulder = 116 * arm, .lElbow = 35, .rShoulder = 90, .rElbow = 35,
                     .lThigh = 52, .lShin = -88, .lFoot = -12, .rThigh = 8, .rShin = -62, .rFoot = -18, .capeTop = -10,
                     .capeMid = -6, .hoodTip = -6};
    // Anticipation: a quick crouch, then the push, then the tuck.
    poses(b, {{0, kStand, Ease::Out}, {0.08f, kCrouch, Ease::Out}, {0.2f, launch, Ease::Smooth},
              {0.4f, tuck, Ease::Smooth}, {0.55f, top, Ease::Smooth}});
    b.scale("root", {{0, 1, 1, Ease::Out}, {0.08f, 1.06f, 0.9f, Ease::Out}, {0.2f, 0.94f, 1.08f}, {0.4f, 1, 1}});
    // The feet push off the ground through the crouch, then leave it.
    plant(b, rig, kStand, {{0, 1}, {0.12f, 1, 0, Ease::In}, {0.2f, 0}});
    return b.gauntlet(gloved).done();
}

AnimationDef fall(const Variant& v, const Rig& rig, bool gloved) {
    Builder b(gloved ? "Fall_Gloved" : "Fall", v, rig);
    const float d = 0.7f;
    const Cycle flail = {{0, 0}, {0.25f, 1}, {0.5f, 0}, {0.75f, -1}};
    b.cycle(B("left_shoulder"), "rotate", d, flail, 0, 10, gloved ? 110 : 135);
    b.cycle(B("right_shoulder"), "rotate", d, flail, 0.3f, 12, 115);
    b.cycle(B("left_lower_arm"), "rotate", d, flail, 0.1f, 10, 30);
    b.cycle(B("right_lower_arm"), "rotate", d, flail, 0.4f, 10, 34);
    b.cycle(B("left_thigh"), "rotate", d, flail, 0.2f, 5, 30);
    b.cycle(B("left_shin"), "rotate", d, flail, 0.35f, 6, -55);
    b.cycle(B("right_thigh"), "rotate", d, flail, 0.7f, 5, -6);
    b.cycle(B("right_shin"), "rotate", d, flail, 0.85f, 6, -35);
    b.hold(B("left_foot"), -15);
    b.hold(B("right_foot"), -20);
    b.hold(B("torso"), 4);
    b.hold(B("Neck"), -4);
    b.hold(B("head"), -8); // looking down for the ground
    b.move(B("hip"), {{0, 0, 0}});
    // The cape streams up behind.
    b.cycle(B("cape_top"), "rotate", d, flail, 0, 6, -160);
    b.cycle(B("cape_mid"), "rotate", d, flail, 0.2f, 10, -12);
    b.cycle(B("cape_end"), "rotate", d, flail, 0.4f, 14, -8);
    b.cycle(B("hood_tip"), "rotate", d, flail, 0.3f, 8, -22);
    return b.gauntlet(gloved).done();
}

AnimationDef land(const Variant& v, const Rig& rig) {
    Builder b("Land", v, rig);
    const Stance impact{.hipY = -12, .torso = -22, .head = 10, .lShoulder = 22, .lElbow = 30, .rShoulder = -8, .rElbow = 30,
                        .lThigh = 38, .lShin = -66, .rThigh = 30, .rShin = -58, .capeTop = -12, .capeMid = -8,
                        .hoodTip = 30};
    const Stance rebound{.hipY = -5, .torso = -8, .lThigh = 16, .lShin = -24, .rThigh = 10, .rShin = -20, .capeTop = 10,
                         .capeMid = 6, .hoodTip = -10};
    poses(b, {{0, impact, Ease::Out}, {0.14f, rebound, Ease::Smooth}, {0.4f, kStand, Ease::Smooth}});
    // Squash on impact, a small stretch on the way back up.
    b.scale("root", {{0, 1.14f, 0.84f, Ease::Out}, {0.14f, 0.96f, 1.05f}, {0.28f, 1.01f, 0.99f}, {0.4f, 1, 1}});
    plant(b, rig, kStand, {{0, 1}}); // the knees take the impact, the feet stay on the ground
    return b.gauntlet(false).done();
}

// ---- stances that loop ------------------------------------------------------------

AnimationDef idle(const Variant& v, const Rig& rig, bool gloved) {
    Builder b(gloved ? "Idle_Gloved" : "Idle", v, rig);
    const Stance s = gloved ? Stance{.lShoulder = 9, .lElbow = 26} : kStand; // the gauntlet weighs the arm down
    poses(b, {{0, s, Ease::Smooth}});
    breathe(b, 2.4f, s);
    plant(b, rig, s, {{0, 1}});
    if (gloved) b.pulse("gauntlet_glow", 2.4f, 0.45f, 0.9f);
    return b.gauntlet(gloved).done();
}

AnimationDef idleAiming(const Variant& v, const Rig& rig) {
    Builder b("Idle_Aiming", v, rig);
    // Straight at the target; gameplay turns the shoulder.
    const Stance s{.hipY = -2, .torso = -4, .lShoulder = 90, .lElbow = 0, .rShoulder = -12, .rElbow = 32, .lThigh = 18,
                   .lShin = -14, .lFoot = 4, .rThigh = -14, .rShin = -8, .rFoot = 6};
    poses(b, {{0, s, Ease::Smooth}});
    breathe(b, 1.6f, s, 0.6f);
    plant(b, rig, s, {{0, 1}});
    b.rotate(B("left_shoulder"), {{0, 90}});
    return b.gauntlet(true).pulse("gauntlet_glow", 0.8f, 0.8f, 1).done();
}

AnimationDef idlePushPull(const Variant& v, const Rig& rig, bool gloved) {
    Builder b(gloved ? "Idle_PushPull_Gloved" : "Idle_PushPull", v, rig);
    const Stance s{.hipY = -4, .torso = -18, .neck = 4, .head = 10, .lShoulder = 76, .lElbow = 16, .rShoulder = 70,
                   .rElbow = 20, .lThigh = 22, .lShin = -28, .lFoot = 6, .rThigh = -18, .rShin = -20, .rFoot = 10};
    poses(b, {{0, s, Ease::Smooth}});
    breathe(b, 2.0f, s, 0.7f);
    plant(b, rig, s, {{0, 1}});
    return b.gauntlet(gloved).done();
}

// ---- moments ------------------------------------------------------------------

AnimationDef peril(const Variant& v, const Rig& rig) {
    Builder b("Peril", v, rig);
    const float d = 0.9f;
    // Teetering at an edge: arms windmill, the torso rocks, one foot lifts.
    b.rotate(B("left_shoulder"), {{0, 0, 0, Ease::Linear}, {d / 3, 120, 0, Ease::Linear}, {2 * d / 3, 240, 0, Ease::Linear}, {d, 360}});
    b.rotate(B("right_shoulder"), {{0, 180, 0, Ease::Linear}, {d / 3, 300, 0, Ease::Linear}, {2 * d / 3, 420, 0, Ease::Linear}, {d, 540}});
    const Cycle rock = {{0, 1}, {0.5f, -1}};
    b.cycle(B("torso"), "rotate", d, rock, 0, 12, 6);
    b.cycle(B("head"), "rotate", d, rock, 0.1f, -6, -10);
    b.hold(B("left_lower_arm"), 18);
    b.hold(B("right_lower_arm"), 18);
    b.cycle(B("left_thigh"), "rotate", d, rock, 0.25f, 10, 40);
    b.cycle(B("left_shin"), "rotate", d, rock, 0.35f, 10, -72);
    b.hold(B("left_foot"), -10);
    b.hold(B("right_thigh"), -5);
    b.hold(B("right_shin"), -5);
    b.hold(B("right_foot"), 0);
    b.cycle(B("hip"), "translate", d, rock, 0, 1.5f, -1);
    b.cycle(B("cape_top"), "rotate", d, rock, 0.2f, 10, 2);
    b.cycle(B("hood_tip"), "rotate", d, rock, 0.3f, 12, 0);
    for (const char* eye : {B("left_eye"), B("right_eye")}) b.scale(eye, {{0, 1.35f, 1.35f}}); // wide-eyed
    return b.gauntlet(false).done();
}

AnimationDef plantEat(const Variant& v, const Rig& rig) {
    Builder b("Plant_Eat", v, rig);
    const Stance startle{.hipY = 3, .torso = 8, .head = 14, .lShoulder = 150, .lElbow = 20, .rShoulder = 140, .rElbow = 20};
    Stance yanked = kCrouch;
    yanked.torso = -32;
    yanked.lShoulder = 170;
    yanked.rShoulder = 160;
    poses(b, {{0, kStand, Ease::Out}, {0.15f, startle, Ease::Smooth}, {0.4f, yanked, Ease::In}, {1.2f, yanked, Ease::Smooth}});
    b.move("root", {{0, 0, 0}, {0.4f, 0, -10, Ease::In}, {0.7f, 0, -40, Ease::In}, {1.0f, 0, -70}});
    b.scale("root", {{0, 1, 1}, {0.15f, 0.95f, 1.06f}, {0.4f, 0.9f, 0.9f, Ease::In}, {1.0f, 0.3f, 0.3f}});
    for (const char* eye : {B("left_eye"), B("right_eye")}) b.scale(eye, {{0, 1, 1}, {0.15f, 1.45f, 1.45f}});
    b.fadeAll({{0, 1}, {0.55f, 1}, {1.0f, 0}});
    return b.gauntlet(false).done();
}

AnimationDef plantSpit(const Variant& v, const Rig& rig) {
    Builder b("Plant_Spit", v, rig);
    poses(b, {{0, kCrouch, Ease::Smooth}, {0.6f, kCrouch, Ease::Out}, {0.9f, kStand, Ease::Smooth}});
    // Tumbling out head over heels, then a squashed landing.
    b.rotate("root", {{0, 0, 0, Ease::Out}, {0.6f, -720}});
    b.scale("root", {{0, 0.4f, 0.4f, Ease::Out}, {0.45f, 1.05f, 1.05f}, {0.6f, 1.12f, 0.86f, Ease::Out}, {0.9f, 1, 1}});
    b.move("root", {{0, 0, 30, Ease::Out}, {0.3f, 0, 45, Ease::In}, {0.6f, 0, 0}});
    b.fadeAll({{0, 0}, {0.12f, 1}});
    return b.gauntlet(false).done();
}

AnimationDef respawn(const Variant& v, const Rig& rig) {
    Builder b("Respawn", v, rig);
    const Stance arrive{.head = 12, .lShoulder = 160, .rShoulder = 150};
    poses(b, {{0, arrive, Ease::Out}, {0.5f, arrive, Ease::Smooth}, {0.8f, kStand, Ease::Smooth}});
    // Drawn together from a thin column of light.
    b.scale("root", {{0, 0.2f, 1.6f, Ease::Out}, {0.35f, 1.15f, 0.85f}, {0.55f, 0.95f, 1.05f}, {0.8f, 1, 1}});
    for (const char* eye : {B("left_eye"), B("right_eye")}) b.scale(eye, {{0, 2, 2}, {0.6f, 1, 1}});
    b.fadeAll({{0, 0}, {0.35f, 1}});
    return b.gauntlet(false).done();
}

AnimationDef cloneDeath(const Variant& v, const Rig& rig) {
    Builder b("Death", v, rig);
    const Stance hit{.torso = 10, .head = 15};
    const Stance spread{.torso = 10, .head = 15, .lShoulder = 100, .lElbow = 5, .rShoulder = 80, .rElbow = 5, .lFoot = -30,
                        .rFoot = -30};
    poses(b, {{0, kStand, Ease::Out}, {0.12f, hit, Ease::Smooth}, {0.35f, spread, Ease::Smooth}, {1.2f, spread, Ease::Smooth}});
    // The double unravels upward into nothing.
    b.move("root", {{0, 0, 0}, {0.35f, 0, 2, Ease::In}, {1.2f, 0, 30}});
    b.scale("root", {{0, 1, 1}, {0.35f, 1, 1, Ease::In}, {0.7f, 0.7f, 1.2f, Ease::In}, {1.2f, 0.15f, 1.8f}});
    b.fadeAll({{0, 1}, {0.35f, 0.9f}, {1.2f, 0}}, Ease::In);
    return b.done();
}

} // namespace

std::vector<AnimationDef> BuildAnimations(const Variant& v, const Rig& rig) {
    std::vector<AnimationDef> out;
    out.push_back(idle(v, rig, false));
    out.push_back(idlePushPull(v, rig, false));
    out.push_back(run(v, rig, false));
    out.push_back(jump(v, rig, false));
    out.push_back(fall(v, rig, false));
    out.push_back(land(v, rig));
    out.push_back(pushPull(v, rig, true, false));
    out.push_back(pushPull(v, rig, false, false));
    if (v.hasGauntlet) { // the player
        out.push_back(idle(v, rig, true));
        out.push_back(idleAiming(v, rig));
        out.push_back(idlePushPull(v, rig, true));
        out.push_back(run(v, rig, true));
        out.push_back(runBackwards(v, rig));
        out.push_back(jump(v, rig, true));
        out.push_back(fall(v, rig, true));
        out.push_back(pushPull(v, rig, true, true));
        out.push_back(pushPull(v, rig, false, true));
        out.push_back(peril(v, rig));
        out.push_back(plantEat(v, rig));
        out.push_back(plantSpit(v, rig));
        out.push_back(respawn(v, rig));
    } else {
        out.push_back(cloneDeath(v, rig));
    }
    return out;
}

} // namespace skeleton
