#include "platform/spine/SkeletonJson.h"

// Index:
//   value helpers ....... typed reads with defaults (a wrong type is the default)
//   bones, slots ........ setup pose
//   skins, attachments .. both layouts; linked meshes resolved after all skins
//   animations .......... one table of curve timelines, plus attachment,
//                         draw-order and event timelines; constraint and deform
//                         timelines are skipped but count toward the duration

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "platform/spine/Animation.h"
#include "platform/spine/Atlas.h"
#include "platform/spine/MeshAttachment.h"
#include "platform/spine/RegionAttachment.h"
#include "platform/spine/SkeletonData.h"

namespace skel {

namespace {

using Value = rapidjson::Value;

constexpr size_t kMaxMeshVertices = 65535; // triangle indices are 16-bit

const Value* member(const Value& obj, const char* key) {
    if (!obj.IsObject()) return nullptr;
    auto it = obj.FindMember(key);
    return it == obj.MemberEnd() ? nullptr : &it->value;
}

float num(const Value& obj, const char* key, float def) {
    const Value* v = member(obj, key);
    if (!v || !v->IsNumber()) return def;
    const double d = v->GetDouble();
    return std::isfinite(d) ? float(d) : def;
}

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

std::string str(const Value& obj, const char* key, const std::string& def = {}) {
    const Value* v = member(obj, key);
    return v && v->IsString() ? std::string(v->GetString(), v->GetStringLength()) : def;
}

// "RRGGBBAA" or "RRGGBB" (alpha 1); false for anything else.
bool parseColor(const std::string& hex, Color& c) {
    if (hex.size() != 6 && hex.size() != 8) return false;
    float out[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < hex.size(); i += 2) {
        char buf[3] = {hex[i], hex[i + 1], 0};
        char* end = nullptr;
        const long v = std::strtol(buf, &end, 16);
        if (end != buf + 2) return false;
        out[i / 2] = float(v) / 255.0f;
    }
    c = {out[0], out[1], out[2], out[3]};
    return true;
}

Color color(const Value& obj, const char* key, Color def) {
    Color c = def;
    if (!parseColor(str(obj, key), c)) return def;
    return c;
}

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
};

struct TimelineSpec {
    const char* name;
    TimelineKind kind;
    int channels;
    Channel ch[7];
};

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

#define RGBA(k) {k, nullptr, 0, 1, false}, {k, nullptr, 1, 1, false}, {k, nullptr, 2, 1, false}, {k, nullptr, 3, 1, false}
#define RGB(k) {k, nullptr, 0, 1, false}, {k, nullptr, 1, 1, false}, {k, nullptr, 2, 1, false}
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

const TimelineSpec* findSpec(const TimelineSpec* begin, const TimelineSpec* end, const char* name) {
    for (const TimelineSpec* s = begin; s != end; ++s)
        if (std::string_view(s->name) == name) return s;
    return nullptr;
}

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

struct LinkedMesh {
    MeshAttachment* mesh;
    std::string skin, parent;
    int slot;
};

class Reader {
public:
    Reader(const Atlas* atlas, float scale, const std::string& name) : m_atlas(atlas), m_scale(scale), m_name(name) {}

    std::unique_ptr<SkeletonData> read(std::string_view json);
    std::string error;

private:
    bool fail(const std::string& what) {
        if (error.empty()) error = m_name + ": " + what;
        return false;
    }
    bool readBones(const Value& root);
    bool readSlots(const Value& root);
    bool readSkins(const Value& root);
    bool readSkin(const std::string& name, const Value& skin);
    std::unique_ptr<Attachment> readAttachment(const Value& v, int slot, const std::string& key);
    bool readMeshGeometry(const Value& v, MeshAttachment& mesh);
    bool resolveLinkedMeshes();
    void readEvents(const Value& root);
    bool readAnimation(const std::string& name, const Value& v);
    bool readKeyTimes(const Value& keys, Timeline& t, const std::string& where);
    bool readCurveTimeline(const Value& keys, const TimelineSpec& spec, int target, const std::string& where,
                           std::vector<Timeline>& out);
    void readCurve(const Value& key, Timeline& t, int k, float cyScale);

    const Atlas* m_atlas;
    float m_scale;
    std::string m_name;
    bool m_v4 = false; // 4.x data: absolute curve arrays
    std::unique_ptr<SkeletonData> m_data;
    std::vector<LinkedMesh> m_linked;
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
    }
    m_v4 = !m_data->version.empty() && std::atoi(m_data->version.c_str()) >= 4;

    if (!readBones(doc) || !readSlots(doc) || !readSkins(doc) || !resolveLinkedMeshes()) return nullptr;
    readEvents(doc);
    // ik, transform, path and physics constraints are not evaluated: skipped.
    if (const Value* anims = member(doc, "animations")) {
        if (!anims->IsObject()) {
            fail("\"animations\" is not an object");
            return nullptr;
        }
        for (auto& m : anims->GetObject())
            if (!readAnimation(m.name.GetString(), m.value)) return nullptr;
    }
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
            d.parent = m_data->findBone(parent);
            if (d.parent < 0) return fail("bone \"" + d.name + "\": parent bone not found: " + parent);
        } else if (d.index > 0) {
            return fail("bone \"" + d.name + "\" has no parent; only the first bone may be the root");
        }
        d.length = num(b, "length", 0) * m_scale;
        d.x = num(b, "x", 0) * m_scale;
        d.y = num(b, "y", 0) * m_scale;
        d.rotation = num(b, "rotation", 0);
        d.scaleX = num(b, "scaleX", 1);
        d.scaleY = num(b, "scaleY", 1);
        d.shearX = num(b, "shearX", 0);
        d.shearY = num(b, "shearY", 0);
        std::string inherit = str(b, "inherit", str(b, "transform"));
        if (inherit.empty() && (member(b, "inheritRotation") || member(b, "inheritScale"))) {
            // Early 3.x booleans.
            const bool rot = boolean(b, "inheritRotation", true), sc = boolean(b, "inheritScale", true);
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
        d.hasDarkColor = parseColor(str(s, "dark"), d.darkColor);
        d.darkColor.a = 1;
        d.attachmentName = str(s, "attachment");
        d.blend = blendFromName(str(s, "blend"));
        m_data->slots.push_back(std::move(d));
    }
    return true;
}

// ---- skins ------------------------------------------------------------------

bool Reader::readSkins(const Value& root) {
    const Value* skins = member(root, "skins");
    if (skins && skins->IsArray()) { // 3.8 and later
        for (const Value& s : skins->GetArray())
            if (!readSkin(str(s, "name"), s)) return false;
    } else if (skins && skins->IsObject()) { // 3.7 and earlier: skin name -> slots
        for (auto& m : skins->GetObject()) {
            rapidjson::Document::AllocatorType alloc;
            Value wrapper(rapidjson::kObjectType);
            wrapper.AddMember("attachments", Value(m.value, alloc), alloc);
            if (!readSkin(m.name.GetString(), wrapper)) return false;
        }
    } else if (skins) {
        return fail("\"skins\" is neither an array nor an object");
    }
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
    // ik, transform, path and physics lists of a skin belong to constraints: skipped.
    if (const Value* slots = member(v, "attachments"); slots && slots->IsObject()) {
        for (auto& s : slots->GetObject()) {
            const int slot = m_data->findSlot(s.name.GetString());
            if (slot < 0) return fail("skin \"" + name + "\": slot not found: " + s.name.GetString());
            if (!s.value.IsObject()) continue;
            for (auto& a : s.value.GetObject()) {
                const std::string key = a.name.GetString();
                auto attachment = readAttachment(a.value, slot, key);
                if (!error.empty()) return false;
                if (attachment) skin->setAttachment(slot, key, std::move(attachment));
            }
        }
    }
    m_data->skins.push_back(std::move(skin));
    return true;
}

std::unique_ptr<Attachment> Reader::readAttachment(const Value& v, int slot, const std::string& key) {
    if (!v.IsObject()) return nullptr;
    const std::string name = str(v, "name", key);
    const std::string path = str(v, "path", name);
    const std::string type = str(v, "type", "region");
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
        const AtlasRegion* region = findRegion("region");
        if (!region) return nullptr;
        if (region != &m_wholeTexture) {
            r->setRegion(*region);
            return r;
        }
        AtlasRegion whole = m_wholeTexture; // the attachment's own size, UVs 0..1
        whole.width = whole.originalWidth = int(r->width);
        whole.height = whole.originalHeight = int(r->height);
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
        const AtlasRegion* region = findRegion("mesh");
        if (!region) return nullptr;
        m->region = region == &m_wholeTexture ? nullptr : region;
        if (type == "linkedmesh") {
            m_linked.push_back({m.get(), str(v, "skin", "default"), str(v, "parent"), slot});
            return m;
        }
        if (!readMeshGeometry(v, *m)) return nullptr;
        if (m->region) m->setRegion(*m->region);
        else m->uvs = m->regionUVs;
        return m;
    }
    // Kinds we do not draw: kept by type so a slot can show "nothing drawable".
    AttachmentType kind;
    if (type == "boundingbox") kind = AttachmentType::BoundingBox;
    else if (type == "clipping") kind = AttachmentType::Clipping;
    else if (type == "path") kind = AttachmentType::Path;
    else if (type == "point") kind = AttachmentType::Point;
    else return nullptr; // unknown kinds of newer editors are skipped
    auto a = std::make_unique<Attachment>(kind, name);
    a->path = path;
    return a;
}

bool Reader::readMeshGeometry(const Value& v, MeshAttachment& mesh) {
    const std::string& name = mesh.name;
    if (!readFloats(member(v, "uvs"), mesh.regionUVs) || mesh.regionUVs.size() % 2 != 0)
        return fail("mesh \"" + name + "\": \"uvs\" missing or odd");
    const size_t vertexCount = mesh.regionUVs.size() / 2;
    if (vertexCount > kMaxMeshVertices) return fail("mesh \"" + name + "\": too many vertices");
    std::vector<float> raw;
    if (!readFloats(member(v, "vertices"), raw)) return fail("mesh \"" + name + "\": no \"vertices\"");
    mesh.worldVerticesLength = int(vertexCount * 2);
    if (raw.size() == mesh.regionUVs.size()) {
        mesh.vertices = raw;
        for (float& f : mesh.vertices) f *= m_scale;
    } else {
        // Weighted: per vertex a bone count, then (bone, bindX, bindY, weight) per bone.
        size_t i = 0;
        for (size_t vert = 0; vert < vertexCount; ++vert) {
            if (i >= raw.size()) return fail("mesh \"" + name + "\": weighted vertices end early");
            const float countF = raw[i++];
            if (!(countF >= 0 && countF <= float(m_data->bones.size()))) return fail("mesh \"" + name + "\": bad bone count");
            const int count = int(countF);
            if (i + size_t(count) * 4 > raw.size()) return fail("mesh \"" + name + "\": weighted vertices end early");
            mesh.bones.push_back(count);
            for (int k = 0; k < count; ++k, i += 4) {
                const float bone = raw[i];
                if (!(bone >= 0 && bone < float(m_data->bones.size()))) return fail("mesh \"" + name + "\": bone index out of range");
                mesh.bones.push_back(int(bone));
                mesh.vertices.push_back(raw[i + 1] * m_scale);
                mesh.vertices.push_back(raw[i + 2] * m_scale);
                mesh.vertices.push_back(raw[i + 3]);
            }
        }
        if (i != raw.size()) return fail("mesh \"" + name + "\": vertices do not match uvs");
    }
    std::vector<float> tris;
    if (!readFloats(member(v, "triangles"), tris)) return fail("mesh \"" + name + "\": no \"triangles\"");
    tris.resize(tris.size() - tris.size() % 3);
    for (float t : tris) {
        if (!(t >= 0 && t < float(vertexCount))) return fail("mesh \"" + name + "\": triangle index out of range");
        mesh.triangles.push_back(uint16_t(t));
    }
    mesh.hullLength = integer(v, "hull", 0) * 2;
    return true;
}

bool Reader::resolveLinkedMeshes() {
    for (const LinkedMesh& l : m_linked) {
        const Skin* skin = m_data->findSkin(l.skin.empty() ? "default" : l.skin);
        if (!skin) return fail("linked mesh \"" + l.mesh->name + "\": skin not found: " + l.skin);
        const auto* parent = dynamic_cast<const MeshAttachment*>(skin->getAttachment(l.slot, l.parent));
        if (!parent || parent->worldVerticesLength == 0)
            return fail("linked mesh \"" + l.mesh->name + "\": parent mesh not found: " + l.parent);
        MeshAttachment& m = *l.mesh;
        m.bones = parent->bones;
        m.vertices = parent->vertices;
        m.worldVerticesLength = parent->worldVerticesLength;
        m.regionUVs = parent->regionUVs;
        m.triangles = parent->triangles;
        m.hullLength = parent->hullLength;
        if (m.region) m.setRegion(*m.region);
        else m.uvs = m.regionUVs;
    }
    m_linked.clear();
    return true;
}

void Reader::readEvents(const Value& root) {
    const Value* events = member(root, "events");
    if (!events || !events->IsObject()) return;
    for (auto& m : events->GetObject()) {
        EventData e;
        e.name = m.name.GetString();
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
    if (!keys.IsArray()) return fail(where + ": keys are not an array");
    t.times.reserve(keys.Size());
    for (const Value& k : keys.GetArray()) {
        const float time = num(k, "time", 0);
        if (!t.times.empty() && time < t.times.back()) return fail(where + ": keys out of time order");
        t.times.push_back(time);
    }
    t.curves.assign(t.times.size(), CurveType::Linear);
    return true;
}

// cyScale: 4.x control values are in the channel's own units, so they take the loader scale.
void Reader::readCurve(const Value& key, Timeline& t, int k, float cyScale) {
    const Value* c = member(key, "curve");
    if (!c || k + 1 >= t.keyCount()) return;
    if (c->IsString()) {
        if (std::string_view(c->GetString()) == "stepped") t.curves[size_t(k)] = CurveType::Stepped;
        return;
    }
    const float t0 = t.times[size_t(k)], t1 = t.times[size_t(k) + 1];
    auto value = [&](int ch, int key) { return t.values[size_t(key * t.channels + ch)]; };
    auto normalised = [&](float cx1, float cy1, float cx2, float cy2) {
        // One curve for every channel, scaled onto each channel's span.
        for (int ch = 0; ch < t.channels; ++ch) {
            const float v0 = value(ch, k), dv = value(ch, k + 1) - v0;
            t.setBezier(k, ch, t0 + cx1 * (t1 - t0), v0 + cy1 * dv, t0 + cx2 * (t1 - t0), v0 + cy2 * dv);
        }
    };
    if (c->IsNumber()) { // 3.8: curve, c2, c3, c4
        normalised(float(c->GetDouble()), num(key, "c2", 0), num(key, "c3", 1), num(key, "c4", 1));
        return;
    }
    if (!c->IsArray()) return;
    std::vector<float> f;
    readFloats(c, f);
    if (!m_v4) { // 3.7 and earlier: [cx1, cy1, cx2, cy2], normalised
        if (f.size() >= 4) normalised(f[0], f[1], f[2], f[3]);
        return;
    }
    for (int ch = 0; ch < t.channels; ++ch) { // 4.x: absolute, four numbers per channel
        const size_t i = size_t(ch) * 4;
        const float v0 = value(ch, k), v1 = value(ch, k + 1);
        if (i + 4 <= f.size()) t.setBezier(k, ch, f[i], f[i + 1] * cyScale, f[i + 2], f[i + 3] * cyScale);
        else t.setBezier(k, ch, t0 + (t1 - t0) / 3, v0 + (v1 - v0) / 3, t1 - (t1 - t0) / 3, v1 - (v1 - v0) / 3);
    }
}

bool Reader::readCurveTimeline(const Value& keys, const TimelineSpec& spec, int target, const std::string& where,
                               std::vector<Timeline>& out) {
    Timeline t;
    t.kind = spec.kind;
    t.target = target;
    t.channels = spec.channels;
    if (!readKeyTimes(keys, t, where)) return false;
    if (t.times.empty()) return true;
    t.values.reserve(t.times.size() * size_t(t.channels));
    const float curveScale = spec.ch[0].scaled ? m_scale : 1;
    for (const Value& k : keys.GetArray()) {
        for (int ch = 0; ch < spec.channels; ++ch) {
            const Channel& c = spec.ch[ch];
            const char* key = c.altKey && !member(k, c.key) ? c.altKey : c.key;
            float v = c.def;
            if (c.colorComponent >= 0) {
                Color col;
                if (parseColor(str(k, key), col)) v = (&col.r)[c.colorComponent];
            } else {
                v = num(k, key, c.def) * (c.scaled ? m_scale : 1);
            }
            t.values.push_back(v);
        }
    }
    int index = 0;
    for (const Value& k : keys.GetArray()) readCurve(k, t, index++, curveScale);
    out.push_back(std::move(t));
    return true;
}

bool Reader::readAnimation(const std::string& name, const Value& v) {
    if (!v.IsObject()) return fail("animation \"" + name + "\" is not an object");
    std::vector<Timeline> timelines;
    const std::string where = "animation \"" + name + "\"";

    if (const Value* bones = member(v, "bones"); bones && bones->IsObject()) {
        for (auto& b : bones->GetObject()) {
            const int bone = m_data->findBone(b.name.GetString());
            if (bone < 0) return fail(where + ": bone not found: " + b.name.GetString());
            if (!b.value.IsObject()) continue;
            for (auto& tl : b.value.GetObject()) {
                const TimelineSpec* spec = findSpec(std::begin(kBoneTimelines), std::end(kBoneTimelines), tl.name.GetString());
                if (!spec) continue; // "inherit" and anything newer: skipped
                if (!readCurveTimeline(tl.value, *spec, bone, where + " bone " + b.name.GetString(), timelines)) return false;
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
                    for (const Value& k : tl.value.GetArray()) t.attachmentNames.push_back(str(k, "name"));
                    if (!t.times.empty()) timelines.push_back(std::move(t));
                    continue;
                }
                const TimelineSpec* spec = findSpec(std::begin(kSlotTimelines), std::end(kSlotTimelines), tl.name.GetString());
                if (!spec) continue; // sequence and newer slot timelines: skipped
                if (!readCurveTimeline(tl.value, *spec, slot, at, timelines)) return false;
            }
        }
    }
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
            if (offsets && offsets->IsArray()) {
                drawOrder.assign(size_t(slotCount), -1);
                std::vector<int> unchanged;
                int original = 0;
                for (const Value& o : offsets->GetArray()) {
                    const int slot = m_data->findSlot(str(o, "slot"));
                    if (slot < 0) return fail(where + ": draw order slot not found: " + str(o, "slot"));
                    if (slot < original) return fail(where + ": draw order offsets out of slot order");
                    while (original != slot) unchanged.push_back(original++);
                    const int pos = original + integer(o, "offset", 0);
                    if (pos < 0 || pos >= slotCount || drawOrder[size_t(pos)] != -1)
                        return fail(where + ": draw order offset out of range for slot " + str(o, "slot"));
                    drawOrder[size_t(pos)] = original++;
                }
                while (original < slotCount) unchanged.push_back(original++);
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
    float duration = 0;
    for (const Timeline& t : timelines) duration = std::max(duration, t.times.back());
    for (const char* skipped : {"ik", "transform", "path", "physics", "deform", "attachments"})
        if (const Value* s = member(v, skipped)) duration = std::max(duration, maxKeyTime(*s));
    m_data->animations.push_back(std::make_unique<Animation>(name, std::move(timelines), duration));
    return true;
}

} // namespace

std::unique_ptr<SkeletonData> SkeletonJson::readSkeletonDataFile(const std::string& path) {
    std::string text;
    if (!ReadFileText(path, text)) {
        m_error = "Cannot read skeleton file: " + path;
        return nullptr;
    }
    return readSkeletonData(text, path);
}

std::unique_ptr<SkeletonData> SkeletonJson::readSkeletonData(std::string_view json, const std::string& name) {
    m_error.clear();
    Reader reader(m_atlas, scale, name);
    auto data = reader.read(json);
    if (!data) m_error = reader.error.empty() ? name + ": cannot read skeleton" : reader.error;
    return data;
}

} // namespace skel
