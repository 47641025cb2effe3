/*
 * Turns a rig and one variant into an atlas image, its text index and a Spine JSON skeleton. The
 * parts are painted and packed first, because the image and the atlas text both need the final
 * positions. The JSON is then streamed through one writer that the helpers share, so each helper
 * must close whatever it opens. Slot names tie the outputs together: the same string names the
 * atlas region, the slot and its attachment. Bones are placed by the rig's setup pose, whose order
 * must match the bone list, because mesh weights refer to bones by index.
 */
#include "SkeletonWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <stb_image_write.h>

namespace skeleton {

namespace {

constexpr float kPixelsPerUnit = 2;  // painted at twice the game's reference resolution
constexpr int kPageWidth = 512;
constexpr int kPadding = 2;
constexpr float kDegRad = 3.14159265358979f / 180;

using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

// The part is borrowed from the rig, which must outlive this record; the canvas is owned.
struct Packed {
    const Part* part;
    std::unique_ptr<Canvas> canvas;
    int x = 0, y = 0; // top-left on the page
};

// Shelf packing, tallest first.
int pack(std::vector<Packed>& items) {
    // Sorting pointers leaves items in the rig's order, which the atlas text follows. The vector
    // must not grow while they are in use.
    std::vector<Packed*> order;
    for (Packed& p : items) order.push_back(&p);
    std::sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->canvas->height() > b->canvas->height(); });
    // The cursor (x, y) is where the next part goes, and shelf is the tallest part of the current
    // row. With parts 300 and 250 wide, the first moves x from 2 to 304; 304 + 250 + 2 exceeds
    // 512, so the second opens a new row. A part must be at most 508 wide to fit between the
    // margins.
    int x = kPadding, y = kPadding, shelf = 0;
    for (Packed* p : order) {
        if (x + p->canvas->width() + kPadding > kPageWidth) {
            x = kPadding;
            y += shelf + kPadding;
            shelf = 0;
        }
        p->x = x;
        p->y = y;
        x += p->canvas->width() + kPadding;
        shelf = std::max(shelf, p->canvas->height());
    }
    // The smallest power of two that holds the last shelf and its margin: a need of 304 gives 512.
    // With no items the need is 4.
    int h = 1;
    while (h < y + shelf + kPadding) h *= 2;
    return h;
}

bool writeText(const std::string& path, const std::string& text) {
    const std::string tmp = path + ".tmp";
    {
        // The block ends before the rename because closing the stream flushes its buffered text to
        // the temporary file.
        std::ofstream f(tmp, std::ios::binary);
        if (!(f << text)) {
            std::printf("skeleton: cannot write %s\n", path.c_str());
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) std::printf("skeleton: cannot write %s\n", path.c_str());
    return !ec;
}

// The normalised control points of an ease (cx1, cy1, cx2, cy2); false for linear and stepped.
bool controlPoints(const Key& k, float c[4]) {
    const float smooth[4] = {0.25f, 0, 0.75f, 1}, out[4] = {0.15f, 0.6f, 0.4f, 1}, in[4] = {0.6f, 0, 0.85f, 0.4f};
    // A custom ease supplies its own four numbers. On false, c is left untouched, so the caller
    // must fill it or not read it.
    const float* from = k.ease == Ease::Smooth ? smooth : k.ease == Ease::Out ? out : k.ease == Ease::In ? in
                        : k.ease == Ease::Custom ? k.curve : nullptr;
    if (!from) return false;
    std::copy(from, from + 4, c);
    return true;
}

// 3.8 turns the short way between rotate keys, so a swing of half a turn or
// more between two keys is split (exactly, by de Casteljau on its curve) until
// every step is under half a turn.
std::vector<Key> shortTurns(std::vector<Key> keys) {
    // The index moves on only when a step is small enough, so after a split the left half is
    // tested again, then the right. A linear turn from 0 to 360 gets keys at 180, then 90, then
    // 270.
    for (size_t i = 0; i + 1 < keys.size();) {
        Key& k = keys[i];
        const Key& next = keys[i + 1];
        // 179 keeps a degree away from 180, where the short way is ambiguous. A stepped key holds
        // its angle, so there is no turn to split.
        if (std::fabs(next.a - k.a) < 179 || k.ease == Ease::Stepped) {
            ++i;
            continue;
        }
        float c[4];
        if (!controlPoints(k, c)) c[0] = c[1] = 1.0f / 3, c[2] = c[3] = 2.0f / 3; // linear
        const float p1x = c[0], p1y = c[1], p2x = c[2], p2y = c[3];
        // Repeated midpoints at parameter 0.5, with the curve's ends (0, 0) and (1, 1) already put
        // in. The q and r points become the handles of the two halves, which meet at s.
        const float q0x = p1x / 2, q0y = p1y / 2, q1x = (p1x + p2x) / 2, q1y = (p1y + p2y) / 2;
        const float q2x = (p2x + 1) / 2, q2y = (p2y + 1) / 2;
        const float r0x = (q0x + q1x) / 2, r0y = (q0y + q1y) / 2, r1x = (q1x + q2x) / 2, r1y = (q1y + q2y) / 2;
        const float sx = (r0x + r1x) / 2, sy = (r0y + r1y) / 2;
        Key mid = k;
        // sx is the share of the time and sy the share of the turn at the split. Ease Out gives
        // (0.33125, 0.725), so a turn from 0 to 200 over one second gets its new key at 0.331 s
        // and 145 degrees.
        mid.time = k.time + sx * (next.time - k.time);
        mid.a = k.a + sy * (next.a - k.a);
        // Rescales a handle to its own half's 0 to 1 range; a range of zero length is passed
        // through to avoid dividing by zero.
        const auto normalise = [](float v, float from, float to) { return to != from ? (v - from) / (to - from) : v; };
        mid.ease = Ease::Custom;
        const float right[4] = {normalise(r1x, sx, 1), normalise(r1y, sy, 1), normalise(q2x, sx, 1), normalise(q2y, sy, 1)};
        std::copy(right, right + 4, mid.curve);
        const float left[4] = {normalise(q0x, 0, sx), normalise(q0y, 0, sy), normalise(r0x, 0, sx), normalise(r0y, 0, sy)};
        k.ease = Ease::Custom;
        std::copy(left, left + 4, k.curve);
        // Inserting may move the vector's storage, so k and next must not be used after this call;
        // the next pass fetches them anew.
        keys.insert(keys.begin() + std::ptrdiff_t(i) + 1, mid);
    }
    return keys;
}

void curve(Writer& w, const Key& k) {
    // 3.8 curve: cx1 in "curve", then cy1, cx2, cy2 in c2..c4.
    if (k.ease == Ease::Linear) return;
    if (k.ease == Ease::Stepped) {
        w.Key("curve");
        w.String("stepped");
        return;
    }
    // Linear and Stepped have returned already, so controlPoints fills c. A new Ease value needs a
    // case there, or c would be written unset.
    float c[4];
    controlPoints(k, c);
    w.Key("curve");
    w.Double(c[0]);
    const char* names[3] = {"c2", "c3", "c4"};
    for (int i = 0; i < 3; ++i) {
        w.Key(names[i]);
        w.Double(c[i + 1]);
    }
}

void num(Writer& w, const char* key, float v) {
    w.Key(key);
    w.Double(std::round(v * 1000) / 1000);
}

// Inverse of a bone's setup transform: world point -> bone space.
void toBone(const BonePose& b, float wx, float wy, float& lx, float& ly) {
    // Subtracting the origin and turning by minus the rotation undoes the transform; scale plays
    // no part. For a bone at (10, 20) turned by 90 degrees, the world point (10, 25) becomes (5,
    // 0).
    const float c = std::cos(b.rotation * kDegRad), s = std::sin(b.rotation * kDegRad);
    const float dx = wx - b.x, dy = wy - b.y;
    lx = c * dx + s * dy;
    ly = -s * dx + c * dy;
}

// A grid over the painted rectangle, bound to the bones the part's weights name.
void writeMesh(Writer& w, const Part& part, const std::vector<BonePose>& pose) {
    // Both counts must be at least 2, because the steps divide by cols - 1 and rows - 1. The uvs,
    // triangles and vertices all number the points row by row, so the three loops must keep the
    // same order.
    const int cols = part.columns, rows = part.rows;
    w.Key("type");
    w.String("mesh");
    w.Key("uvs");
    w.StartArray();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            w.Double(float(c) / float(cols - 1));
            w.Double(float(r) / float(rows - 1));
        }
    w.EndArray();
    w.Key("triangles");
    w.StartArray();
    for (int r = 0; r + 1 < rows; ++r)
        for (int c = 0; c + 1 < cols; ++c) {
            const int i = r * cols + c;
            // Two triangles share the cell's diagonal. With 3 columns the first cell gives 0, 1, 4
            // and 0, 4, 3.
            for (int v : {i, i + 1, i + cols + 1, i, i + cols + 1, i + cols}) w.Int(v);
        }
    w.EndArray();
    w.Key("vertices");
    w.StartArray();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const float wx = part.x0 + (part.x1 - part.x0) * float(c) / float(cols - 1);
            // Row 0 has texture v = 0, the top of the image, while world y grows upwards, so the
            // rows run from y1 down to y0.
            const float wy = part.y1 - (part.y1 - part.y0) * float(r) / float(rows - 1);
            // Each point is written as its bone count, then an index, a local position and a
            // weight per bone. The weights are not normalised here, so the part's function has to
            // make them sum to 1.
            const auto influence = part.weights(wx, wy);
            w.Int(int(influence.size()));
            for (auto [bone, weight] : influence) {
                float lx, ly;
                // Every bone stores the same world point in its own space, so in the setup pose
                // the weighted blend gives back the painted shape.
                toBone(pose[size_t(bone)], wx, wy, lx, ly);
                w.Int(bone);
                w.Double(std::round(lx * 1000) / 1000);
                w.Double(std::round(ly * 1000) / 1000);
                w.Double(std::round(weight * 1000) / 1000);
            }
        }
    w.EndArray();
    num(w, "width", part.x1 - part.x0);
    num(w, "height", part.y1 - part.y0);
}

void writeAnimation(Writer& w, const AnimationDef& a) {
    w.Key(a.name.c_str());
    w.StartObject();
    if (!a.slots.empty()) {
        w.Key("slots");
        w.StartObject();
        for (const SlotTrack& s : a.slots) {
            w.Key(s.slot.c_str());
            w.StartObject();
            if (!s.attachments.empty()) {
                w.Key("attachment");
                w.StartArray();
                for (const AttachmentKey& k : s.attachments) {
                    w.StartObject();
                    num(w, "time", k.time);
                    w.Key("name");
                    if (k.name.empty()) w.Null();
                    else w.String(k.name.c_str());
                    w.EndObject();
                }
                w.EndArray();
            }
            if (!s.colors.empty()) {
                w.Key("color");
                w.StartArray();
                for (const ColorKey& k : s.colors) {
                    w.StartObject();
                    num(w, "time", k.time);
                    w.Key("color");
                    w.String(k.color.c_str());
                    // curve takes a Key, so a blank one carries the colour's ease. Only the ease
                    // is copied: a Custom ease would use the blank key's curve.
                    Key eased;
                    eased.ease = k.ease;
                    curve(w, eased);
                    w.EndObject();
                }
                w.EndArray();
            }
            w.EndObject();
        }
        w.EndObject();
    }
    w.Key("bones");
    w.StartObject();
    // Tracks of one bone may be spread through the list, but its JSON key should appear once, so
    // the first track found gathers the others. Arm rotate, leg rotate, arm translate comes out as
    // arm with two timelines, then leg with one.
    std::vector<std::string> done;
    for (const BoneTrack& t : a.bones) {
        if (std::find(done.begin(), done.end(), t.bone) != done.end()) continue;
        done.push_back(t.bone);
        w.Key(t.bone.c_str());
        w.StartObject();
        for (const BoneTrack& u : a.bones) {
            if (u.bone != t.bone) continue;
            w.Key(u.type.c_str());
            w.StartArray();
            for (const Key& k : u.type == "rotate" ? shortTurns(u.keys) : u.keys) {
                w.StartObject();
                num(w, "time", k.time);
                if (u.type == "rotate") num(w, "angle", k.a);
                else {
                    num(w, "x", k.a);
                    num(w, "y", k.b);
                }
                curve(w, k);
                w.EndObject();
            }
            w.EndArray();
        }
        w.EndObject();
    }
    w.EndObject();
    // Constraint mixes: IK mix, and the rotation mix of the rotation copies (every other mix stays 0).
    const auto mixes = [&](const char* section, const std::vector<MixTrack>& tracks, bool ik) {
        if (tracks.empty()) return;
        w.Key(section);
        w.StartObject();
        for (const MixTrack& t : tracks) {
            w.Key(t.constraint.c_str());
            w.StartArray();
            for (const Key& k : t.keys) {
                w.StartObject();
                num(w, "time", k.time);
                if (ik) {
                    num(w, "mix", k.a);
                    // The 3.8 format reads a missing bendPositive as true, so every key has to
                    // repeat the false of the setup pose.
                    w.Key("bendPositive");
                    w.Bool(false);
                } else {
                    num(w, "rotateMix", k.a);
                    // The zeros are written out because a missing mix counts as 1, which would
                    // make the bone follow its target's position too.
                    for (const char* other : {"translateMix", "scaleMix", "shearMix"}) num(w, other, 0);
                }
                curve(w, k);
                w.EndObject();
            }
            w.EndArray();
        }
        w.EndObject();
    };
    mixes("ik", a.ik, true);
    mixes("transform", a.rotationCopies, false);
    if (!a.events.empty()) {
        w.Key("events");
        w.StartArray();
        // Each name must be declared in the skeleton's events object, where WriteCharacter puts
        // v.footstep and nothing else.
        for (const EventKey& e : a.events) {
            w.StartObject();
            num(w, "time", e.time);
            w.Key("name");
            w.String(e.name.c_str());
            w.Key("string");
            w.String(e.text.c_str());
            w.EndObject();
        }
        w.EndArray();
    }
    w.EndObject();
}

} // namespace

bool WriteCharacter(const Rig& rig, const Variant& v, const std::vector<AnimationDef>& animations,
                    const std::string& directory, const std::string& name) {
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);

    // Paint and pack every part this variant shows.
    std::vector<Packed> items;
    for (const Part& p : rig.parts) {
        // rfind at position 0 tests for a prefix. The slot and skin loops below must use the same
        // test, or a slot would refer to an image that is not in the atlas.
        if (!v.hasGauntlet && p.slot.rfind("gauntlet", 0) == 0) continue;
        Packed item{&p, std::make_unique<Canvas>(p.x0, p.y0, p.x1, p.y1, kPixelsPerUnit)};
        p.paint(*item.canvas, v.palette);
        item.canvas->bleed(3);
        items.push_back(std::move(item));
    }
    const int pageHeight = pack(items);

    std::vector<uint8_t> page(size_t(kPageWidth) * size_t(pageHeight) * 4, 0);
    std::string atlas = "\n" + name + ".png\nsize: " + std::to_string(kPageWidth) + "," + std::to_string(pageHeight) +
                        "\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";
    for (const Packed& it : items) {
        const Canvas& c = *it.canvas;
        // The clamp has to come before the conversion because a byte wraps: 1.01 would give 258
        // and end up as 2. In range, 0.5 becomes 128.
        for (int y = 0; y < c.height(); ++y)
            for (int x = 0; x < c.width(); ++x)
                for (int k = 0; k < 4; ++k)
                    page[(size_t(it.y + y) * kPageWidth + size_t(it.x + x)) * 4 + size_t(k)] =
                        uint8_t(std::lround(std::clamp(c.pixels()[(size_t(y) * size_t(c.width()) + size_t(x)) * 4 + size_t(k)], 0.0f, 1.0f) * 255));
        const std::string w = std::to_string(c.width()), h = std::to_string(c.height());
        // Nothing is rotated or trimmed when packed, so size and orig agree and the offset is
        // zero.
        atlas += it.part->slot + "\n  rotate: false\n  xy: " + std::to_string(it.x) + ", " + std::to_string(it.y) +
                 "\n  size: " + w + ", " + h + "\n  orig: " + w + ", " + h + "\n  offset: 0, 0\n  index: -1\n";
    }
    const std::string base = directory + "/" + name;
    const std::string pngTmp = base + ".png.tmp";
    if (!stbi_write_png(pngTmp.c_str(), kPageWidth, pageHeight, 4, page.data(), kPageWidth * 4)) {
        std::printf("skeleton: cannot write %s.png\n", base.c_str());
        return false;
    }
    std::filesystem::rename(pngTmp, base + ".png", ec);
    if (ec || !writeText(base + ".atlas", atlas)) return false;

    // The skeleton.
    const std::vector<BonePose> pose = rig.pose();
    rapidjson::StringBuffer buf;
    Writer w(buf);
    w.SetIndent(' ', 1);
    w.SetMaxDecimalPlaces(4);
    w.StartObject();
    w.Key("skeleton");
    w.StartObject();
    w.Key("spine");
    w.String("3.8.99");
    num(w, "x", -27);
    num(w, "y", -1);
    num(w, "width", 46);
    num(w, "height", 132);
    w.EndObject();

    w.Key("bones");
    w.StartArray();
    // The order matters: a parent has to precede its children for the loader, and mesh weights use
    // the position in this list. Zero values are left out because zero is the default.
    for (const BoneDef& b : rig.bones) {
        w.StartObject();
        w.Key("name");
        w.String(b.name.c_str());
        if (!b.parent.empty()) {
            w.Key("parent");
            w.String(b.parent.c_str());
        }
        if (b.length != 0) num(w, "length", b.length);
        if (b.x != 0) num(w, "x", b.x);
        if (b.y != 0) num(w, "y", b.y);
        if (b.rotation != 0) num(w, "rotation", b.rotation);
        w.EndObject();
    }
    w.EndArray();

    w.Key("slots");
    w.StartArray();
    for (const Part& p : rig.parts) {
        if (!v.hasGauntlet && p.slot.rfind("gauntlet", 0) == 0) continue;
        // Slot order is draw order. A clip's slot goes directly before the first slot it cuts, so
        // clipping is on by then and lasts until its end slot.
        for (const ClipDef& c : rig.clips) {
            if (c.firstSlot != p.slot) continue;
            w.StartObject();
            w.Key("name");
            w.String(c.slot.c_str());
            w.Key("bone");
            w.String(c.bone.c_str());
            w.Key("attachment");
            w.String(c.slot.c_str());
            w.EndObject();
        }
        w.StartObject();
        w.Key("name");
        w.String(p.slot.c_str());
        w.Key("bone");
        w.String(p.bone.c_str());
        w.Key("color");
        w.String(v.slotColor.c_str());
        if (p.shownAtSetup) {
            w.Key("attachment");
            w.String(p.slot.c_str());
        }
        if (p.additive) {
            w.Key("blend");
            w.String("additive");
        }
        w.EndObject();
    }
    w.EndArray();

    // Legs reach for their targets, then the feet copy their targets' rotation;
    // all mixed in by animation keys (0 in the setup pose).
    int order = 0;
    w.Key("ik");
    w.StartArray();
    for (const IkDef& ik : rig.iks) {
        w.StartObject();
        w.Key("name");
        w.String(ik.name.c_str());
        w.Key("order");
        w.Int(order++);
        w.Key("bones");
        w.StartArray();
        w.String(ik.parent.c_str());
        w.String(ik.child.c_str());
        w.EndArray();
        w.Key("target");
        w.String(ik.target.c_str());
        num(w, "mix", 0);
        num(w, "softness", ik.softness);
        w.Key("bendPositive");
        w.Bool(false);
        w.EndObject();
    }
    w.EndArray();
    w.Key("transform");
    w.StartArray();
    for (const RotationCopyDef& t : rig.rotationCopies) {
        w.StartObject();
        w.Key("name");
        w.String(t.name.c_str());
        w.Key("order");
        w.Int(order++);
        w.Key("bones");
        w.StartArray();
        w.String(t.bone.c_str());
        w.EndArray();
        w.Key("target");
        w.String(t.target.c_str());
        for (const char* mix : {"rotateMix", "translateMix", "scaleMix", "shearMix"}) num(w, mix, 0);
        w.EndObject();
    }
    w.EndArray();

    w.Key("skins");
    w.StartArray();
    w.StartObject();
    w.Key("name");
    w.String("default");
    w.Key("attachments");
    w.StartObject();
    for (const ClipDef& c : rig.clips) {
        // The polygon is given in world space and stored relative to the clip's bone. Two numbers
        // per point, with no bone counts, mark it as unweighted.
        const BonePose& bone = pose[size_t(rig.boneIndex(c.bone))];
        w.Key(c.slot.c_str());
        w.StartObject();
        w.Key(c.slot.c_str());
        w.StartObject();
        w.Key("type");
        w.String("clipping");
        w.Key("end");
        w.String(c.endSlot.c_str());
        w.Key("vertexCount");
        w.Int(int(c.polygon.size()));
        w.Key("vertices");
        w.StartArray();
        for (auto [x, y] : c.polygon) {
            float lx, ly;
            toBone(bone, x, y, lx, ly);
            w.Double(std::round(lx * 1000) / 1000);
            w.Double(std::round(ly * 1000) / 1000);
        }
        w.EndArray();
        w.EndObject();
        w.EndObject();
    }
    for (const Part& p : rig.parts) {
        if (!v.hasGauntlet && p.slot.rfind("gauntlet", 0) == 0) continue;
        const BonePose& bone = pose[size_t(rig.boneIndex(p.bone))];
        w.Key(p.slot.c_str());
        w.StartObject();
        w.Key(p.slot.c_str());
        w.StartObject();
        if (p.mesh) {
            writeMesh(w, p, pose);
        } else {
            float lx, ly;
            toBone(bone, (p.x0 + p.x1) / 2, (p.y0 + p.y1) / 2, lx, ly);
            num(w, "x", lx);
            num(w, "y", ly);
            // The part was painted upright in world axes, so the attachment turns back by the
            // bone's angle: 30 on the bone gives -30 here. Whole turns such as 360 need no
            // correction.
            if (std::fmod(bone.rotation, 360.0f) != 0) num(w, "rotation", -bone.rotation);
            num(w, "width", p.x1 - p.x0);
            num(w, "height", p.y1 - p.y0);
        }
        w.EndObject();
        w.EndObject();
    }
    w.EndObject();
    w.EndObject();
    w.EndArray();

    w.Key("events");
    w.StartObject();
    w.Key(v.footstep.c_str());
    w.StartObject();
    w.EndObject();
    w.EndObject();

    w.Key("animations");
    w.StartObject();
    for (const AnimationDef& a : animations) writeAnimation(w, a);
    w.EndObject();
    w.EndObject();
    return writeText(base + ".json", std::string(buf.GetString(), buf.GetSize()) + "\n");
}

} // namespace skeleton
