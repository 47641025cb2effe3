/*
 * Turns a skeleton's JSON text into a SkeletonData, accepting several generations of the format.
 * SkeletonJson hands the text to a Reader made for one load; read() parses it and fills m_data
 * section by section, each step looking up by name what earlier steps stored, so the order of the
 * calls matters. Helpers give a default for a missing or mistyped field. Damage that spoils the
 * skeleton goes through fail() and ends the load with null, while a damaged constraint or undrawn
 * attachment is left out with a warning. Animations come last, because their timelines store
 * indices and pointers into the finished data.
 */
#include "platform/spine/SkeletonJson.h"

// Index:
//   value helpers ....... typed reads with defaults (a wrong type is the default)
//   bones, slots ........ setup pose
//   constraints ......... ik, transform, path, physics; damaged ones are left out
//                         with a warning, and orders are made dense
//   skins, attachments .. both layouts; sequences; linked meshes resolved after
//                         all skins; then constraint cycles are broken
//   animations .......... one table of curve timelines (bones, slots,
//                         constraints), plus attachment, draw-order, event,
//                         deform, sequence and physics-reset timelines

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "platform/spine/Animation.h"
#include "platform/spine/Atlas.h"
#include "platform/spine/MeshAttachment.h"
#include "platform/spine/RegionAttachment.h"
#include "platform/spine/SkeletonClipping.h"
#include "platform/spine/SkeletonData.h"
#include "platform/spine/SpineMath.h"

namespace skel {

namespace {

using Value = rapidjson::Value;

constexpr size_t kMaxMeshVertices = 65535; // triangle indices are 16-bit

// Null means that obj is not an object or lacks the key, so the typed readers below can be handed
// any JSON value without testing it first. The pointer refers into the parsed document and is
// valid only as long as that is.
const Value* member(const Value& obj, const char* key) {
    if (!obj.IsObject()) return nullptr;
    auto it = obj.FindMember(key);
    return it == obj.MemberEnd() ? nullptr : &it->value;
}

// Any JSON number counts, whole or not, while a string such as "1.5" gives def.
float num(const Value& obj, const char* key, float def) {
    const Value* v = member(obj, key);
    if (!v || !v->IsNumber()) return def;
    const double d = v->GetDouble();
    return std::isfinite(d) ? float(d) : def;
}

// Goes through double so that 3.0 is read as 3, and cuts toward zero: 2.9 gives 2. The range test
// keeps the conversion to int defined, as a 32-bit int ends near 2.147e9; a value of 3e9 gives
// def.
int integer(const Value& obj, const char* key, int def) {
    const Value* v = member(obj, key);
    if (!v || !v->IsNumber()) return def;
    const double d = v->GetDouble();
    return d > -2e9 && d < 2e9 ? int(d) : def;
}

bool boolean(const Value& obj, const char* key, bool def) {
    const Value* v = member(obj, key);
    return v && v->IsBool() ? v->GetBool() : def;
}

// Uses the stored length rather than the terminator, so text with an embedded zero character is
// kept whole.
std::string str(const Value& obj, const char* key, const std::string& def = {}) {
    const Value* v = member(obj, key);
    return v && v->IsString() ? std::string(v->GetString(), v->GetStringLength()) : def;
}

// "RRGGBBAA" or "RRGGBB" (alpha 1); false for anything else.
bool parseColor(const std::string& hex, Color& c) {
    if (hex.size() != 6 && hex.size() != 8) return false;
    float out[4] = {1, 1, 1, 1};
    // Each pair of digits is one component: "FF8000" gives 255, 128 and 0, so r is 1, g about
    // 0.502 and b 0, and alpha keeps its initial 1.
    for (size_t i = 0; i < hex.size(); i += 2) {
        char buf[3] = {hex[i], hex[i + 1], 0};
        char* end = nullptr;
        const long v = std::strtol(buf, &end, 16);
        // strtol stops at the first character it cannot use, so an end short of the second digit
        // marks a bad pair, as in "1G".
        if (end != buf + 2) return false;
        out[i / 2] = float(v) / 255.0f;
    }
    // Written only after every pair has been read, so the colour a caller passed in survives a bad
    // string. color() and readSlots depend on this for their defaults.
    c = {out[0], out[1], out[2], out[3]};
    return true;
}

// A missing key reads as an empty string, which parseColor refuses by its length, so absent and
// malformed colours both give def.
Color color(const Value& obj, const char* key, Color def) {
    Color c = def;
    if (!parseColor(str(obj, key), c)) return def;
    return c;
}

// Clears out even when it returns false. An element that is not a number becomes 0 instead of
// being skipped, so the elements after it keep their positions and the callers' size checks still
// mean something. An empty array returns true with no elements.
bool readFloats(const Value* v, std::vector<float>& out, float mul = 1) {
    out.clear();
    if (!v || !v->IsArray()) return false;
    out.reserve(v->Size());
    for (const Value& e : v->GetArray()) out.push_back(e.IsNumber() ? float(e.GetDouble()) * mul : 0.0f);
    return true;
}

// Largest key time anywhere below v: the duration counts timelines we skip.
// Real files nest a handful of levels; depth stops a hostile file early.
float maxKeyTime(const Value& v, int depth = 0) {
    // Starts at 0, so a timeline whose keys carry no time adds nothing to the duration. For keys
    // at 0.5 and 2 the result is 2.
    float t = 0;
    if (depth > 16) return t;
    if (v.IsArray()) {
        for (const Value& e : v.GetArray()) t = std::max(t, maxKeyTime(e, depth + 1));
    } else if (v.IsObject()) {
        for (auto& m : v.GetObject()) {
            if (m.name == "time" && m.value.IsNumber()) t = std::max(t, num(v, "time", 0));
            else t = std::max(t, maxKeyTime(m.value, depth + 1));
        }
    }
    return t;
}

// One value channel of a curve timeline: the key field it is read from.
struct Channel {
    const char* key;
    const char* altKey;  // older spelling, tried when key is absent
    int colorComponent;  // 0-3 of a hex colour, -1 for a plain number
    float def;
    bool scaled;         // multiplied by the loader scale
    int sameAs = -1;     // with neither key present: the value of this earlier channel
};

// Describes one timeline name of the file: the kind it becomes and how each channel is read from a
// key. readCurveTimeline works from this alone, so a timeline of this shape can be read by adding
// a table row. Seven channels fit the widest rows, light RGBA plus dark RGB; cyScale in
// readCurveTimeline has the same length, so the two must grow together.
struct TimelineSpec {
    const char* name;
    TimelineKind kind;
    int channels;
    Channel ch[7];
};

// Scale channels default to 1 and the others to 0, their neutral values. Only the translations are
// lengths and take the loader scale; angles, scale factors and shears do not.
const TimelineSpec kBoneTimelines[] = {
    {"rotate", TimelineKind::Rotate, 1, {{"value", "angle", -1, 0, false}}},
    {"translate", TimelineKind::Translate, 2, {{"x", nullptr, -1, 0, true}, {"y", nullptr, -1, 0, true}}},
    {"translatex", TimelineKind::TranslateX, 1, {{"value", nullptr, -1, 0, true}}},
    {"translatey", TimelineKind::TranslateY, 1, {{"value", nullptr, -1, 0, true}}},
    {"scale", TimelineKind::Scale, 2, {{"x", nullptr, -1, 1, false}, {"y", nullptr, -1, 1, false}}},
    {"scalex", TimelineKind::ScaleX, 1, {{"value", nullptr, -1, 1, false}}},
    {"scaley", TimelineKind::ScaleY, 1, {{"value", nullptr, -1, 1, false}}},
    {"shear", TimelineKind::Shear, 2, {{"x", nullptr, -1, 0, false}, {"y", nullptr, -1, 0, false}}},
    {"shearx", TimelineKind::ShearX, 1, {{"value", nullptr, -1, 0, false}}},
    {"sheary", TimelineKind::ShearY, 1, {{"value", nullptr, -1, 0, false}}},
};

// These expand one hex colour field into a channel for each component, so that each component can
// have a curve of its own. When a key is read, the same string is parsed again for every
// component.
#define RGBA(k) {k, nullptr, 0, 1, false}, {k, nullptr, 1, 1, false}, {k, nullptr, 2, 1, false}, {k, nullptr, 3, 1, false}
#define RGB(k) {k, nullptr, 0, 1, false}, {k, nullptr, 1, 1, false}, {k, nullptr, 2, 1, false}
// Two names may lead to the same kind and channels: "color" and "rgba" do, and so do "twoColor"
// and "rgba2", so both spellings give the same timeline.
const TimelineSpec kSlotTimelines[] = {
    {"color", TimelineKind::Rgba, 4, {RGBA("color")}},
    {"rgba", TimelineKind::Rgba, 4, {RGBA("color")}},
    {"rgb", TimelineKind::Rgb, 3, {RGB("color")}},
    {"alpha", TimelineKind::Alpha, 1, {{"value", nullptr, -1, 1, false}}},
    {"twoColor", TimelineKind::Rgba2, 7, {RGBA("light"), RGB("dark")}},
    {"rgba2", TimelineKind::Rgba2, 7, {RGBA("light"), RGB("dark")}},
    {"rgb2", TimelineKind::Rgb2, 6, {RGB("light"), RGB("dark")}},
};
#undef RGBA
#undef RGB

// Constraint timelines; the older spelling is 3.8's (one translate and one scale mix).
const TimelineSpec kIkTimeline = {"ik", TimelineKind::IkConstraint, 2,
                                  {{"mix", nullptr, -1, 1, false}, {"softness", nullptr, -1, 0, true}}};
// mixY falls back to channel 1 and mixScaleY to channel 3 when neither spelling is present, so a
// key holding only mixX 0.5 also gives mixY 0.5. A sameAs index must be lower than the channel's
// own, because the value is taken from those already read for the same key.
const TimelineSpec kTransformTimeline = {"transform", TimelineKind::TransformConstraint, 6,
                                         {{"mixRotate", "rotateMix", -1, 1, false},
                                          {"mixX", "translateMix", -1, 1, false},
                                          {"mixY", "translateMix", -1, 1, false, 1},
                                          {"mixScaleX", "scaleMix", -1, 1, false},
                                          {"mixScaleY", "scaleMix", -1, 1, false, 3},
                                          {"mixShearY", "shearMix", -1, 1, false}}};
// Position and spacing are marked as scaled here, but whether they are lengths depends on the
// modes of the constraint. readConstraintTimelines settles that by passing a scale of 1 when they
// are not.
const TimelineSpec kPathTimelines[] = {
    {"position", TimelineKind::PathPosition, 1, {{"value", "position", -1, 0, true}}},
    {"spacing", TimelineKind::PathSpacing, 1, {{"value", "spacing", -1, 0, true}}},
    {"mix", TimelineKind::PathMix, 3,
     {{"mixRotate", "rotateMix", -1, 1, false}, {"mixX", "translateMix", -1, 1, false},
      {"mixY", "translateMix", -1, 1, false, 1}}},
};
// The "reset" timeline is not in this table because it has key times but no values;
// readConstraintTimelines builds it by hand.
const TimelineSpec kPhysicsTimelines[] = {
    {"inertia", TimelineKind::PhysicsInertia, 1, {{"value", nullptr, -1, 0, false}}},
    {"strength", TimelineKind::PhysicsStrength, 1, {{"value", nullptr, -1, 0, false}}},
    {"damping", TimelineKind::PhysicsDamping, 1, {{"value", nullptr, -1, 0, false}}},
    {"mass", TimelineKind::PhysicsMass, 1, {{"value", nullptr, -1, 0, false}}},
    {"wind", TimelineKind::PhysicsWind, 1, {{"value", nullptr, -1, 0, false}}},
    {"gravity", TimelineKind::PhysicsGravity, 1, {{"value", nullptr, -1, 0, false}}},
    {"mix", TimelineKind::PhysicsMix, 1, {{"value", nullptr, -1, 0, false}}},
};

// Null means the name is not in the table, which callers take as a timeline to pass over, not as
// an error. The match is exact, case included.
const TimelineSpec* findSpec(const TimelineSpec* begin, const TimelineSpec* end, const char* name) {
    for (const TimelineSpec* s = begin; s != end; ++s)
        if (std::string_view(s->name) == name) return s;
    return nullptr;
}

// The first letter may be in either case. Anything else, the empty string included, means Normal,
// so an unknown mode does not stop a load.
Inherit inheritFromName(const std::string& s) {
    if (s == "onlyTranslation" || s == "OnlyTranslation") return Inherit::OnlyTranslation;
    if (s == "noRotationOrReflection" || s == "NoRotationOrReflection") return Inherit::NoRotationOrReflection;
    if (s == "noScale" || s == "NoScale") return Inherit::NoScale;
    if (s == "noScaleOrReflection" || s == "NoScaleOrReflection") return Inherit::NoScaleOrReflection;
    return Inherit::Normal;
}

BlendMode blendFromName(const std::string& s) {
    if (s == "additive") return BlendMode::Additive;
    if (s == "multiply") return BlendMode::Multiply;
    if (s == "screen") return BlendMode::Screen;
    return BlendMode::Normal;
}

// Index of name in a table of names, or def when absent or unknown.
template <size_t N>
int fromNames(const std::string& s, const char* const (&names)[N], int def) {
    for (size_t i = 0; i < N; ++i)
        if (s == names[i]) return int(i);
    return def;
}

// fromNames returns a position in these tables, which is then cast to the matching enum or stored
// as the mode flag of a sequence key. The names must therefore stand in the order of the enum
// values; one inserted in the middle would change the meaning of those after it.
const char* const kPositionModes[] = {"fixed", "percent"};
const char* const kSpacingModes[] = {"length", "fixed", "percent", "proportional"};
const char* const kRotateModes[] = {"tangent", "chain", "chainScale"};
const char* const kSequenceModes[] = {"hold", "once", "loop", "pingpong", "onceReverse", "loopReverse", "pingpongReverse"};

// "X.Y..." -> 38 for 3.x and older, 40 + Y for 4.x (4.2 for anything newer).
int generationOf(const std::string& version) {
    // atoi stops at the dot: "4.1.23" gives major 4 and minor 1, hence 41. "4.3" is held at 42,
    // and "5.0" goes straight to 42. An empty version gives major 0 and so 38.
    const int major = std::atoi(version.c_str());
    if (major < 4) return 38;
    const size_t dot = version.find('.');
    const int minor = dot == std::string::npos ? 0 : std::atoi(version.c_str() + dot + 1);
    return major > 4 ? 42 : 40 + std::clamp(minor, 0, 2);
}

// A float size as whole pixels, kept in a range where sums cannot overflow.
int toPixels(float v) { return int(std::clamp(v, 0.0f, 1e7f)); }

// A linked mesh waiting for its parent, which may stand later in the file or in another skin. The
// mesh pointer is borrowed: ownership of the attachment moves into a skin, which leaves its
// address unchanged.
struct LinkedMesh {
    MeshAttachment* mesh;
    std::string skin, parent;
    int slot;
    bool timelines; // the parent's deform and sequence keys drive it too
};

// The values index kConstraintSections and m_dropped, and loops over 0 to 3 cast back to this
// type. The order here, in the section names, in makeOrdersDense and in readSkin's list of members
// must agree.
enum class ConstraintKind : unsigned char { Ik, Transform, Path, Physics };
const char* const kConstraintSections[] = {"ik", "transform", "path", "physics"};

// Holds the state of a single load: the data being built, the links still to resolve, the
// constraints left out and the messages. Nothing resets these between calls, so a reader serves
// one read() and readSkeletonData makes a new one each time.
class Reader {
public:
    Reader(const Atlas* atlas, float scale, const std::string& name) : m_atlas(atlas), m_scale(scale), m_name(name) {}

    std::unique_ptr<SkeletonData> read(std::string_view json);
    std::string error;
    // Handed over by readSkeletonData after a failed load as well as after a good one.
    std::vector<std::string> warnings;

private:
    // Keeps the first message, the one nearest the cause, and returns false so that a reader can
    // end with return fail(...). A non-empty error is also how readSkin tells a failed attachment
    // from one that was merely left out.
    bool fail(const std::string& what) {
        if (error.empty()) error = m_name + ": " + what;
        return false;
    }
    void warn(const std::string& what) { warnings.push_back(m_name + ": " + what); }
    bool readBones(const Value& root);
    bool readSlots(const Value& root);
    void readConstraints(const Value& root);
    // The four constraint readers report through why instead of fail(): readConstraints turns the
    // reason into a warning and leaves out that one constraint. A reason is worded to follow the
    // constraint's name, as in: ik constraint "leg" has no "bones"; left out.
    bool readIk(const Value& v, IkConstraintData& d, std::string& why);
    bool readTransform(const Value& v, TransformConstraintData& d, std::string& why);
    bool readPath(const Value& v, PathConstraintData& d, std::string& why);
    bool readPhysics(const Value& v, PhysicsConstraintData& d, std::string& why);
    bool readConstrainedBones(const Value& v, std::vector<int>& out, std::string& why);
    bool readSkins(const Value& root);
    bool readSkin(const std::string& name, const Value& skin);
    std::unique_ptr<Attachment> readAttachment(const Value& v, int slot, const std::string& key);
    bool readVertices(const Value& v, VertexAttachment& a, size_t vertexCount, std::string& why);
    bool readMeshGeometry(const Value& v, MeshAttachment& mesh);
    bool readSequence(const Value& v, const std::string& path, const std::string& name,
                      std::unique_ptr<Sequence>& out);
    bool resolveLinkedMeshes();
    void breakConstraintCycles();
    void dropConstraint(ConstraintKind kind, size_t index, const std::string& why);
    void makeOrdersDense();
    void readEvents(const Value& root);
    bool readAnimation(const std::string& name, const Value& v);
    bool readConstraintTimelines(const Value& v, const std::string& where, std::vector<Timeline>& out);
    bool readAttachmentTimelines(const Value& v, bool deformSection, const std::string& where,
                                 std::vector<Timeline>& out);
    bool readDeform(const Value& keys, int slot, const VertexAttachment& attachment, const std::string& where,
                    std::vector<Timeline>& out);
    bool readSequenceKeys(const Value& keys, int slot, const Attachment& attachment, const std::string& where,
                          std::vector<Timeline>& out);
    int constraintIndex(ConstraintKind kind, const std::string& name) const;
    bool readKeyTimes(const Value& keys, Timeline& t, const std::string& where);
    bool readCurveTimeline(const Value& keys, const TimelineSpec& spec, int target, const std::string& where,
                           std::vector<Timeline>& out, float scale);
    void readCurve(const Value& key, Timeline& t, int k, const float* cyScale, float cyOffset);

    // Borrowed, and may be null; attachments then cover the whole texture and no region is looked
    // up.
    const Atlas* m_atlas;
    float m_scale;
    std::string m_name;
    bool m_v4 = false;        // 4.x data: absolute curve arrays
    bool m_shortTurns = false; // 3.8 data: rotate keys turn the short way between keys
    std::unique_ptr<SkeletonData> m_data;
    std::vector<LinkedMesh> m_linked;
    // Lets skins and animations that still name such a constraint be read quietly, where a name
    // that was never in the file gives a warning or a failure.
    std::vector<std::string> m_dropped[4]; // per kind: names of constraints left out
    uint32_t m_nextAttachmentId = 1;
    AtlasRegion m_wholeTexture; // stands in for the atlas when there is none
};

std::unique_ptr<SkeletonData> Reader::read(std::string_view json) {
    rapidjson::Document doc;
    // Iterative: a deeply nested file cannot exhaust the stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(json.data(), json.size());
    if (doc.HasParseError()) {
        fail("invalid JSON at offset " + std::to_string(doc.GetErrorOffset()) + ": " +
             rapidjson::GetParseError_En(doc.GetParseError()));
        return nullptr;
    }
    if (!doc.IsObject()) {
        fail("not a skeleton (the top level is not an object)");
        return nullptr;
    }
    m_data = std::make_unique<SkeletonData>();
    m_wholeTexture.u2 = m_wholeTexture.v2 = 1;
    if (const Value* s = member(doc, "skeleton")) {
        m_data->version = str(*s, "spine");
        m_data->x = num(*s, "x", 0);
        m_data->y = num(*s, "y", 0);
        m_data->width = num(*s, "width", 0);
        m_data->height = num(*s, "height", 0);
        m_data->referenceScale = num(*s, "referenceScale", 100) * m_scale;
    }
    // A file without a version is read as old data: m_v4 stays false and generationOf gives 38.
    // m_shortTurns looks at the start of the version text, so 3.8 files get the short-turn
    // treatment while 3.7 ones do not.
    m_v4 = !m_data->version.empty() && std::atoi(m_data->version.c_str()) >= 4;
    m_shortTurns = m_data->version.rfind("3.8", 0) == 0;
    m_data->generation = generationOf(m_data->version);

    // Bones come before slots because each slot names a bone, and both come before constraints,
    // which look up bones and, for paths, a target slot.
    if (!readBones(doc) || !readSlots(doc)) return nullptr;
    readConstraints(doc);
    // Skins need the constraints in place, since the constraint names they list are turned into
    // indices as they are read.
    if (!readSkins(doc) || !resolveLinkedMeshes()) return nullptr;
    // Must run after the skins, because the bones behind a path's geometry are known only from its
    // attachments, and before the animations, because timelines store constraint indices and
    // dropConstraint shifts those. Renumbering follows so that the gaps left by a drop are closed.
    breakConstraintCycles();
    makeOrdersDense();
    readEvents(doc);
    if (const Value* anims = member(doc, "animations")) {
        if (!anims->IsObject()) {
            fail("\"animations\" is not an object");
            return nullptr;
        }
        for (auto& m : anims->GetObject())
            if (!readAnimation(m.name.GetString(), m.value)) return nullptr;
    }
    // Moving the pointer leaves the SkeletonData object where it is, so the pointers that
    // timelines hold to its events stay valid.
    return std::move(m_data);
}

// ---- bones, slots -----------------------------------------------------------

bool Reader::readBones(const Value& root) {
    const Value* bones = member(root, "bones");
    if (!bones || !bones->IsArray() || bones->Empty()) return fail("no \"bones\" array");
    for (const Value& b : bones->GetArray()) {
        BoneData d;
        d.name = str(b, "name");
        if (d.name.empty()) return fail("a bone has no \"name\"");
        d.index = int(m_data->bones.size());
        const std::string parent = str(b, "parent");
        if (!parent.empty()) {
            // The search sees only the bones stored so far, so a parent that stands later in the
            // file, or the bone itself, is not found. This is what enforces parents before
            // children, and it means a walk up the parents, as in breakConstraintCycles, must end
            // at the root.
            d.parent = m_data->findBone(parent);
            if (d.parent < 0) return fail("bone \"" + d.name + "\": parent bone not found: " + parent);
        } else if (d.index > 0) {
            return fail("bone \"" + d.name + "\" has no parent; only the first bone may be the root");
        }
        // Lengths and positions take the loader scale; angles, scale factors and shears are free
        // of units of length and do not.
        d.length = num(b, "length", 0) * m_scale;
        d.x = num(b, "x", 0) * m_scale;
        d.y = num(b, "y", 0) * m_scale;
        d.rotation = num(b, "rotation", 0);
        d.scaleX = num(b, "scaleX", 1);
        d.scaleY = num(b, "scaleY", 1);
        d.shearX = num(b, "shearX", 0);
        d.shearY = num(b, "shearY", 0);
        // "inherit" wins over "transform", which serves as its default. The two booleans below are
        // consulted only when both give an empty string.
        std::string inherit = str(b, "inherit", str(b, "transform"));
        if (inherit.empty() && (member(b, "inheritRotation") || member(b, "inheritScale"))) {
            // Early 3.x booleans.
            const bool rot = boolean(b, "inheritRotation", true), sc = boolean(b, "inheritScale", true);
            // With inheritRotation false and inheritScale absent, rot is false and sc keeps its
            // default of true, so the result is "noRotationOrReflection".
            inherit = rot && sc ? "normal" : !rot && !sc ? "onlyTranslation" : rot ? "noScale" : "noRotationOrReflection";
        }
        d.inherit = inheritFromName(inherit);
        d.skinRequired = boolean(b, "skin", false);
        m_data->bones.push_back(std::move(d));
    }
    return true;
}

bool Reader::readSlots(const Value& root) {
    const Value* slots = member(root, "slots");
    // A skeleton may have no slots, so a missing section succeeds while one of the wrong type
    // fails.
    if (!slots) return true;
    if (!slots->IsArray()) return fail("\"slots\" is not an array");
    for (const Value& s : slots->GetArray()) {
        SlotData d;
        d.name = str(s, "name");
        if (d.name.empty()) return fail("a slot has no \"name\"");
        d.index = int(m_data->slots.size());
        const std::string bone = str(s, "bone");
        d.bone = m_data->findBone(bone);
        if (d.bone < 0) return fail("slot \"" + d.name + "\": bone not found: " + bone);
        d.color = color(s, "color", Color{});
        // parseColor leaves darkColor at its default when "dark" is missing or malformed, and its
        // result records whether the slot has one. Alpha is then forced to 1, since an eight-digit
        // value could have changed it.
        d.hasDarkColor = parseColor(str(s, "dark"), d.darkColor);
        d.darkColor.a = 1;
        d.attachmentName = str(s, "attachment");
        d.blend = blendFromName(str(s, "blend"));
        m_data->slots.push_back(std::move(d));
    }
    return true;
}

// ---- constraints --------------------------------------------------------------

void Reader::readConstraints(const Value& root) {
    for (int kind = 0; kind < 4; ++kind) {
        const char* section = kConstraintSections[kind];
        const Value* list = member(root, section);
        if (!list) continue;
        if (!list->IsArray()) {
            warn(std::string("\"") + section + "\" is not an array; its constraints are left out");
            continue;
        }
        for (const Value& c : list->GetArray()) {
            ConstraintData base;
            base.name = str(c, "name");
            base.order = integer(c, "order", 0);
            base.skinRequired = boolean(c, "skin", false);
            std::string why;
            // Skins and timelines refer to constraints by name, and an empty physics name in an
            // animation stands for every constraint, so a nameless one is refused before its kind
            // is looked at.
            bool ok = !base.name.empty();
            if (!ok) why = "has no \"name\"";
            // Copies the shared fields into the ConstraintData part of d, leaving what the kind's
            // own reader filled in, and stores the result. It is called only after that reader has
            // succeeded, so the vectors hold complete constraints.
            const auto take = [&](auto& d, auto& list) {
                static_cast<ConstraintData&>(d) = base;
                list.push_back(std::move(d));
            };
            if (ok) {
                switch (ConstraintKind(kind)) {
                case ConstraintKind::Ik: {
                    IkConstraintData d;
                    // The assignment inside the condition carries the reader's verdict to the
                    // warning shared by all four kinds below.
                    if ((ok = readIk(c, d, why))) take(d, m_data->ikConstraints);
                    break;
                }
                case ConstraintKind::Transform: {
                    TransformConstraintData d;
                    if ((ok = readTransform(c, d, why))) take(d, m_data->transformConstraints);
                    break;
                }
                case ConstraintKind::Path: {
                    PathConstraintData d;
                    if ((ok = readPath(c, d, why))) take(d, m_data->pathConstraints);
                    break;
                }
                case ConstraintKind::Physics: {
                    PhysicsConstraintData d;
                    if ((ok = readPhysics(c, d, why))) take(d, m_data->physicsConstraints);
                    break;
                }
                }
            }
            if (!ok) {
                warn(std::string(section) + " constraint \"" + base.name + "\" " + why + "; left out");
                m_dropped[kind].push_back(base.name);
            }
        }
    }
}

// Stops at the first bad entry, so out may hold some indices after a failure; the caller then
// discards the whole constraint. An empty list is refused as well, which lets later code count on
// at least one bone.
bool Reader::readConstrainedBones(const Value& v, std::vector<int>& out, std::string& why) {
    const Value* bones = member(v, "bones");
    if (!bones || !bones->IsArray() || bones->Empty()) {
        why = "has no \"bones\"";
        return false;
    }
    for (const Value& b : bones->GetArray()) {
        const int i = b.IsString() ? m_data->findBone(b.GetString()) : -1;
        if (i < 0) {
            why = "names a bone that does not exist: " + (b.IsString() ? std::string(b.GetString()) : std::string("?"));
            return false;
        }
        out.push_back(i);
    }
    return true;
}

namespace {
// A bone named by key, or false with the reason.
bool targetBone(const SkeletonData& data, const Value& v, const char* key, int& out, std::string& why) {
    // A missing key reads as an empty name, which no bone has because readBones refuses it.
    // findBone then gives -1 just as for an unknown name, and only the wording of the reason
    // differs.
    const std::string name = str(v, key);
    out = data.findBone(name);
    if (out < 0) why = name.empty() ? std::string("has no \"") + key + "\"" : "names a target bone that does not exist: " + name;
    return out >= 0;
}
} // namespace

bool Reader::readIk(const Value& v, IkConstraintData& d, std::string& why) {
    if (!readConstrainedBones(v, d.bones, why) || !targetBone(*m_data, v, "target", d.target, why)) return false;
    if (d.bones.size() > 2) {
        why = "constrains more than two bones";
        return false;
    }
    // The order in the list matters. For a bone 5 whose parent is bone 4 the list must be [4, 5];
    // [5, 4] is refused, because the parent of bone 4 is not bone 5. A grandchild is refused too.
    if (d.bones.size() == 2 && m_data->bones[size_t(d.bones[1])].parent != d.bones[0]) {
        why = "has a second bone that is not a child of the first";
        return false;
    }
    d.mix = num(v, "mix", 1);
    d.softness = num(v, "softness", 0) * m_scale;
    // Stored as a sign, 1 or -1, and positive when the key is missing.
    d.bendDirection = boolean(v, "bendPositive", true) ? 1 : -1;
    d.compress = boolean(v, "compress", false);
    d.stretch = boolean(v, "stretch", false);
    d.uniform = boolean(v, "uniform", false);
    return true;
}

bool Reader::readTransform(const Value& v, TransformConstraintData& d, std::string& why) {
    if (!readConstrainedBones(v, d.bones, why) || !targetBone(*m_data, v, "target", d.target, why)) return false;
    d.local = boolean(v, "local", false);
    d.relative = boolean(v, "relative", false);
    d.offsetRotation = num(v, "rotation", 0);
    d.offsetX = num(v, "x", 0) * m_scale;
    d.offsetY = num(v, "y", 0) * m_scale;
    d.offsetScaleX = num(v, "scaleX", 0);
    d.offsetScaleY = num(v, "scaleY", 0);
    d.offsetShearY = num(v, "shearY", 0);
    // 3.8 has one mix for both translations and one for both scales.
    d.mixRotate = num(v, "mixRotate", num(v, "rotateMix", 1));
    d.mixX = num(v, "mixX", num(v, "translateMix", 1));
    // Falls back to the value just settled for mixX, not to 1. A 3.8 file with translateMix 0.5
    // therefore gives 0.5 on both axes, and so does a newer one that writes mixX alone. mixScaleY
    // follows mixScaleX in the same way.
    d.mixY = num(v, "mixY", d.mixX);
    d.mixScaleX = num(v, "mixScaleX", num(v, "scaleMix", 1));
    d.mixScaleY = num(v, "mixScaleY", d.mixScaleX);
    d.mixShearY = num(v, "mixShearY", num(v, "shearMix", 1));
    return true;
}

bool Reader::readPath(const Value& v, PathConstraintData& d, std::string& why) {
    if (!readConstrainedBones(v, d.bones, why)) return false;
    const std::string slot = str(v, "target");
    // A path constraint aims at a slot, not a bone: the path itself is an attachment in that slot,
    // found through the skins.
    d.target = m_data->findSlot(slot);
    if (d.target < 0) {
        why = slot.empty() ? "has no \"target\"" : "names a target slot that does not exist: " + slot;
        return false;
    }
    // Each default appears twice because it covers two cases: the string stands in for a missing
    // key, the number for a name that is not in the table. Both must lead to the same mode.
    d.positionMode = PositionMode(fromNames(str(v, "positionMode", "percent"), kPositionModes, 1));
    d.spacingMode = SpacingMode(fromNames(str(v, "spacingMode", "length"), kSpacingModes, 0));
    d.rotateMode = RotateMode(fromNames(str(v, "rotateMode", "tangent"), kRotateModes, 0));
    d.offsetRotation = num(v, "rotation", 0);
    d.position = num(v, "position", 0);
    // Only a fixed position is a length, so the mode has to be known first. With a loader scale of
    // 0.5 a fixed 200 becomes 100, while a percent position of 0.25 stays 0.25. Spacing is treated
    // alike for its two length modes.
    if (d.positionMode == PositionMode::Fixed) d.position *= m_scale;
    d.spacing = num(v, "spacing", 0);
    if (d.spacingMode == SpacingMode::Length || d.spacingMode == SpacingMode::Fixed) d.spacing *= m_scale;
    d.mixRotate = num(v, "mixRotate", num(v, "rotateMix", 1));
    d.mixX = num(v, "mixX", num(v, "translateMix", 1));
    d.mixY = num(v, "mixY", d.mixX);
    return true;
}

bool Reader::readPhysics(const Value& v, PhysicsConstraintData& d, std::string& why) {
    if (!targetBone(*m_data, v, "bone", d.bone, why)) return false;
    d.x = num(v, "x", 0);
    d.y = num(v, "y", 0);
    d.rotate = num(v, "rotate", 0);
    d.scaleX = num(v, "scaleX", 0);
    d.shearX = num(v, "shearX", 0);
    d.limit = num(v, "limit", 5000) * m_scale;
    const float fps = num(v, "fps", 60);
    // The time between two steps: 60 per second gives about 0.0167. A rate below 1, zero and
    // negative ones included, is replaced by 60, which avoids a division by zero.
    d.step = 1.0f / (fps >= 1 ? fps : 60);
    d.inertia = num(v, "inertia", 1);
    d.strength = num(v, "strength", 100);
    d.damping = num(v, "damping", 1);
    const float mass = num(v, "mass", 1);
    // Kept inverted, so a mass of 2 is stored as 0.5. A mass of zero or less has no usable inverse
    // and counts as 1.
    d.massInverse = mass > 0 ? 1 / mass : 1;
    d.wind = num(v, "wind", 0);
    d.gravity = num(v, "gravity", 0);
    d.mix = num(v, "mix", 1);
    d.inertiaGlobal = boolean(v, "inertiaGlobal", false);
    d.strengthGlobal = boolean(v, "strengthGlobal", false);
    d.dampingGlobal = boolean(v, "dampingGlobal", false);
    d.massGlobal = boolean(v, "massGlobal", false);
    d.windGlobal = boolean(v, "windGlobal", false);
    d.gravityGlobal = boolean(v, "gravityGlobal", false);
    d.mixGlobal = boolean(v, "mixGlobal", false);
    return true;
}

// Gives the position in the vector of that kind, or -1. Positions shift when dropConstraint erases
// an entry, so an index taken before breakConstraintCycles has finished must be adjusted, as is
// done for the lists in the skins.
int Reader::constraintIndex(ConstraintKind kind, const std::string& name) const {
    switch (kind) {
    case ConstraintKind::Ik: return m_data->findIkConstraint(name);
    case ConstraintKind::Transform: return m_data->findTransformConstraint(name);
    case ConstraintKind::Path: return m_data->findPathConstraint(name);
    default: return m_data->findPhysicsConstraint(name);
    }
}

// Orders in exported files run 0 .. N-1. Renumbering keeps the evaluation
// sequence when a constraint was left out (or the file repeats or skips an
// order, which is reported): ties go IK, transform, path, physics, in file order.
void Reader::makeOrdersDense() {
    struct Entry {
        int order, kind, index;
        ConstraintData* data;
    };
    // The data pointers refer into the four constraint vectors, which must not grow or shrink
    // until the new orders have been written at the end.
    std::vector<Entry> all;
    const auto add = [&](auto& list, int kind) {
        for (size_t i = 0; i < list.size(); ++i) all.push_back({list[i].order, kind, int(i), &list[i]});
    };
    add(m_data->ikConstraints, 0);
    add(m_data->transformConstraints, 1);
    add(m_data->pathConstraints, 2);
    add(m_data->physicsConstraints, 3);
    // The index as last key leaves no two entries equal, so the result is the same every time
    // although std::sort does not keep the order of equal elements.
    std::sort(all.begin(), all.end(), [](const Entry& a, const Entry& b) {
        return std::tie(a.order, a.kind, a.index) < std::tie(b.order, b.kind, b.index);
    });
    // Has to come before the renumbering, after which no two orders are equal any more. Sorting
    // has put repeats next to each other, so comparing neighbours is enough.
    for (size_t i = 1; i < all.size(); ++i)
        if (all[i].order == all[i - 1].order)
            warn("constraints \"" + all[i - 1].data->name + "\" and \"" + all[i].data->name + "\" share order " +
                 std::to_string(all[i].order) + "; \"" + all[i].data->name + "\" runs after");
    // Orders 0, 2, 2, 5 become 0, 1, 2, 3.
    for (size_t i = 0; i < all.size(); ++i) all[i].data->order = int(i);
}

void Reader::dropConstraint(ConstraintKind kind, size_t index, const std::string& why) {
    // listed points to the Skin member that holds indices of this kind, so one lambda serves all
    // four pairs of vectors.
    const auto removeFrom = [&](auto& list, std::vector<int> Skin::*listed) {
        // The name is used for the warning and the record before the erase, which destroys or
        // overwrites the entry it is read from.
        warn(std::string(kConstraintSections[int(kind)]) + " constraint \"" + list[index].name + "\" " + why + "; left out");
        m_dropped[int(kind)].push_back(list[index].name);
        list.erase(list.begin() + std::ptrdiff_t(index));
        for (auto& skin : m_data->skins) {
            std::vector<int>& v = (*skin).*listed;
            // Skins refer to constraints by position. Dropping index 2 from a list of [0, 2, 3]
            // first removes the 2 and then lowers the 3, giving [0, 2]. Without the second step
            // the skin would switch on a neighbour or point past the end.
            v.erase(std::remove(v.begin(), v.end(), int(index)), v.end());
            for (int& i : v)
                if (i > int(index)) --i;
        }
    };
    switch (kind) {
    case ConstraintKind::Ik: removeFrom(m_data->ikConstraints, &Skin::ikConstraints); break;
    case ConstraintKind::Transform: removeFrom(m_data->transformConstraints, &Skin::transformConstraints); break;
    case ConstraintKind::Path: removeFrom(m_data->pathConstraints, &Skin::pathConstraints); break;
    case ConstraintKind::Physics: removeFrom(m_data->physicsConstraints, &Skin::physicsConstraints); break;
    }
}

// A constraint depends on another when a bone it reads (its target, or the
// bones a path's geometry hangs on) is moved by the other: one of the other's
// bones or below them. A cycle of such dependencies has no pose; the member
// evaluated last is left out until none is left.
void Reader::breakConstraintCycles() {
    // reads holds the bones whose pose the constraint needs, moves the ones it sets. index is the
    // position in the vector of its own kind, while the search below numbers the nodes across all
    // kinds.
    struct Node {
        ConstraintKind kind;
        size_t index;
        int order;
        std::string name;
        std::vector<int> reads, moves;
    };
    // Each pass builds the graph afresh, because a drop shifts indices and may break several
    // cycles at once. A pass either returns or removes one constraint, so the loop ends.
    while (true) {
        std::vector<Node> nodes;
        for (size_t i = 0; i < m_data->ikConstraints.size(); ++i) {
            const auto& c = m_data->ikConstraints[i];
            nodes.push_back({ConstraintKind::Ik, i, c.order, c.name, {c.target}, c.bones});
        }
        for (size_t i = 0; i < m_data->transformConstraints.size(); ++i) {
            const auto& c = m_data->transformConstraints[i];
            nodes.push_back({ConstraintKind::Transform, i, c.order, c.name, {c.target}, c.bones});
        }
        for (size_t i = 0; i < m_data->pathConstraints.size(); ++i) {
            const auto& c = m_data->pathConstraints[i];
            Node n{ConstraintKind::Path, i, c.order, c.name, {m_data->slots[size_t(c.target)].bone}, c.bones};
            // All skins are searched, since any of them may supply the path in use. An empty key
            // sorts before every other, so lower_bound lands on the first attachment of the target
            // slot, and the loop ends at the first entry of another slot.
            for (const auto& skin : m_data->skins)
                for (auto it = skin->attachments.lower_bound(std::pair<int, std::string_view>(c.target, {}));
                     it != skin->attachments.end() && it->first.first == c.target; ++it) {
                    if (it->second->type != AttachmentType::Path) continue;
                    const auto& path = static_cast<const VertexAttachment&>(*it->second);
                    // Weighted bones are stored as a count followed by that many indices: {2, 4,
                    // 7, 1, 4} yields 4, 7 and 4. An unweighted path has no such list and adds
                    // nothing beyond the slot's bone. readVertices has already checked counts and
                    // indices.
                    for (size_t k = 0; k < path.bones.size();) {
                        const int count = path.bones[k++];
                        for (int j = 0; j < count; ++j) n.reads.push_back(path.bones[k++]);
                    }
                }
            nodes.push_back(std::move(n));
        }
        for (size_t i = 0; i < m_data->physicsConstraints.size(); ++i) {
            const auto& c = m_data->physicsConstraints[i];
            // With nothing in reads a physics constraint gets no outgoing edge, so it cannot be
            // part of a cycle.
            nodes.push_back({ConstraintKind::Physics, i, c.order, c.name, {}, {c.bone}});
        }
        // Per bone, the constraints that move it directly.
        std::vector<std::vector<int>> movedBy(m_data->bones.size());
        for (size_t n = 0; n < nodes.size(); ++n)
            for (int b : nodes[n].moves) movedBy[size_t(b)].push_back(int(n));
        std::vector<std::vector<int>> edges(nodes.size());
        for (size_t n = 0; n < nodes.size(); ++n) {
            // An edge runs from a constraint to one it depends on. The walk from a read bone up to
            // the root also finds those that move it through an ancestor: if bone 3 hangs on bone
            // 1, a constraint on bone 1 moves bone 3 as well.
            for (int b : nodes[n].reads)
                for (int up = b; up >= 0; up = m_data->bones[size_t(up)].parent)
                    for (int other : movedBy[size_t(up)]) edges[n].push_back(other);
            // The same constraint can turn up through several bones; without duplicates each edge
            // is followed once.
            std::sort(edges[n].begin(), edges[n].end());
            edges[n].erase(std::unique(edges[n].begin(), edges[n].end()), edges[n].end());
        }
        // Depth-first search for a cycle, without recursion.
        std::vector<int> state(nodes.size(), 0), parent(nodes.size(), -1); // 0 new, 1 on the path, 2 done
        std::vector<int> cycle;
        for (size_t start = 0; start < nodes.size() && cycle.empty(); ++start) {
            if (state[start]) continue;
            std::vector<std::pair<int, size_t>> stack{{int(start), 0}};
            state[start] = 1;
            while (!stack.empty() && cycle.empty()) {
                // Both names are references into the top entry, so next++ is remembered for when
                // the search returns to this node. They must not be used after the push below,
                // which may move the stack's storage, nor after the pop.
                auto& [n, next] = stack.back();
                if (next == edges[size_t(n)].size()) {
                    state[size_t(n)] = 2;
                    stack.pop_back();
                    continue;
                }
                const int m = edges[size_t(n)][next++];
                // State 1 means m is still on the current path, so this edge closes a cycle. Going
                // back along parent from n collects it: on a path A, B, C with an edge from C to A
                // the result is C, B, A. A constraint that depends on itself gives a single entry.
                if (state[size_t(m)] == 1) {
                    for (int k = n; k != m; k = parent[size_t(k)]) cycle.push_back(k);
                    cycle.push_back(m);
                } else if (state[size_t(m)] == 0) {
                    state[size_t(m)] = 1;
                    parent[size_t(m)] = n;
                    stack.push_back({m, 0});
                }
            }
        }
        if (cycle.empty()) return;
        // These are still the orders given in the file, as makeOrdersDense has not run yet. On
        // equal orders the one met first in cycle stays chosen.
        int last = cycle[0];
        for (int n : cycle)
            if (nodes[size_t(n)].order > nodes[size_t(last)].order) last = n;
        std::string why = "moves a bone it depends on";
        if (cycle.size() > 1) {
            why = "depends on itself through";
            for (int n : cycle)
                if (n != last) why += " \"" + nodes[size_t(n)].name + "\"";
        }
        dropConstraint(nodes[size_t(last)].kind, nodes[size_t(last)].index, why);
    }
}

// ---- skins ------------------------------------------------------------------

bool Reader::readSkins(const Value& root) {
    const Value* skins = member(root, "skins");
    if (skins && skins->IsArray()) { // 3.8 and later
        for (const Value& s : skins->GetArray())
            if (!readSkin(str(s, "name"), s)) return false;
    } else if (skins && skins->IsObject()) { // 3.7 and earlier: skin name -> slots
        for (auto& m : skins->GetObject()) {
            // The map of slots is put under an "attachments" key so that readSkin sees one layout
            // for both generations. It is copied because AddMember takes over the value it is
            // given and the document is read-only here. The copy may go at the end of each turn,
            // since readSkin keeps its own strings and numbers.
            rapidjson::Document::AllocatorType alloc;
            Value wrapper(rapidjson::kObjectType);
            wrapper.AddMember("attachments", Value(m.value, alloc), alloc);
            if (!readSkin(m.name.GetString(), wrapper)) return false;
        }
    } else if (skins) {
        return fail("\"skins\" is neither an array nor an object");
    }
    // Looked up after all skins are stored, and null when none has that name. The pointer is
    // borrowed from the skins vector.
    m_data->defaultSkin = m_data->findSkin("default");
    return true;
}

bool Reader::readSkin(const std::string& name, const Value& v) {
    if (name.empty()) return fail("a skin has no \"name\"");
    auto skin = std::make_unique<Skin>(name);
    if (const Value* bones = member(v, "bones"); bones && bones->IsArray()) {
        for (const Value& b : bones->GetArray()) {
            const int i = b.IsString() ? m_data->findBone(b.GetString()) : -1;
            if (i < 0) return fail("skin \"" + name + "\": bone not found");
            skin->bones.push_back(i);
        }
    }
    // The skin-required constraints it switches on; ones left out as damaged are skipped quietly.
    std::vector<int> Skin::*lists[4] = {&Skin::ikConstraints, &Skin::transformConstraints, &Skin::pathConstraints,
                                        &Skin::physicsConstraints};
    for (int kind = 0; kind < 4; ++kind) {
        const Value* list = member(v, kConstraintSections[kind]);
        if (!list || !list->IsArray()) continue;
        for (const Value& c : list->GetArray()) {
            const std::string cname = c.IsString() ? c.GetString() : "";
            const int i = constraintIndex(ConstraintKind(kind), cname);
            if (i >= 0) {
                ((*skin).*lists[kind]).push_back(i);
                continue;
            }
            // Neither a left-out nor an unknown constraint ends the load here, whereas an unknown
            // bone or slot does.
            const auto& dropped = m_dropped[kind];
            if (std::find(dropped.begin(), dropped.end(), cname) == dropped.end())
                warn("skin \"" + name + "\" lists a " + kConstraintSections[kind] + " constraint that does not exist: " + cname);
        }
    }
    if (const Value* slots = member(v, "attachments"); slots && slots->IsObject()) {
        for (auto& s : slots->GetObject()) {
            const int slot = m_data->findSlot(s.name.GetString());
            if (slot < 0) return fail("skin \"" + name + "\": slot not found: " + s.name.GetString());
            if (!s.value.IsObject()) continue;
            for (auto& a : s.value.GetObject()) {
                const std::string key = a.name.GetString();
                auto attachment = readAttachment(a.value, slot, key);
                // A null attachment has two meanings. With error set the load must stop; otherwise
                // the attachment was of an unknown kind, not an object, or damaged and already
                // reported, and it is passed over.
                if (!error.empty()) return false;
                if (!attachment) continue;
                // Numbered across all skins from 1 upwards, so attachments that share a name in
                // different skins still have different ids.
                attachment->id = m_nextAttachmentId++;
                skin->setAttachment(slot, key, std::move(attachment));
            }
        }
    }
    m_data->skins.push_back(std::move(skin));
    return true;
}

// Frame regions of a sequence: the base name (path) with the frame number.
bool Reader::readSequence(const Value& v, const std::string& path, const std::string& name,
                          std::unique_ptr<Sequence>& out) {
    const Value* s = member(v, "sequence");
    // An attachment without a sequence is a success with out left null; callers test the pointer
    // to see which case they have.
    if (!s) return true;
    if (!s->IsObject()) return fail("attachment \"" + name + "\": \"sequence\" is not an object");
    auto seq = std::make_unique<Sequence>();
    seq->count = integer(*s, "count", 0);
    seq->start = integer(*s, "start", 1);
    seq->digits = std::clamp(integer(*s, "digits", 0), 0, 16);
    seq->setupIndex = integer(*s, "setup", 0);
    // The upper bound limits how many regions a damaged count can make the loop below store.
    if (seq->count < 1 || seq->count > 100000) return fail("attachment \"" + name + "\": sequence has no frame count");
    for (int i = 0; i < seq->count; ++i) {
        if (!m_atlas) {
            seq->regions.push_back(nullptr); // the whole texture: filled in by the caller
            continue;
        }
        const std::string frame = seq->frameName(path, i);
        const AtlasRegion* r = m_atlas->findRegion(frame);
        if (!r) return fail("region not found in atlas: " + frame + " (frame " + std::to_string(i) + " of " + name + ")");
        seq->regions.push_back(r);
    }
    // Handed over only when every frame has been dealt with, so a failure leaves out as it was.
    out = std::move(seq);
    return true;
}

std::unique_ptr<Attachment> Reader::readAttachment(const Value& v, int slot, const std::string& key) {
    if (!v.IsObject()) return nullptr;
    // The key in the skin is the default for the name, and the name the default for the path. An
    // attachment keyed "head" with neither field looks for the region "head".
    const std::string name = str(v, "name", key);
    const std::string path = str(v, "path", name);
    const std::string type = str(v, "type", "region");
    // Without an atlas the address of m_wholeTexture serves as a marker that callers compare
    // against. A null result means that fail() has been called.
    auto findRegion = [&](const char* kind) -> const AtlasRegion* {
        if (!m_atlas) return &m_wholeTexture;
        const AtlasRegion* r = m_atlas->findRegion(path);
        if (!r) fail("region not found in atlas: " + path + " (" + kind + " attachment: " + name + ")");
        return r;
    };

    if (type == "region") {
        auto r = std::make_unique<RegionAttachment>(name);
        r->path = path;
        r->x = num(v, "x", 0) * m_scale;
        r->y = num(v, "y", 0) * m_scale;
        r->scaleX = num(v, "scaleX", 1);
        r->scaleY = num(v, "scaleY", 1);
        r->rotation = num(v, "rotation", 0);
        r->width = num(v, "width", 32) * m_scale;
        r->height = num(v, "height", 32) * m_scale;
        r->color = color(v, "color", Color{});
        if (!readSequence(v, path, name, r->sequence)) return nullptr;
        // A local copy, because the size differs from one attachment to the next. The attachment
        // and the frames of its sequence borrow it only while their corners and UVs are worked
        // out. No pointer to it may outlive this call, which is why the region and the frames are
        // set back to null below.
        AtlasRegion whole = m_wholeTexture; // without an atlas: the attachment's own size, UVs 0..1
        whole.width = whole.originalWidth = toPixels(r->width);
        whole.height = whole.originalHeight = toPixels(r->height);
        if (r->sequence) {
            // A flip-book is never looked up by its base name.
            for (const AtlasRegion*& frame : r->sequence->regions)
                if (!frame) frame = &whole;
            r->setSequenceRegions();
            if (!m_atlas) {
                r->region = nullptr;
                std::fill(r->sequence->regions.begin(), r->sequence->regions.end(), nullptr);
            }
            return r;
        }
        const AtlasRegion* region = findRegion("region");
        if (!region) return nullptr;
        if (region != &m_wholeTexture) {
            r->setRegion(*region);
            return r;
        }
        r->setRegion(whole);
        r->region = nullptr;
        return r;
    }
    if (type == "mesh" || type == "linkedmesh") {
        auto m = std::make_unique<MeshAttachment>(name);
        m->path = path;
        m->color = color(v, "color", Color{});
        m->width = num(v, "width", 32) * m_scale;
        m->height = num(v, "height", 32) * m_scale;
        if (!readSequence(v, path, name, m->sequence)) return nullptr;
        if (!m->sequence) {
            const AtlasRegion* region = findRegion("mesh");
            if (!region) return nullptr;
            // A null region marks a mesh that uses the whole texture; its UVs are then taken over
            // unchanged, here or in resolveLinkedMeshes.
            m->region = region == &m_wholeTexture ? nullptr : region;
        }
        if (type == "linkedmesh") {
            // 4.1 renamed the flag.
            const bool timelines = boolean(v, "timelines", boolean(v, "deform", true));
            // The parent may not have been read yet, so only its names are kept. Geometry and UVs
            // are filled in by resolveLinkedMeshes; the link has its own region, colour and size
            // already.
            m_linked.push_back({m.get(), str(v, "skin", "default"), str(v, "parent"), slot, timelines});
            return m;
        }
        if (!readMeshGeometry(v, *m)) return nullptr;
        // The geometry has to be read first, because it fills regionUVs, from which the final uvs
        // are made.
        if (m->sequence && m_atlas) m->setSequenceRegions();
        else if (m->region) m->setRegion(*m->region);
        else m->uvs = m->regionUVs;
        return m;
    }
    if (type == "point") {
        auto a = std::make_unique<Attachment>(AttachmentType::Point, name);
        a->path = path;
        return a;
    }
    // Vertex attachments that are not drawn. Damage here leaves the one attachment out.
    std::unique_ptr<VertexAttachment> a;
    if (type == "boundingbox") {
        a = std::make_unique<VertexAttachment>(AttachmentType::BoundingBox, name);
    } else if (type == "clipping") {
        auto clip = std::make_unique<ClippingAttachment>(name);
        const std::string end = str(v, "end");
        // The stored -1 covers both a clip that names no end slot and one that names an unknown
        // slot; only the second is worth a warning.
        clip->endSlot = end.empty() ? -1 : m_data->findSlot(end);
        if (!end.empty() && clip->endSlot < 0) warn("clipping \"" + name + "\" ends at a slot that does not exist: " + end);
        a = std::move(clip);
    } else if (type == "path") {
        auto p = std::make_unique<PathAttachment>(name);
        p->closed = boolean(v, "closed", false);
        p->constantSpeed = boolean(v, "constantSpeed", true);
        // The result is not tested: a path without a "lengths" array is accepted and its list is
        // left empty.
        readFloats(member(v, "lengths"), p->lengths, m_scale);
        a = std::move(p);
    } else {
        return nullptr; // unknown kinds of newer editors are skipped
    }
    a->path = path;
    const int vertexCount = integer(v, "vertexCount", 0);
    std::string why;
    if (vertexCount <= 0 || vertexCount > int(kMaxMeshVertices)) why = "has no vertices";
    else if (a->type == AttachmentType::Path && vertexCount % 3 != 0) why = "has a vertex count that is not three per knot";
    // readVertices sets why whenever it fails, so the one test below catches a bad count and bad
    // data alike.
    if (why.empty()) readVertices(v, *a, size_t(vertexCount), why);
    if (!why.empty()) {
        warn(type + " \"" + name + "\" " + why + "; left out");
        return nullptr;
    }
    // An unweighted polygon is plain x, y pairs and can be cut into convex pieces once, at load. A
    // weighted one stores x, y and a weight for each bone influence, which is not a polygon that
    // convexPieces could take.
    if (a->type == AttachmentType::Clipping && !a->isWeighted())
        static_cast<ClippingAttachment&>(*a).convexPieces = SkeletonClipping::convexPieces(a->vertices);
    return a;
}

// Unweighted (x, y per vertex) or weighted (per vertex a bone count, then
// bone, bindX, bindY, weight per bone); false with the reason.
bool Reader::readVertices(const Value& v, VertexAttachment& a, size_t vertexCount, std::string& why) {
    std::vector<float> raw;
    if (!readFloats(member(v, "vertices"), raw) || raw.empty()) {
        why = "has no vertices";
        return false;
    }
    a.worldVerticesLength = int(vertexCount * 2);
    // Exactly two floats per vertex is taken as the unweighted layout. Any other size is read as
    // weighted, and the checks below find out whether it really is.
    if (raw.size() == vertexCount * 2) {
        a.vertices = std::move(raw);
        for (float& f : a.vertices) f *= m_scale;
        return true;
    }
    const float boneCount = float(m_data->bones.size());
    // i walks through raw while the data is split in two. At scale 1 the vertex "1, 3, 5, 0, 1"
    // has one bone, number 3, at (5, 0) with weight 1: bones receives 1 and 3, vertices receives
    // 5, 0 and 1.
    size_t i = 0;
    for (size_t vert = 0; vert < vertexCount; ++vert) {
        if (i >= raw.size()) {
            why = "weighted vertices end early";
            return false;
        }
        const float countF = raw[i++];
        // The value is still a float here; testing its range first keeps the conversion to int
        // defined. Written as a negated test, it would turn away a NaN too.
        if (!(countF >= 0 && countF <= boneCount)) {
            why = "bad bone count";
            return false;
        }
        const int count = int(countF);
        // Each influence takes four floats, so a count of 2 needs eight more. Testing this once
        // lets the loop below read without further checks.
        if (i + size_t(count) * 4 > raw.size()) {
            why = "weighted vertices end early";
            return false;
        }
        a.bones.push_back(count);
        for (int k = 0; k < count; ++k, i += 4) {
            const float bone = raw[i];
            if (!(bone >= 0 && bone < boneCount)) {
                why = "bone index out of range";
                return false;
            }
            a.bones.push_back(int(bone));
            a.vertices.push_back(raw[i + 1] * m_scale);
            a.vertices.push_back(raw[i + 2] * m_scale);
            // A weight is a share and not a length, so it does not take the loader scale.
            a.vertices.push_back(raw[i + 3]);
        }
    }
    // Floats left over mean that the bone counts and the vertex count disagree, so what was read
    // so far cannot be relied on either.
    if (i != raw.size()) {
        why = "vertices do not match the vertex count";
        return false;
    }
    return true;
}

bool Reader::readMeshGeometry(const Value& v, MeshAttachment& mesh) {
    const std::string& name = mesh.name;
    if (!readFloats(member(v, "uvs"), mesh.regionUVs) || mesh.regionUVs.size() % 2 != 0)
        return fail("mesh \"" + name + "\": \"uvs\" missing or odd");
    // The number of UV pairs fixes the vertex count, which the vertices and the triangle indices
    // are then checked against.
    const size_t vertexCount = mesh.regionUVs.size() / 2;
    if (vertexCount > kMaxMeshVertices) return fail("mesh \"" + name + "\": too many vertices");
    if (!member(v, "vertices")) return fail("mesh \"" + name + "\": no \"vertices\"");
    std::string why;
    if (!readVertices(v, mesh, vertexCount, why)) return fail("mesh \"" + name + "\": " + why);
    std::vector<float> tris;
    if (!readFloats(member(v, "triangles"), tris)) return fail("mesh \"" + name + "\": no \"triangles\"");
    // Drops an incomplete last triangle: seven indices leave six.
    tris.resize(tris.size() - tris.size() % 3);
    // At most 65535 vertices have passed the test above, so the largest index is 65534 and fits
    // the 16-bit cast.
    for (float t : tris) {
        if (!(t >= 0 && t < float(vertexCount))) return fail("mesh \"" + name + "\": triangle index out of range");
        mesh.triangles.push_back(uint16_t(t));
    }
    // Informational only; a damaged count must not overflow when doubled.
    mesh.hullLength = std::clamp(integer(v, "hull", 0), 0, 1 << 24) * 2;
    return true;
}

bool Reader::resolveLinkedMeshes() {
    // Links are resolved in the order they were read. A parent that is itself a linked mesh must
    // therefore have been filled in by an earlier turn; one that has no geometry yet is refused
    // below.
    for (const LinkedMesh& l : m_linked) {
        const Skin* skin = m_data->findSkin(l.skin.empty() ? "default" : l.skin);
        if (!skin) return fail("linked mesh \"" + l.mesh->name + "\": skin not found: " + l.skin);
        const Attachment* found = skin->getAttachment(l.slot, l.parent);
        const auto* parent = found && found->type == AttachmentType::Mesh ? static_cast<const MeshAttachment*>(found) : nullptr;
        if (!parent || parent->worldVerticesLength == 0)
            return fail("linked mesh \"" + l.mesh->name + "\": parent mesh not found: " + l.parent);
        MeshAttachment& m = *l.mesh;
        m.bones = parent->bones;
        m.vertices = parent->vertices;
        m.worldVerticesLength = parent->worldVerticesLength;
        // The link has a region of its own, so it takes the parent's region-relative UVs and works
        // out its final uvs from them below.
        m.regionUVs = parent->regionUVs;
        m.triangles = parent->triangles;
        m.hullLength = parent->hullLength;
        // Copies the parent's timelineAttachment instead of pointing at the parent, so a link to a
        // link follows the same attachment as the link it hangs on.
        if (l.timelines) m.timelineAttachment = parent->timelineAttachment;
        if (m.sequence && m_atlas) m.setSequenceRegions();
        else if (m.region) m.setRegion(*m.region);
        else m.uvs = m.regionUVs;
    }
    m_linked.clear();
    return true;
}

void Reader::readEvents(const Value& root) {
    const Value* events = member(root, "events");
    // Events are optional, and a section of the wrong type is treated as absent. An animation that
    // names a missing event fails later, in readAnimation.
    if (!events || !events->IsObject()) return;
    for (auto& m : events->GetObject()) {
        EventData e;
        e.name = m.name.GetString();
        // These are the defaults of the event; each key of an animation can replace them.
        e.intValue = integer(m.value, "int", 0);
        e.floatValue = num(m.value, "float", 0);
        e.stringValue = str(m.value, "string");
        e.audioPath = str(m.value, "audio");
        e.volume = num(m.value, "volume", 1);
        e.balance = num(m.value, "balance", 0);
        m_data->events.push_back(std::move(e));
    }
}

// ---- animations -------------------------------------------------------------

bool Reader::readKeyTimes(const Value& keys, Timeline& t, const std::string& where) {
    // Success also tells the caller that keys is an array, so it may loop over GetArray without
    // testing again. The list may still be empty.
    if (!keys.IsArray()) return fail(where + ": keys are not an array");
    t.times.reserve(keys.Size());
    for (const Value& k : keys.GetArray()) {
        const float time = num(k, "time", 0);
        // Equal times are allowed; only a step backwards is an error. A missing time counts as 0,
        // so it fails once a later time has been seen.
        if (!t.times.empty() && time < t.times.back()) return fail(where + ": keys out of time order");
        t.times.push_back(time);
    }
    // One entry for each key, in step with times. readCurve changes those that are stepped or
    // curved.
    t.curves.assign(t.times.size(), CurveType::Linear);
    return true;
}

// cyScale: per channel, 4.x control values are in the channel's own units, so
// scaled channels take the loader scale; cyOffset shifts them (deform keys).
void Reader::readCurve(const Value& key, Timeline& t, int k, const float* cyScale, float cyOffset) {
    const Value* c = member(key, "curve");
    // A curve describes the span from key k to key k + 1, so one on the last key is ignored.
    // Without a curve the span stays linear.
    if (!c || k + 1 >= t.keyCount()) return;
    if (c->IsString()) {
        if (std::string_view(c->GetString()) == "stepped") t.curves[size_t(k)] = CurveType::Stepped;
        return;
    }
    const float t0 = t.times[size_t(k)], t1 = t.times[size_t(k) + 1];
    auto value = [&](int ch, int key) { return t.values[size_t(key * t.channels + ch)]; };
    // Control points are fractions of the span. Between times 1 and 3 and values 10 and 30, the
    // point (0.25, 0.5) becomes time 1.5 and value 20. Where a channel does not change, dv is 0
    // and the curve is flat.
    auto normalised = [&](float cx1, float cy1, float cx2, float cy2) {
        // One curve for every channel, scaled onto each channel's span.
        for (int ch = 0; ch < t.channels; ++ch) {
            const float v0 = value(ch, k), dv = value(ch, k + 1) - v0;
            t.setBezier(k, ch, t0 + cx1 * (t1 - t0), v0 + cy1 * dv, t0 + cx2 * (t1 - t0), v0 + cy2 * dv);
        }
    };
    if (c->IsNumber()) { // 3.8: curve, c2, c3, c4
        // The number itself is the first coordinate and the others have defaults: a key with curve
        // 0.25 alone has the control points (0.25, 0) and (1, 1).
        normalised(float(c->GetDouble()), num(key, "c2", 0), num(key, "c3", 1), num(key, "c4", 1));
        return;
    }
    if (!c->IsArray()) return;
    std::vector<float> f;
    readFloats(c, f);
    if (!m_v4) { // 3.7 and earlier: [cx1, cy1, cx2, cy2], normalised
        // A shorter array is passed over and the span stays linear.
        if (f.size() >= 4) normalised(f[0], f[1], f[2], f[3]);
        return;
    }
    for (int ch = 0; ch < t.channels; ++ch) { // 4.x: absolute, four numbers per channel
        // The numbers of all channels stand in one row: for a translation x uses 0 to 3 and y uses
        // 4 to 7. Times are taken as they are, values are scaled and shifted.
        const size_t i = size_t(ch) * 4;
        const float v0 = value(ch, k), v1 = value(ch, k + 1);
        // A channel the array does not reach gets control points at the thirds of the straight
        // line between its keys, which comes out as linear interpolation. For a span from 0 to 3
        // they sit at 1 and 2.
        if (i + 4 <= f.size())
            t.setBezier(k, ch, f[i], f[i + 1] * cyScale[ch] + cyOffset, f[i + 2], f[i + 3] * cyScale[ch] + cyOffset);
        else
            t.setBezier(k, ch, t0 + (t1 - t0) / 3, v0 + (v1 - v0) / 3, t1 - (t1 - t0) / 3, v1 - (v1 - v0) / 3);
    }
}

bool Reader::readCurveTimeline(const Value& keys, const TimelineSpec& spec, int target, const std::string& where,
                               std::vector<Timeline>& out, float scale) {
    Timeline t;
    t.kind = spec.kind;
    t.target = target;
    t.channels = spec.channels;
    if (!readKeyTimes(keys, t, where)) return false;
    // A timeline without keys is left out and is not an error.
    if (t.times.empty()) return true;
    t.values.reserve(t.times.size() * size_t(t.channels));
    float cyScale[7];
    // The same factor serves the key values and the control values of their curves, so that both
    // stay in the same units.
    for (int ch = 0; ch < spec.channels; ++ch) cyScale[ch] = spec.ch[ch].scaled ? scale : 1;
    for (const Value& k : keys.GetArray()) {
        for (int ch = 0; ch < spec.channels; ++ch) {
            const Channel& c = spec.ch[ch];
            const bool hasKey = member(k, c.key) != nullptr;
            const char* key = c.altKey && !hasKey ? c.altKey : c.key;
            float v = c.def;
            if (c.colorComponent >= 0) {
                Color col;
                // A missing or malformed colour leaves v at the channel's default. Indexing from
                // col.r relies on Color holding r, g, b and a as consecutive floats in that order.
                if (parseColor(str(k, key), col)) v = (&col.r)[c.colorComponent];
            } else if (c.sameAs >= 0 && !hasKey && !(c.altKey && member(k, c.altKey))) {
                // Counts back from the end of the values read so far: for channel 2 with sameAs 1
                // that is the last one pushed, the value of channel 1 for this same key. It has
                // been scaled already and must not be scaled again.
                v = t.values[t.values.size() - size_t(ch - c.sameAs)];
            } else {
                // def is multiplied too, which changes nothing because each scaled channel in the
                // tables defaults to 0.
                v = num(k, key, c.def) * cyScale[ch];
            }
            t.values.push_back(v);
        }
        // These switches cannot be interpolated, so they go into one byte for each key beside the
        // two curve channels.
        if (spec.kind == TimelineKind::IkConstraint)
            t.flags.push_back(uint8_t((boolean(k, "bendPositive", true) ? kIkBendPositive : 0) |
                                      (boolean(k, "compress", false) ? kIkCompress : 0) |
                                      (boolean(k, "stretch", false) ? kIkStretch : 0)));
    }
    if (spec.kind == TimelineKind::Rotate && m_shortTurns) {
        // 3.8 turns the short way between keys: unwrapped keys make the 4.x evaluator do the same.
        float previous = t.values[0];
        for (size_t i = 1; i < t.values.size(); ++i) {
            const float raw = t.values[i];
            t.values[i] = t.values[i - 1] + wrap180(raw - previous);
            previous = raw;
        }
    }
    int index = 0;
    // Curves come last, because their control points are worked out from the stored values of both
    // neighbouring keys, and for rotations those must be unwrapped already.
    for (const Value& k : keys.GetArray()) readCurve(k, t, index++, cyScale, 0);
    out.push_back(std::move(t));
    return true;
}

// Timelines of the four constraint kinds; a constraint left out as damaged has its timelines skipped.
bool Reader::readConstraintTimelines(const Value& v, const std::string& where, std::vector<Timeline>& out) {
    for (int kind = 0; kind < 4; ++kind) {
        const Value* section = member(v, kConstraintSections[kind]);
        if (!section || !section->IsObject()) continue;
        for (auto& c : section->GetObject()) {
            const std::string cname = c.name.GetString();
            const std::string at = where + " " + kConstraintSections[kind] + " \"" + cname + "\"";
            // readConstraints refuses nameless constraints, so an empty name gives -1. For physics
            // that -1 is kept as the target and stands for all of them.
            int index = constraintIndex(ConstraintKind(kind), cname);
            const auto& dropped = m_dropped[kind];
            if (index < 0 && std::find(dropped.begin(), dropped.end(), cname) != dropped.end()) continue;
            // Physics keys on "" drive every constraint.
            if (index < 0 && !(ConstraintKind(kind) == ConstraintKind::Physics && cname.empty()))
                return fail(where + ": " + kConstraintSections[kind] + " constraint not found: " + cname);
            switch (ConstraintKind(kind)) {
            case ConstraintKind::Ik:
                if (!readCurveTimeline(c.value, kIkTimeline, index, at, out, m_scale)) return false;
                break;
            case ConstraintKind::Transform:
                if (!readCurveTimeline(c.value, kTransformTimeline, index, at, out, m_scale)) return false;
                break;
            case ConstraintKind::Path: {
                if (!c.value.IsObject()) continue;
                const PathConstraintData& d = m_data->pathConstraints[size_t(index)];
                for (auto& tl : c.value.GetObject()) {
                    const TimelineSpec* spec = findSpec(std::begin(kPathTimelines), std::end(kPathTimelines), tl.name.GetString());
                    if (!spec) continue;
                    // Positions and spacings in units take the loader scale; percentages do not.
                    float scale = 1;
                    if (spec->kind == TimelineKind::PathPosition && d.positionMode == PositionMode::Fixed) scale = m_scale;
                    if (spec->kind == TimelineKind::PathSpacing &&
                        (d.spacingMode == SpacingMode::Length || d.spacingMode == SpacingMode::Fixed))
                        scale = m_scale;
                    if (!readCurveTimeline(tl.value, *spec, index, at + " " + spec->name, out, scale)) return false;
                }
                break;
            }
            case ConstraintKind::Physics: {
                if (!c.value.IsObject()) continue;
                for (auto& tl : c.value.GetObject()) {
                    if (tl.name == "reset") {
                        Timeline t;
                        t.kind = TimelineKind::PhysicsReset;
                        t.target = index;
                        // Reset keys carry times only; there are no values or curves to read.
                        if (!readKeyTimes(tl.value, t, at + " reset")) return false;
                        if (!t.times.empty()) out.push_back(std::move(t));
                        continue;
                    }
                    const TimelineSpec* spec =
                        findSpec(std::begin(kPhysicsTimelines), std::end(kPhysicsTimelines), tl.name.GetString());
                    // A name without a spec is passed over. The scale of 1 has no effect, as no
                    // physics channel is marked as scaled.
                    if (spec && !readCurveTimeline(tl.value, *spec, index, at + " " + spec->name, out, 1)) return false;
                }
                break;
            }
            }
        }
    }
    return true;
}

// Deform keys become whole arrays: unweighted they hold positions (setup plus
// the keyed offsets), weighted the offsets of every bone influence.
bool Reader::readDeform(const Value& keys, int slot, const VertexAttachment& attachment, const std::string& where,
                        std::vector<Timeline>& out) {
    Timeline t;
    t.kind = TimelineKind::Deform;
    t.target = slot;
    t.channels = 1;
    // Borrowed: the attachment belongs to a skin of the same SkeletonData that will own the
    // animation.
    t.attachment = &attachment;
    if (!readKeyTimes(keys, t, where)) return false;
    if (t.times.empty()) return true;
    // The number of floats in one row. Rows follow each other without gaps, so key i starts at i *
    // n.
    const size_t n = size_t(attachment.deformLength());
    t.deformVertices.reserve(t.times.size() * n);
    std::vector<float> keyed;
    int index = 0;
    for (const Value& k : keys.GetArray()) {
        t.values.push_back(float(index++)); // the curve runs from this key's index to the next's
        const size_t row = t.deformVertices.size();
        if (attachment.isWeighted()) t.deformVertices.resize(row + n, 0.0f);
        else t.deformVertices.insert(t.deformVertices.end(), attachment.vertices.begin(), attachment.vertices.end());
        // A key without vertices keeps the row as it was just filled, which is the undeformed
        // shape.
        if (!readFloats(member(k, "vertices"), keyed, m_scale)) continue;
        const int offset = integer(k, "offset", 0);
        // The row is exactly n floats long and is the last one so far, so a key that reaches
        // beyond it would be written past the end of the array.
        if (offset < 0 || size_t(offset) + keyed.size() > n) return fail(where + ": deform key does not fit the attachment");
        // offset counts floats, not vertices: on an unweighted attachment, offset 4 with two
        // values moves the x and y of the third vertex.
        for (size_t i = 0; i < keyed.size(); ++i) t.deformVertices[row + size_t(offset) + i] += keyed[i];
    }
    const float one = 1;
    // A second loop is needed because readCurve also looks at the value of the next key. Control
    // values in 4.x data are fractions from one key to the next, so they are shifted by the key's
    // index: 0.25 on key 3 becomes 3.25, between the values 3 and 4.
    index = 0;
    for (const Value& k : keys.GetArray()) {
        readCurve(k, t, index, &one, float(index));
        ++index;
    }
    out.push_back(std::move(t));
    return true;
}

bool Reader::readSequenceKeys(const Value& keys, int slot, const Attachment& attachment, const std::string& where,
                              std::vector<Timeline>& out) {
    Timeline t;
    t.kind = TimelineKind::Sequence;
    t.target = slot;
    t.channels = 2; // frame index, seconds per frame
    t.attachment = &attachment;
    t.sequenceEpsilon = m_data->generation >= 42 ? 0.0001f : 0.00001f;
    if (!readKeyTimes(keys, t, where)) return false;
    if (t.times.empty()) return true;
    float delay = 0;
    for (const Value& k : keys.GetArray()) {
        // A key without a delay repeats the one before it, starting from 0: keys with 0.1, none
        // and 0.2 give 0.1, 0.1 and 0.2.
        delay = num(k, "delay", delay);
        t.values.push_back(float(integer(k, "index", 0)));
        t.values.push_back(delay);
        t.flags.push_back(uint8_t(fromNames(str(k, "mode", "hold"), kSequenceModes, 0)));
        // flags has just grown, so its size less one is the index of this key. Stepped, because a
        // frame number halfway between two keys would have no meaning.
        t.curves[t.flags.size() - 1] = CurveType::Stepped;
    }
    out.push_back(std::move(t));
    return true;
}

// ≤4.0: "deform": skin -> slot -> attachment -> keys. 4.1+: "attachments":
// skin -> slot -> attachment -> {"deform": keys, "sequence": keys}.
bool Reader::readAttachmentTimelines(const Value& v, bool deformSection, const std::string& where,
                                     std::vector<Timeline>& out) {
    if (!v.IsObject()) return true;
    for (auto& s : v.GetObject()) {
        // A name that cannot be resolved ends the load here and below, while a value of the wrong
        // type is passed over.
        const Skin* skin = m_data->findSkin(s.name.GetString());
        if (!skin) return fail(where + ": skin not found: " + s.name.GetString());
        if (!s.value.IsObject()) continue;
        for (auto& sl : s.value.GetObject()) {
            const int slot = m_data->findSlot(sl.name.GetString());
            if (slot < 0) return fail(where + ": slot not found: " + sl.name.GetString());
            if (!sl.value.IsObject()) continue;
            for (auto& a : sl.value.GetObject()) {
                const std::string at = where + " slot " + sl.name.GetString() + " attachment " + a.name.GetString();
                const Attachment* attachment = skin->getAttachment(slot, a.name.GetString());
                if (!attachment) return fail(where + ": attachment not found: " + a.name.GetString());
                const Value* deform = deformSection ? &a.value : member(a.value, "deform");
                if (deform) {
                    // This test is what allows the cast to VertexAttachment below.
                    if (!attachment->isVertex()) return fail(at + ": deform keys on an attachment without vertices");
                    if (!readDeform(*deform, slot, static_cast<const VertexAttachment&>(*attachment), at, out)) return false;
                }
                if (const Value* seq = deformSection ? nullptr : member(a.value, "sequence"))
                    if (!readSequenceKeys(*seq, slot, *attachment, at, out)) return false;
            }
        }
    }
    return true;
}

bool Reader::readAnimation(const std::string& name, const Value& v) {
    if (!v.IsObject()) return fail("animation \"" + name + "\" is not an object");
    // Gathered here and stored at the very end, so a failure on the way leaves no half-read
    // animation in m_data.
    std::vector<Timeline> timelines;
    const std::string where = "animation \"" + name + "\"";
    float skippedDuration = 0; // keys of timelines we do not play still count

    if (const Value* bones = member(v, "bones"); bones && bones->IsObject()) {
        for (auto& b : bones->GetObject()) {
            const int bone = m_data->findBone(b.name.GetString());
            if (bone < 0) return fail(where + ": bone not found: " + b.name.GetString());
            if (!b.value.IsObject()) continue;
            for (auto& tl : b.value.GetObject()) {
                const TimelineSpec* spec = findSpec(std::begin(kBoneTimelines), std::end(kBoneTimelines), tl.name.GetString());
                if (!spec) { // "inherit" and anything newer
                    skippedDuration = std::max(skippedDuration, maxKeyTime(tl.value));
                    continue;
                }
                if (!readCurveTimeline(tl.value, *spec, bone, where + " bone " + b.name.GetString(), timelines, m_scale))
                    return false;
            }
        }
    }
    if (const Value* slots = member(v, "slots"); slots && slots->IsObject()) {
        for (auto& s : slots->GetObject()) {
            const int slot = m_data->findSlot(s.name.GetString());
            const std::string at = where + " slot " + s.name.GetString();
            if (slot < 0) return fail(where + ": slot not found: " + s.name.GetString());
            if (!s.value.IsObject()) continue;
            for (auto& tl : s.value.GetObject()) {
                if (tl.name == "attachment") {
                    Timeline t;
                    t.kind = TimelineKind::Attachment;
                    t.target = slot;
                    if (!readKeyTimes(tl.value, t, at)) return false;
                    // A key without a name stores an empty string, which is also how SlotData
                    // marks a slot without an attachment. There is one entry for each key.
                    for (const Value& k : tl.value.GetArray()) t.attachmentNames.push_back(str(k, "name"));
                    if (!t.times.empty()) timelines.push_back(std::move(t));
                    continue;
                }
                const TimelineSpec* spec = findSpec(std::begin(kSlotTimelines), std::end(kSlotTimelines), tl.name.GetString());
                if (!spec) {
                    skippedDuration = std::max(skippedDuration, maxKeyTime(tl.value));
                    continue;
                }
                if (!readCurveTimeline(tl.value, *spec, slot, at, timelines, m_scale)) return false;
            }
        }
    }
    if (!readConstraintTimelines(v, where, timelines)) return false;
    if (const Value* deform = member(v, "deform"))
        if (!readAttachmentTimelines(*deform, true, where + " deform", timelines)) return false;
    if (const Value* attachments = member(v, "attachments"))
        if (!readAttachmentTimelines(*attachments, false, where + " attachments", timelines)) return false;
    const Value* order = member(v, "drawOrder");
    if (!order) order = member(v, "draworder");
    if (order) {
        Timeline t;
        t.kind = TimelineKind::DrawOrder;
        if (!readKeyTimes(*order, t, where + " drawOrder")) return false;
        const int slotCount = int(m_data->slots.size());
        for (const Value& k : order->GetArray()) {
            std::vector<int> drawOrder;
            const Value* offsets = member(k, "offsets");
            // A key without offsets stores an empty list, so drawOrders still has one entry for
            // each key time.
            if (offsets && offsets->IsArray()) {
                // The offsets name only the slots that move and how far. With four slots and slot
                // 0 moved by 2, position 2 takes slot 0, slots 1, 2 and 3 count as unchanged, and
                // the fill below gives [1, 2, 0, 3]. Until then -1 marks a free position.
                drawOrder.assign(size_t(slotCount), -1);
                std::vector<int> unchanged;
                int original = 0;
                for (const Value& o : offsets->GetArray()) {
                    const int slot = m_data->findSlot(str(o, "slot"));
                    if (slot < 0) return fail(where + ": draw order slot not found: " + str(o, "slot"));
                    // original only moves forward, so the listed slots must come in rising setup
                    // order. A slot listed twice is caught here as well, since original has
                    // already passed it.
                    if (slot < original) return fail(where + ": draw order offsets out of slot order");
                    while (original != slot) unchanged.push_back(original++);
                    // original equals slot at this point, so the offset is counted from the slot's
                    // setup position.
                    const int pos = original + integer(o, "offset", 0);
                    if (pos < 0 || pos >= slotCount || drawOrder[size_t(pos)] != -1)
                        return fail(where + ": draw order offset out of range for slot " + str(o, "slot"));
                    drawOrder[size_t(pos)] = original++;
                }
                while (original < slotCount) unchanged.push_back(original++);
                // Filling from the end while taking from the back of unchanged keeps the slots
                // that did not move in their setup order.
                for (int i = slotCount - 1; i >= 0; --i) {
                    if (drawOrder[size_t(i)] != -1) continue;
                    if (unchanged.empty()) return fail(where + ": draw order offsets do not fit");
                    drawOrder[size_t(i)] = unchanged.back();
                    unchanged.pop_back();
                }
            }
            t.drawOrders.push_back(std::move(drawOrder));
        }
        if (!t.times.empty()) timelines.push_back(std::move(t));
    }
    if (const Value* events = member(v, "events")) {
        Timeline t;
        t.kind = TimelineKind::Event;
        if (!readKeyTimes(*events, t, where + " events")) return false;
        for (const Value& k : events->GetArray()) {
            const int e = m_data->findEvent(str(k, "name"));
            if (e < 0) return fail(where + ": event not found: " + str(k, "name"));
            const EventData& d = m_data->events[size_t(e)];
            Event ev;
            ev.data = &d; // events is complete by now, so the address is stable
            ev.time = num(k, "time", 0);
            // A field missing from the key takes the event's own default. Volume and balance are
            // looked at only when the event has an audio path.
            ev.intValue = integer(k, "int", d.intValue);
            ev.floatValue = num(k, "float", d.floatValue);
            ev.stringValue = str(k, "string", d.stringValue);
            if (!d.audioPath.empty()) {
                ev.volume = num(k, "volume", d.volume);
                ev.balance = num(k, "balance", d.balance);
            }
            t.events.push_back(std::move(ev));
        }
        if (!t.times.empty()) timelines.push_back(std::move(t));
    }
    float duration = skippedDuration;
    // Calling back() is allowed because each timeline is stored only when it has at least one key.
    // Keys are in time order, so the last is the latest.
    for (const Timeline& t : timelines) duration = std::max(duration, t.times.back());
    m_data->animations.push_back(std::make_unique<Animation>(name, std::move(timelines), duration));
    return true;
}

} // namespace

std::unique_ptr<SkeletonData> SkeletonJson::readSkeletonDataFile(const std::string& path) {
    std::string text;
    // This path returns before readSkeletonData, which is what clears the messages of the previous
    // load, so both are set here.
    if (!ReadFileText(path, text)) {
        m_error = "Cannot read skeleton file: " + path;
        m_warnings.clear();
        return nullptr;
    }
    // The path also serves as the name that goes in front of each message.
    return readSkeletonData(text, path);
}

std::unique_ptr<SkeletonData> SkeletonJson::readSkeletonData(std::string_view json, const std::string& name) {
    m_error.clear();
    // Attachments keep pointers to regions of the atlas, so the atlas must outlive the data
    // returned from here.
    Reader reader(m_atlas, scale, name);
    auto data = reader.read(json);
    // A null result without a message gets a general one, so m_error is not left empty after a
    // failure.
    if (!data) m_error = reader.error.empty() ? name + ": cannot read skeleton" : reader.error;
    m_warnings = std::move(reader.warnings);
    return data;
}

} // namespace skel
